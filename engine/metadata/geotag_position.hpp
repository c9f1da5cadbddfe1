#pragma once

#include "epoch_time.hpp"

#include <optional>

namespace tessivane::metadata {

// A position to write into a photo: WGS-84 degrees, the ellipsoidal height in metres, the
// standard deviations north, east and up in metres, and the solution's quality as RTKLIB's Q
// gives it (1 fix, 2 float, 3 SBAS, 4 DGPS, 5 single, 6 PPP), where the positioning gives them.
struct geotag_position {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
    std::optional<double> sdn, sde, sdu;
    int quality = 0; // the solution's RTKLIB Q value (1 fix, 2 float, 5 single, ...), 0 = unknown
    std::optional<date_time> gps_time; // the exposure's GPS time, where the positioning gives it
    int satellites = 0;                // satellites in the solution (RTKLIB ns), 0 = unknown
};

} // namespace tessivane::metadata
