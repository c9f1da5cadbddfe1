#pragma once

#include "record_time.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// How a flight record's CSV is written, told by its header row.
enum class flight_log_dialect {
    converter,  // the converter's CSV, or a file without a known header: time stamp, then "Yes"
    log_export, // a log service's export: datetime(utc) in whole seconds, time(millisecond), isPhoto
    local_time, // the phone's local date and 12-hour clock time, CAMERA.isPhoto
    utc_time,   // CUSTOM.dateTime in ISO 8601 UTC, CAMERA.isPhoto
};

// Where a dialect's columns stand in a row; npos where the dialect has no such column.
struct flight_log_columns {
    static constexpr std::size_t none = std::string::npos;
    flight_log_dialect dialect = flight_log_dialect::converter;
    std::size_t time = none;        // the date-time, or the time of day
    std::size_t date = none;        // the date, where the time has none
    std::size_t milliseconds = none; // milliseconds since the log began
    std::size_t photo = none;       // the photo flag
    std::size_t source_line = none; // the converter's line in the text log
    std::vector<std::string> names; // the header row's names, trimmed
};

// The columns a header row names. A row that names none of the exports' time and photo columns is
// the converter's dialect; one that names some but not all that its dialect needs throws
// std::runtime_error saying which are missing.
flight_log_columns recognise_flight_log_header(std::string_view header_row);

// The time scale a dialect's times are written in; nullopt for a local time, whose offset from
// UTC the file does not say.
std::optional<record_time> dialect_record_time(flight_log_dialect dialect);

} // namespace tessivane
