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
//   YYYY/MM/DD hh:mm:ss.ffffff,Yes|No,LINE[,further fields...]
// where LINE is the record's line in the text log.
//
// Usage: TXTlogToCSVtool IN.txt OUT.csv. On bad input it names the line on stderr, exits with 1
// and leaves no CSV behind. --help prints the usage.

#include "atomic_file.hpp"
#include "file_checks.hpp"
#include "interrupt_cleanup.hpp"
#include "line_ends.hpp"
#include "line_reader.hpp"
#include "program_arguments.hpp"
#include "txtlog_rows.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: TXTlogToCSVtool IN.txt OUT.csv\n"
    "Turns a text flight log (DATE TIME PHOTO [LATITUDE LONGITUDE HEIGHT] per line) into the\n"
    "CSV that Tessivane reads: time stamp, Yes or No, the log's line, further fields.\n";

void convert(const std::string& in_path, const std::string& out_path) {
    tessivane::require_regular_file(in_path);
    tessivane::line_reader reader(in_path);
    tessivane::atomic_file out(out_path);
    out.write(tessivane::native_line_ends(tessivane::csv_header_row));
    for (tessivane::text_line line; reader.next(line);) {
        try {
            if (const auto row = tessivane::csv_row_of(line.text, reader.line_number()))
                out.write(tessivane::native_line_ends(*row));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(in_path + ", line " + std::to_string(reader.line_number()) +
                                     ": " + e.what());
        }
    }
    out.commit();
}

} // namespace

int main(int argc, char** argv) {
    tessivane::install_interrupt_cleanup();
    const std::vector<std::string> args = tessivane::program_arguments(argc, argv);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() != 2) {
        std::fputs(usage, stderr);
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
