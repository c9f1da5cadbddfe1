#pragma once

#include "record_time.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// How a flight record's CSV is written, told by its header row and its first data row.
enum class flight_log_dialect {
    converter,  // the converter's CSV, or any other file: time stamp, then "Yes"
    log_export, // a log service's export: datetime(utc) in whole seconds, time(millisecond),
                // isPhoto
    local_time, // the phone's local date and 12-hour clock time, CAMERA.isPhoto
    utc_time,   // CUSTOM.dateTime in ISO 8601 UTC, CAMERA.isPhoto
};

// Where a dialect's columns stand in a row; npos where the dialect has no such column.
struct flight_log_columns {
    static constexpr std::size_t none = std::string::npos;
    flight_log_dialect dialect = flight_log_dialect::converter;
    std::size_t time = none;         // the date-time, or the time of day
    std::size_t date = none;         // the date, where the time has none
    std::size_t milliseconds = none; // milliseconds since the log began
    std::size_t photo = none;        // the photo flag
    std::size_t source_line = none;  // the converter's line in the text log
    std::vector<std::string> names;  // the header row's names, trimmed
};

// The exports' dialects whose every column a header row names, each with its columns, in the
// order they are tried; the converter's columns alone (its source_line) when it names none.
std::vector<flight_log_columns> flight_log_dialects_named(std::string_view header_row);

// For a file that did not read as the converter's CSV: when its first lines come close to an
// export's header (a name in other letter case, fields split by ';' or tabs, the header below a
// blank or other line), "line N: the header row names no ... column: " and what is near;
// nullopt when they come close to none, or name every column of one.
std::optional<std::string> near_flight_log_header(const std::vector<std::string>& first_lines,
                                                  std::size_t header_index);

// The time scale a dialect's times are written in; nullopt for a local time, whose offset from
// UTC the file does not say.
std::optional<record_time> dialect_record_time(flight_log_dialect dialect);

} // namespace tessivane
