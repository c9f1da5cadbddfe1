#pragma once

#include "epoch_time.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::positions {

// One solved position from an RTKLIB-style position file.
struct position_row {
    date_time time;         // GPS time
    double latitude = 0.0;  // degrees, WGS84
    double longitude = 0.0; // degrees, WGS84
    double height = 0.0;    // metres above the ellipsoid
    int quality = 0;        // Q: 1 fix, 2 float, 3 SBAS, 4 DGPS, 5 single, 6 PPP
    int satellites = 0;     // ns
    double sdn = 0.0;       // standard deviations north, east and up, metres
    double sde = 0.0;
    double sdu = 0.0;
};

// What receives each row of a position file, with the row's 1-based line number.
using position_row_sink = std::function<void(const position_row& row, std::size_t line)>;

// Reads a position file in one pass, handing each row to each_row in file order and keeping none;
// fails as read_position_file does.
void read_position_rows(const std::string& path, const position_row_sink& each_row);

// Reads the text of a position file as read_position_rows does; name stands for the file in
// errors.
void parse_position_rows(std::string_view text, const std::string& name,
                         const position_row_sink& each_row);

// Reads a position file (e.g. <name>_events.pos) of latitude/longitude/height in GPS time, its
// time written as a date and time or as GPS week and seconds; throws std::runtime_error naming the
// file for another layout and the file and line for a row that does not read.
std::vector<position_row> read_position_file(const std::string& path);

// Reads the text of a position file; name stands for the file in errors.
std::vector<position_row> parse_position_text(std::string_view text, const std::string& name);

} // namespace tessivane::positions
