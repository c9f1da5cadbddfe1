#pragma once

#include "epoch_time.hpp"
#include "wgs84.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::positions {

// One solved position from an RTKLIB-style position file, whatever its layout.
struct position_row {
    date_time time;         // GPS time (a file's UTC or JST times are converted)
    double latitude = 0.0;  // degrees, WGS84
    double longitude = 0.0; // degrees, WGS84
    double height = 0.0;    // metres above the ellipsoid
    int quality = 0;        // Q: 1 fix, 2 float, 3 SBAS, 4 DGPS, 5 single, 6 PPP
    int satellites = 0;     // ns
    // Standard deviations north, east and up, metres. An ECEF row's sdx..sdzx covariance is
    // rotated into north/east/up at the row's place; without sdxy..sdzx each is the largest of
    // sdx, sdy and sdz.
    double sdn = 0.0;
    double sde = 0.0;
    double sdu = 0.0;
    // The x/y/z the file wrote, for an ECEF layout: latitude, longitude and height are then
    // computed from them, while positions are interpolated from these exact values.
    std::optional<ecef_point> ecef;
};

// The ECEF point of a row: the file's own x/y/z, or its latitude/longitude/height converted.
ecef_point ecef_of(const position_row& row);

// What receives each row of a position file, with the row's 1-based line number.
using position_row_sink = std::function<void(const position_row& row, std::size_t line)>;

// Reads a position file in one pass, handing each row to each_row in file order and keeping none;
// fails as read_position_file does.
void read_position_rows(const std::string& path, const position_row_sink& each_row);

// Reads the text of a position file as read_position_rows does; name stands for the file in
// errors.
void parse_position_rows(std::string_view text, const std::string& name,
                         const position_row_sink& each_row);

// Reads a position file as RTKLIB writes it (rnx2rtkp, rtkpost, their demo5 builds, Emlid
// Studio): latitude/longitude in degrees or in degrees, minutes and seconds, or x/y/z ECEF; times
// in GPS time, UTC or JST, as a date and time or as week and seconds, with any decimals; blanks
// or another separator. Throws std::runtime_error naming the file for another layout (e/n/u
// baselines, NMEA) and the file and line for a row that does not read.
std::vector<position_row> read_position_file(const std::string& path);

// Reads the text of a position file; name stands for the file in errors.
std::vector<position_row> parse_position_text(std::string_view text, const std::string& name);

} // namespace tessivane::positions
