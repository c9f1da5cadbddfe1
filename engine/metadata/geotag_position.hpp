#pragma once

#include <optional>

namespace tessivane::metadata {

// A position to write into a photo: WGS-84 degrees, the ellipsoidal height in metres, and the
// standard deviations north, east and up in metres where the positioning gives them.
struct geotag_position {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
    std::optional<double> sdn, sde, sdu;
};

} // namespace tessivane::metadata
