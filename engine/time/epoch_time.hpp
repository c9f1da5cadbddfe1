#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tessivane {

// A calendar date and time of day, no time zone, no leap seconds, in whole microseconds.
using date_time = std::chrono::sys_time<std::chrono::microseconds>;

// The time of an epoch line and its seventh-decimal tail, which is compared only as text.
struct epoch_key {
    date_time time;
    std::string tail;
};

// Reads the epoch time text (columns 2-25) of an epoch line; throws std::runtime_error if it does
// not read.
date_time parse_epoch_time(std::string_view line);

// Writes the 24-character epoch time text (four decimals, blank-padded fields) for a date-time.
std::string format_epoch_time(date_time t);

// Moves the time of an event line by a whole number of milliseconds, keeping all other columns.
std::string shift_event_line(std::string_view line, long long offset_ms);

// Builds a 35-character event line (flag 5, no records) for a date-time.
std::string make_event_line(date_time t);

// The time and tail of an epoch line.
epoch_key epoch_key_of(std::string_view line);

// Whether an epoch line ends with the given epoch flag and record count ("5  0"); blanks after the
// count, which some converters pad epoch lines with, do not count.
bool ends_with_flag_and_count(std::string_view line, std::string_view flag_and_count);

// Whether an observation epoch line is the first place an event with the given key may go before.
bool is_later_epoch(std::string_view line, const epoch_key& key);

// Writes a date-time as "YYYY-MM-DD hh:mm:ss.ffffff".
std::string iso_time_text(date_time t);

// Makes a date-time from calendar fields; throws std::runtime_error for a date or time that does
// not exist.
date_time make_date_time(int year, int month, int day, int hour, int minute, int second,
                         long long microseconds);

} // namespace tessivane
