#pragma once

#include "geotag_position.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::geotag {

// One photo for the KML file: its name, the position solved at its mark (none when it got none),
// the mark's number, the residual between photo and mark and the matching's status, as the
// photo table writes them.
struct kml_photo {
    std::string name;
    std::optional<metadata::geotag_position> position;
    std::string mark;
    std::string residual;
    std::string status;
};

// A KML document of the placed photos, one placemark each, named by the photo, at its latitude
// and longitude (9 decimals) on the ground, with its ellipsoidal height, mark, residual and
// status in its description and extended data; photos without a position are left out.
std::string photo_kml_text(const std::vector<kml_photo>& photos, std::string_view document_name);

} // namespace tessivane::geotag
