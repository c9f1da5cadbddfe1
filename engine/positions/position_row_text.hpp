#pragma once

#include "position_file.hpp"
#include "position_layout.hpp"
#include "position_record.hpp"

#include <string_view>

namespace tessivane::positions {

// Reads one row of a position file in the given layout, its time made GPS time; throws
// std::runtime_error with a short reason ("no date and time", "no number for latitude", ...) for
// a row that does not read.
position_row read_position_row(std::string_view line, const position_layout& layout);

// Reads one row as read_position_row does, failing alike, but leaves an ECEF row's latitude,
// longitude, height and north/east/up deviations pending in the record.
position_record read_position_record(std::string_view line, const position_layout& layout);

} // namespace tessivane::positions
