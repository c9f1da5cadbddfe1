#pragma once

#include "epoch_time.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// The offset an MRK line gives from the antenna's phase centre to the camera, millimetres: north,
// east and down positive ("12,N   -45,E   187,V").
struct mrk_camera_offset {
    double north_mm = 0;
    double east_mm = 0;
    double down_mm = 0;
};

// One photo of a DJI RTK drone's Timestamp.MRK: its GPS time, its photo number as written, the
// 1-based line it came from, and the camera offset where its fourth to sixth fields give one.
struct mrk_event {
    date_time time;
    std::string photo;
    std::size_t line = 0;
    std::optional<mrk_camera_offset> offset;
};

// Whether a flight-record path names an MRK file: its file name ends in ".mrk" in any case.
bool is_mrk_path(std::string_view path);

// The date-time of a GPS week and a time into it, on the GPS scale (no leap seconds); throws
// std::runtime_error for a time past the year 9999.
date_time gps_week_time(std::int64_t week, std::chrono::microseconds into_week);

// The camera offset of an MRK line's fields four to six, "N,N", "E,E" and "D,V" with N, E and D
// millimetres (a sign, digits, decimals); none when they are not there or do not read so.
std::optional<mrk_camera_offset> mrk_offset_of(std::string_view line);

// Reads the photo events of an MRK file in file order, calling pump after each; lines of only
// blanks and tabs are passed over. A line that does not begin with photo number, seconds of the
// week and "[week]" throws std::runtime_error "FILE, line N: reason".
std::vector<mrk_event> read_mrk_file(const std::string& path, const std::function<void()>& pump);

} // namespace tessivane
