/*
 * Turns the text lines of an MRK file into photo events with a GPS time, a photo number and, where
 * given, a camera offset. Each non-blank line is split into fields, whose seconds and week are
 * checked separately and then joined into one date-time. The small parsers throw a bare reason,
 * and the file loop adds the path and line number, so the first bad line ends the whole reading.
 * The camera offset is the exception: one that does not read is simply absent, and the event is
 * kept.
 */
#include "mrk_record.hpp"

#include "file_checks.hpp"

#include "derived_paths.hpp"
#include "line_reader.hpp"

#include <algorithm>
#include <stdexcept>

namespace tessivane {

namespace {

using namespace std::chrono;

constexpr date_time gps_start = sys_days{year{1980} / January / 6};
// Exclusive bound: the last time accepted is one microsecond before it.
constexpr date_time end_of_last_year = sys_days{year{10000} / January / 1};
constexpr std::int64_t seconds_per_week = 604800;
// Past the year 9999 from any start, yet small enough to count in microseconds.
constexpr std::int64_t week_limit = 1000000;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// False for empty text, so "12." and ".5" are both refused as seconds.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The value of a run of digits, held at limit so that any number of digits is safe.
std::int64_t capped_value(std::string_view digits, std::int64_t limit) {
    // Capping at every digit keeps the product within ten times the limit, so it cannot overflow.
    // With limit 604800, "6048001" reaches 604800 at its sixth digit and stays there.
    std::int64_t value = 0;
    for (const char c : digits)
        value = std::min(value * 10 + (c - '0'), limit);
    return value;
}

// The first fields of a line, split at runs of blanks and tabs; at most count of them.
std::vector<std::string_view> leading_fields(std::string_view text, std::size_t count) {
    // The fields are views into text, so they are valid only as long as the caller's line is.
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (fields.size() < count) {
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        // Trailing blanks end the split here instead of adding an empty field.
        if (pos == text.size()) break;
        const std::size_t start = pos;
        while (pos < text.size() && !is_blank(text[pos]))
            ++pos;
        fields.push_back(text.substr(start, pos - start));
    }
    return fields;
}

// Digits, optionally "." and one to six decimals, below one week.
microseconds seconds_of_week(std::string_view field) {
    const std::size_t dot = field.find('.');
    const std::string_view whole = field.substr(0, dot);
    const std::string_view decimals =
        dot == std::string_view::npos ? std::string_view{} : field.substr(dot + 1);
    if (!all_digits(whole) ||
        (dot != std::string_view::npos && (!all_digits(decimals) || decimals.size() > 6)))
        throw std::runtime_error("seconds of the week do not read: " + quoted(field));
    const std::int64_t whole_seconds = capped_value(whole, seconds_per_week);
    if (whole_seconds >= seconds_per_week)
        throw std::runtime_error("seconds of the week are 604800 or more: " + quoted(field));
    // Six digits at most get here, so the cap changes nothing. Each missing digit then multiplies
    // by ten: "5" becomes 500000 microseconds, "000005" stays 5.
    std::int64_t fraction = capped_value(decimals, 999999);
    for (std::size_t n = decimals.size(); n < 6; ++n)
        fraction *= 10;
    return seconds{whole_seconds} + microseconds{fraction};
}

// "[" digits "]".
std::int64_t week_number(std::string_view field) {
    // The size test comes first: it makes front() and back() valid and rules out "[]".
    if (field.size() < 3 || field.front() != '[' || field.back() != ']' ||
        !all_digits(field.substr(1, field.size() - 2)))
        throw std::runtime_error("week is not a number in brackets: " + quoted(field));
    return capped_value(field.substr(1, field.size() - 2), week_limit);
}

// Millimetres before a comma and the axis letter: "-45,E".
std::optional<double> millimetres(std::string_view field, char axis) {
    if (field.size() < 3 || field.back() != axis || field[field.size() - 2] != ',')
        return std::nullopt;
    std::string_view number = field.substr(0, field.size() - 2);
    // The sign is kept apart from the digits, so "-0.5,N" stays negative although its whole part
    // is 0. The size test above leaves at least one character for front().
    const bool negative = number.front() == '-';
    if (number.front() == '-' || number.front() == '+') number.remove_prefix(1);
    const std::size_t dot = number.find('.');
    const std::string_view whole = number.substr(0, dot);
    const std::string_view decimals =
        dot == std::string_view::npos ? std::string_view{} : number.substr(dot + 1);
    // Up to 9 digits: a kilometre of offset is far past any drone.
    if (!all_digits(whole) || whole.size() > 9 ||
        (dot != std::string_view::npos && (!all_digits(decimals) || decimals.size() > 9)))
        return std::nullopt;
    double value = double(capped_value(whole, 999999999));
    // The weight of the next decimal: "12.34" adds 3 tenths, then 4 hundredths.
    double scale = 0.1;
    for (const char c : decimals) {
        value += (c - '0') * scale;
        scale /= 10;
    }
    return negative ? -value : value;
}

mrk_event read_mrk_line(std::string_view text, std::size_t line) {
    const std::vector<std::string_view> fields = leading_fields(text, 3);
    if (fields.size() < 3)
        throw std::runtime_error(
            "a line needs the photo number, the seconds of the week and the week in brackets");
    if (!all_digits(fields[0]))
        throw std::runtime_error("photo number is not a whole number: " + quoted(fields[0]));
    const microseconds into_week = seconds_of_week(fields[1]);
    // The whole line goes to mrk_offset_of, which splits it again for six fields. The photo number
    // is copied because fields only point into the line.
    return {gps_week_time(week_number(fields[2]), into_week), std::string(fields[0]), line,
            mrk_offset_of(text)};
}

} // namespace

std::optional<mrk_camera_offset> mrk_offset_of(std::string_view line) {
    const std::vector<std::string_view> fields = leading_fields(line, 6);
    if (fields.size() < 6) return std::nullopt;
    const auto north = millimetres(fields[3], 'N');
    const auto east = millimetres(fields[4], 'E');
    const auto down = millimetres(fields[5], 'V');
    // All three parts or none: a partly readable offset is never returned.
    if (!north || !east || !down) return std::nullopt;
    return mrk_camera_offset{*north, *east, *down};
}

bool is_mrk_path(std::string_view path) {
    const std::string_view name = file_name_of(path);
    if (name.size() < 4) return false;
    std::string suffix(name.substr(name.size() - 4));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return suffix == ".mrk";
}

date_time gps_week_time(std::int64_t week, microseconds into_week) {
    // Tested before the sum, so that a huge week cannot overflow the microsecond count. Weeks
    // below the limit can still pass the year 9999, which the second test catches. Week 2200 with
    // zero seconds gives 2022-03-06.
    if (week >= week_limit) throw std::runtime_error("time is past the year 9999");
    const date_time t = gps_start + weeks{week} + into_week;
    if (t >= end_of_last_year) throw std::runtime_error("time is past the year 9999");
    return t;
}

std::vector<mrk_event> read_mrk_file(const std::string& path, const std::function<void()>& pump) {
    require_regular_file(path);
    std::vector<mrk_event> events;
    line_reader reader(path);
    for (text_line line; reader.next(line);) {
        if (line.text.find_first_not_of(" \t") == std::string_view::npos) continue;
        // Only the parsing is inside the try, so errors from the reader or from pump keep their
        // own message.
        try {
            events.push_back(read_mrk_line(line.text, reader.line_number()));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(path + ", line " + std::to_string(reader.line_number()) +
                                     ": " + e.what());
        }
        if (pump) pump();
    }
    return events;
}

} // namespace tessivane
