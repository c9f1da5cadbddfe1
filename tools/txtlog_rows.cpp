/*
 * Turns one line of a text flight log into one CSV row. csv_row_of splits the line at whitespace,
 * passes over blank and '#' lines, has csv_stamp check and rewrite the first two fields, then
 * appends the photo flag, the line number and any further fields. A malformed record ends in a
 * std::runtime_error that does not name the line, so the caller has to add it.
 */
#include "txtlog_rows.hpp"

#include "epoch_time.hpp"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tessivane {

namespace {

std::vector<std::string> split_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::istringstream in{std::string(line)};
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// Takes digits only, so a sign or blank inside the field throws; the widths used here are at most
// 6, which an int holds.
int read_number(std::string_view text, std::size_t pos, std::size_t width) {
    if (pos + width > text.size()) throw std::runtime_error("bad date or time");
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') throw std::runtime_error("bad date or time");
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "YYYY-MM-DD" and "hh:mm:ss[.f...]" as the CSV's "YYYY/MM/DD hh:mm:ss.ffffff".
std::string csv_stamp(const std::string& date, const std::string& time) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() < 8 ||
        time[2] != ':' || time[5] != ':')
        throw std::runtime_error("date must be YYYY-MM-DD and time hh:mm:ss[.ffffff]");
    long long microseconds = 0;
    if (time.size() > 8) {
        // The point is the ninth character: "09:05:03.123" has 12, which leaves 3 digits.
        const std::size_t digits = time.size() - 9;
        if (time[8] != '.' || digits < 1 || digits > 6)
            throw std::runtime_error("time fraction must have one to six digits");
        microseconds = read_number(time, 9, digits);
        // Pads to six places: ".123" reads as 123 and becomes 123000, where unpadded it would
        // print as .000123.
        for (std::size_t i = digits; i < 6; ++i)
            microseconds *= 10;
    }
    const int year = read_number(date, 0, 4), month = read_number(date, 5, 2),
              day = read_number(date, 8, 2);
    const int hour = read_number(time, 0, 2), minute = read_number(time, 3, 2),
              second = read_number(time, 6, 2);
    // Up to here a month of 13 passes, as read_number checks digits only. The result is not used;
    // the row is printed from the parsed numbers.
    make_date_time(year, month, day, hour, minute, second, microseconds);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d.%06lld", year, month, day,
                  hour, minute, second, microseconds);
    return buffer;
}

} // namespace

std::optional<std::string> csv_row_of(std::string_view line, std::size_t line_number) {
    const std::vector<std::string> fields = split_fields(line);
    if (fields.empty() || fields[0].starts_with('#')) return std::nullopt;
    if (fields.size() < 3) throw std::runtime_error("a record needs DATE TIME PHOTO");
    if (fields[2] != "0" && fields[2] != "1")
        throw std::runtime_error("PHOTO must be 0 or 1, not '" + fields[2] + "'");
    std::string row = csv_stamp(fields[0], fields[1]) + (fields[2] == "1" ? ",Yes," : ",No,") +
                      std::to_string(line_number);
    for (std::size_t i = 3; i < fields.size(); ++i)
        row += "," + fields[i];
    return row + "\n";
}

} // namespace tessivane
