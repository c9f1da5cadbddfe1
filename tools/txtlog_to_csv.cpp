// TXTlogToCSVtool: turns a plain-text flight log into the CSV that Tessivane reads.
//
// Input, one record per line (blank lines and lines starting with '#' are passed over):
//   DATE TIME PHOTO [LATITUDE LONGITUDE HEIGHT]
//   2024-05-07 09:05:03.123 1 47.3769120 8.5417000 512.30
// DATE is YYYY-MM-DD, TIME is hh:mm:ss with an optional fraction of up to six digits, PHOTO is 1
// when the camera took a photo at that record and 0 otherwise. Fields are separated by blanks or
// tabs; any further fields are copied to the CSV as they stand.
//
// Output: a header row, then per record
//   YYYY/MM/DD hh:mm:ss.ffffff,Yes|No[,further fields...]
//
// Usage: TXTlogToCSVtool IN.txt OUT.csv. On bad input it names the line on stderr, exits with 1
// and leaves no CSV behind.

#include "atomic_file.hpp"
#include "epoch_time.hpp"
#include "line_ends.hpp"
#include "line_reader.hpp"
#include "program_arguments.hpp"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::istringstream in{std::string(line)};
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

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
        const std::size_t digits = time.size() - 9;
        if (time[8] != '.' || digits < 1 || digits > 6)
            throw std::runtime_error("time fraction must have one to six digits");
        microseconds = read_number(time, 9, digits);
        for (std::size_t i = digits; i < 6; ++i)
            microseconds *= 10;
    }
    const int year = read_number(date, 0, 4), month = read_number(date, 5, 2),
              day = read_number(date, 8, 2);
    const int hour = read_number(time, 0, 2), minute = read_number(time, 3, 2),
              second = read_number(time, 6, 2);
    tessivane::make_date_time(year, month, day, hour, minute, second, microseconds);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d.%06lld", year, month, day,
                  hour, minute, second, microseconds);
    return buffer;
}

void convert(const std::string& in_path, const std::string& out_path) {
    tessivane::line_reader reader(in_path);
    tessivane::atomic_file out(out_path);
    out.write(tessivane::native_line_ends("time_stamp,is_photo,latitude,longitude,height\n"));
    for (tessivane::text_line line; reader.next(line);) {
        const std::vector<std::string> fields = split_fields(line.text);
        if (fields.empty() || fields[0].starts_with('#')) continue;
        try {
            if (fields.size() < 3) throw std::runtime_error("a record needs DATE TIME PHOTO");
            if (fields[2] != "0" && fields[2] != "1")
                throw std::runtime_error("PHOTO must be 0 or 1, not '" + fields[2] + "'");
            std::string row = csv_stamp(fields[0], fields[1]) + (fields[2] == "1" ? ",Yes" : ",No");
            for (std::size_t i = 3; i < fields.size(); ++i)
                row += "," + fields[i];
            row += tessivane::native_line_end;
            out.write(row);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(in_path + ", line " + std::to_string(reader.line_number()) +
                                     ": " + e.what());
        }
    }
    out.commit();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = tessivane::program_arguments(argc, argv);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: TXTlogToCSVtool IN.txt OUT.csv\n");
        return 2;
    }
    try {
        convert(args[0], args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TXTlogToCSVtool: %s\n", e.what());
        return 1;
    }
    return 0;
}
