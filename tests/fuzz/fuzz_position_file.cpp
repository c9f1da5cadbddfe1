// Reading a position file: any text either fails with a one-line description that names the file,
// or gives at most one row per line that is no comment, each with a latitude and longitude that
// exist; the one-pass reader hands over the same rows, each with a later line than the one before.

#include "fuzz_check.hpp"
#include "position_file.hpp"

#include <cmath>
#include <string>
#include <string_view>

using namespace tessivane;
using namespace tessivane::positions;
using namespace tessivane::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = "events.pos";
    std::vector<position_row> rows;
    try {
        rows = parse_position_text(text, name);
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        require(what.starts_with(name + ": ") || what.starts_with(name + ", line "),
                "a failure that names no file: " + what);
        return 0;
    }
    std::size_t row_lines = 0;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line(text.data() + from, end - from);
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != line.npos && line[first] != '%') ++row_lines;
        from = end + 1;
    }
    require(rows.size() <= row_lines, "more rows than lines");
    std::size_t handed = 0, last_line = 0;
    parse_position_rows(text, name, [&](const position_row& row, std::size_t line) {
        require(handed < rows.size() && row.time == rows[handed].time, "another row handed over");
        require(line > last_line, "a row's line not after the one before");
        last_line = line;
        ++handed;
    });
    require(handed == rows.size(), "fewer rows handed over");
    for (const position_row& row : rows)
        require(std::isfinite(row.latitude) && std::abs(row.latitude) <= 90.0 &&
                    std::isfinite(row.longitude) && std::abs(row.longitude) <= 180.0,
                "a row with no such place");
    return 0;
}
