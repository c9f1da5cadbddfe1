// Times the pairing of 10,000 photos (whole-second camera times, a clock 5 h 18 s off) with
// 10,000 marks (some photos and marks missing, test shots, a landing spike), flown in strips.
//
// usage: photo_matching_bench [photos] [regular] [interval_ms]
//   "regular": no strip turns; the interval between shots defaults to 2000 ms

#include "photo_matching.hpp"

#include "../tools/program_help.hpp"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

using namespace tessivane;
using namespace tessivane::matching;
using namespace std::chrono;

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv,
                                 "usage: photo_matching_bench [SHOTS] [regular] [INTERVAL_MS]\n"))
        return 0;
    const int shots = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const bool regular = argc > 2 && std::string_view(argv[2]) == "regular";
    const microseconds interval = milliseconds(argc > 3 ? std::atoi(argv[3]) : 2000);
    std::mt19937 rng(7);
    std::normal_distribution<double> jitter_us(0.0, 15'000.0);
    std::uniform_int_distribution<long long> turn_us(8'000'000, 20'000'000);
    std::uniform_int_distribution<int> one_in(0, 199);
    const microseconds clock = hours(5) + seconds(18);

    std::vector<photo_shot> photos;
    std::vector<camera_mark> marks;
    date_time trigger = make_date_time(2024, 5, 7, 9, 0, 0, 0);
    for (int k = 0; k < shots; ++k) {
        trigger += !regular && k % 15 == 0
                       ? microseconds(turn_us(rng))
                       : interval + microseconds(std::llround(jitter_us(rng)) / 2);
        const date_time taken =
            floor<seconds>(trigger + clock + microseconds(std::llround(jitter_us(rng))));
        // One photo in 200 and one mark in 200 go missing, so both lists hold about as many.
        if (one_in(rng) != 0) photos.push_back({taken, false, {}, {}, {}});
        if (one_in(rng) != 0) marks.push_back({0, trigger, {}});
    }
    for (int s = 0; s < 5; ++s)
        marks.push_back({0, trigger + seconds(30) + milliseconds(40 * s), {}});
    std::sort(marks.begin(), marks.end(),
              [](const camera_mark& a, const camera_mark& b) { return a.time < b.time; });
    for (std::size_t m = 0; m < marks.size(); ++m)
        marks[m].number = int(m) + 1;

    const auto start = steady_clock::now();
    const photo_match_result result = match_photos(photos, marks);
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);

    std::printf("%zu photos, %zu marks: %lld ms\n", photos.size(), marks.size(),
                static_cast<long long>(took.count()));
    std::printf("clock offset %lld us, matched %zu, no mark %zu, ambiguous %zu, no photo %zu, "
                "double marks %zu\n",
                static_cast<long long>(result.summary.clock_offset.count()), result.summary.matched,
                result.summary.no_mark, result.summary.ambiguous_photos, result.summary.no_photo,
                result.summary.double_marks);
    return 0;
}
