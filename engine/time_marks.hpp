#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// What a line of an observation file is, tested on its text without the line break.
enum class line_class { invalid_mark, invalid_mark_comment, valid_mark, kept };

// Classifies one line: invalid time mark, its comment line, valid time mark, or anything else.
line_class classify_line(std::string_view text);

// An event line with the place it came from, for messages.
struct located_event {
    std::string text;
    std::string origin; // "FILE, line N"
};

// The valid time marks of an observation file and the number of invalid ones.
struct time_mark_scan {
    std::vector<located_event> valid;
    std::size_t invalid = 0;
};

// Reads the observation file once and collects its time marks; calls pump every few megabytes.
template <class Pump> time_mark_scan scan_time_marks(const std::string& path, Pump&& pump);

// The text of the comment line that receivers write after an invalid time mark.
inline constexpr std::string_view invalid_mark_comment =
    " Time mark is not valid                                     COMMENT             ";

// How many bytes a long pass reads between two pumps, so a window stays painted.
inline constexpr std::size_t bytes_between_pumps = std::size_t{16} << 20;

} // namespace tessivane

#include "line_reader.hpp"

namespace tessivane {

template <class Pump> time_mark_scan scan_time_marks(const std::string& path, Pump&& pump) {
    time_mark_scan scan;
    line_reader reader(path);
    std::size_t next_pump = bytes_between_pumps;
    for (text_line line; reader.next(line);) {
        switch (classify_line(line.text)) {
        case line_class::invalid_mark:
            ++scan.invalid;
            break;
        case line_class::valid_mark:
            scan.valid.push_back(
                {std::string(line.text), path + ", line " + std::to_string(reader.line_number())});
            break;
        default:
            break;
        }
        if (reader.bytes_read() >= next_pump) {
            next_pump = reader.bytes_read() + bytes_between_pumps;
            pump();
        }
    }
    return scan;
}

} // namespace tessivane
