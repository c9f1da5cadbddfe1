#pragma once

#include "position_record.hpp"
#include "position_row.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::positions {

// What receives each row of a position file, with the row's 1-based line number.
using position_row_sink = std::function<void(const position_row& row, std::size_t line)>;

// What receives each record of a position file, with its 1-based line number.
using position_record_sink = std::function<void(const position_record& record, std::size_t line)>;

// Reads a position file in one pass as read_position_rows does, handing over each row as a
// record whose ECEF geodesy is still to be completed (for a reader that keeps few rows).
void read_position_records(const std::string& path, const position_record_sink& each_record);

// Reads the text of a position file as read_position_records does; name stands for the file in
// errors.
void parse_position_records(std::string_view text, const std::string& name,
                            const position_record_sink& each_record);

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
