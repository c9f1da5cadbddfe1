#pragma once

#include "position_file.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::geotag {

// A photo's file name and the position solved at its mark, if any.
struct photo_position {
    std::string name;
    std::optional<positions::position_row> position;
};

// A CSV reference file: a header row, then per placed photo its name, latitude and longitude
// (degrees, 9 decimals), ellipsoidal height, horizontal and vertical accuracy (metres, 4 decimals)
// and quality; photos without a position are left out.
std::string reference_csv_text(const std::vector<photo_position>& photos);

// Whether OpenDroneMap's geo.txt can hold a photo's name: one that is not empty and holds no
// blank, tab or line break, which part its fields and rows.
bool fits_geo_txt(std::string_view name);

// OpenDroneMap's geo.txt: "EPSG:4326", then per placed photo "name lon lat height 0 0 0
// horizontal_accuracy vertical_accuracy" (no camera angles known); photos without a position are
// left out. Throws std::runtime_error for a name with a blank, which the file cannot hold.
std::string odm_geo_text(const std::vector<photo_position>& photos);

// The horizontal accuracy of a position: the root of sdn² + sde², metres.
double horizontal_accuracy(const positions::position_row& position);

} // namespace tessivane::geotag
