// Positions at 10,000 exposures from a trajectory file read in one pass:
//   trajectory_sampling FILE.pos FIRST_SECONDS LAST_SECONDS
// spreads the exposures evenly (at odd microseconds) over the GPS week seconds given, reads the
// file with read_position_records into a trajectory_sampler and prints the rows, the exposures
// placed and the elapsed time of the pass.

#include "position_file.hpp"
#include "trajectory_sampler.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace tessivane;
using namespace tessivane::positions;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: trajectory_sampling FILE.pos WEEK FIRST_SECONDS LAST_SECONDS\n");
        return 2;
    }
    const date_time week_start = std::chrono::sys_days{std::chrono::year{1980} / 1 / 6} +
                                 std::chrono::weeks(std::atol(argv[2]));
    const double first = std::atof(argv[3]), last = std::atof(argv[4]);
    std::vector<date_time> exposures;
    for (int i = 0; i < 10000; ++i)
        exposures.push_back(week_start +
                            std::chrono::microseconds(static_cast<long long>(
                                (first + (last - first) * (i + 0.5) / 10000) * 1e6)) +
                            std::chrono::microseconds(7));
    const auto start = std::chrono::steady_clock::now();
    trajectory_sampler sampler(exposures);
    std::size_t rows = 0;
    read_position_records(argv[1], [&](const position_record& record, std::size_t) {
        ++rows;
        sampler.add(record);
    });
    const std::vector<exposure_fix> fixes = sampler.finish();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t placed = 0, cubic = 0;
    for (const exposure_fix& fix : fixes) {
        placed += bool(fix.position);
        cubic += fix.position && fix.position->kind == interpolation_kind::cubic;
    }
    std::printf("%zu rows, %zu exposures: %zu placed (%zu by the cubic) in %.2f s\n", rows,
                fixes.size(), placed, cubic, elapsed);
    return 0;
}
