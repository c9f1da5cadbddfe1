// Reading a position file in any of its layouts (degrees, degrees/minutes/seconds, x/y/z ECEF;
// GPS time, UTC or JST; dates or weeks and seconds; any separator): any text either fails with a
// one-line description that names the file, or gives at most one row per line that is no comment,
// each with a latitude and longitude that exist, finite x/y/z where the file wrote them and
// deviations that are numbers; the one-pass reader hands over the same rows, each with a later
// line than the one before; the trajectory sampler gives each exposure a position between rows
// that exist, or a gap.

#include "fuzz_check.hpp"
#include "position_file.hpp"
#include "trajectory_sampler.hpp"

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
    for (const position_row& row : rows) {
        require(!row.ecef || (std::isfinite(row.ecef->x) && std::isfinite(row.ecef->y) &&
                              std::isfinite(row.ecef->z)),
                "an x/y/z that is no number");
        require(std::isfinite(row.sdn) && std::isfinite(row.sde) && std::isfinite(row.sdu),
                "a deviation that is no number");
    }
    // Exposures at each row and between the first two: each gets a position or a gap, never
    // both, and a position only at its own time.
    std::vector<date_time> exposures;
    for (std::size_t i = 0; i < rows.size() && i < 64; ++i)
        exposures.push_back(rows[i].time);
    if (rows.size() > 1) exposures.push_back(rows[0].time + (rows[1].time - rows[0].time) / 2);
    trajectory_sampler sampler(exposures);
    for (const position_row& row : rows)
        sampler.add(row);
    const std::vector<exposure_fix> fixes = sampler.finish();
    require(fixes.size() == exposures.size(), "not one answer per exposure");
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        require(bool(fixes[i].position) == (fixes[i].gap == trajectory_gap::none),
                "a position and a gap, or neither");
        if (fixes[i].position) require(fixes[i].position->row.time == exposures[i], "another time");
    }
    return 0;
}
