#pragma once

#include "geodesy.hpp"
#include "position_file.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivane::geotag {

// A photo's file name and the position solved at its mark, if any: the antenna's, or the
// camera's once an offset is applied.
struct photo_position {
    photo_position() = default;
    photo_position(std::string photo_name, std::optional<positions::position_row> row,
                   std::optional<std::size_t> mark = {},
                   std::optional<positions::ned_vector> applied = {})
        : name(std::move(photo_name)), position(std::move(row)), mark_index(mark), offset(applied) {
    }

    std::string name;
    std::optional<positions::position_row> position;
    std::optional<std::size_t> mark_index; // its mark in the report's marks, where it has one
    // The offset from the antenna to the camera applied to the position, metres.
    std::optional<positions::ned_vector> offset;
};

// What the heights of every output are measured from.
inline constexpr const char* ellipsoid_name = "WGS84 ellipsoid";

// A CSV reference file: a header row, then per placed photo its name, latitude and longitude
// (degrees, 9 decimals), ellipsoidal height, horizontal and vertical accuracy (metres, 4 decimals),
// quality, the offset from antenna to camera applied (north, east, down, metres; empty where none
// was) and "WGS84 ellipsoid", what the height is above; photos without a position are left out.
std::string reference_csv_text(const std::vector<photo_position>& photos);

// Whether OpenDroneMap's geo.txt can hold a photo's name: one that is not empty and holds no
// blank, tab or line break, which part its fields and rows.
bool fits_geo_txt(std::string_view name);

// OpenDroneMap's geo.txt: "EPSG:4326", then per placed photo "name lon lat height 0 0 0
// horizontal_accuracy vertical_accuracy" (no camera angles known); photos without a position are
// left out. Throws std::runtime_error for a name with a blank, which the file cannot hold.
std::string odm_geo_text(const std::vector<photo_position>& photos);

// A number with a fixed count of decimals, never in the user's locale (a decimal comma would
// break the files); never "-0".
std::string decimal(double value, int decimals);

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);

// The horizontal accuracy of a position: the root of sdn² + sde², metres.
double horizontal_accuracy(const positions::position_row& position);

} // namespace tessivane::geotag
