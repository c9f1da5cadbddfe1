#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

// The CSV's first row.
inline constexpr std::string_view csv_header_row =
    "time_stamp,is_photo,source_line,latitude,longitude,height\n";

// The CSV row, with its line break, for one line of a text flight log (without its line break)
// that is the given line of the log; nullopt for a blank or '#' line. Throws std::runtime_error
// saying what is wrong with a record.
std::optional<std::string> csv_row_of(std::string_view line, std::size_t line_number);

} // namespace tessivane
