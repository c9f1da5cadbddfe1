// Positions between epochs against flights with a known antenna truth (tests/positions/
// flight_truth): a lawnmower with 15 m semicircle turns and an orbit of 15 m at 8 m/s, written at
// 1, 5 and 10 Hz in each layout with gaps and float stretches. The checker compares each
// exposure's position with the closed-form truth at its time, not with the interpolation.

#include "flight_truth.hpp"
#include "position_file.hpp"
#include "trajectory_sampler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tessivane;
using namespace tessivane::positions;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

double distance(const ecef_point& a, const ecef_point& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

double p99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::size_t(double(values.size() - 1) * 0.99)];
}

struct rate_case {
    int hertz;
    double bound; // metres, the p99 distance to the truth
};

class TrajectoryTruth : public ::testing::TestWithParam<rate_case> {};

TEST_P(TrajectoryTruth, EachLayoutPlacesTheExposuresNearTheTruthAndNoneAcrossAGap) {
    const microseconds interval = microseconds(1000000 / GetParam().hertz);
    const long long per_second = GetParam().hertz;
    // Gaps: a whole second missing at 30 s, one epoch at 61 s; a float stretch at 80-84 s.
    std::set<long long> gaps, float_rows;
    for (long long i = 30 * per_second; i < 31 * per_second + 1; ++i)
        gaps.insert(i);
    gaps.insert(61 * per_second);
    for (long long i = 80 * per_second; i < 84 * per_second; ++i)
        float_rows.insert(i);
    // Exposures every 0.7 s and some microseconds, not at epochs.
    for (flight_shape shape : {flight_shape::lawnmower, flight_shape::orbit}) {
        truth_flight flight;
        flight.shape = shape;
        flight.start = sys_days{year{2024} / 9 / 12} + hours(10);
        std::vector<date_time> exposures;
        flight.duration = seconds(600);
        for (long long k = 0; microseconds(730123) * k < flight.duration + seconds(2); ++k)
            exposures.push_back(flight.start - seconds(1) + microseconds(730123) * k);
        std::vector<std::vector<exposure_fix>> by_layout;
        for (pos_layout layout :
             {pos_layout::degrees_week, pos_layout::dms_date, pos_layout::ecef_week,
              pos_layout::utc_date, pos_layout::ecef_utc_week, pos_layout::degrees_semicolon}) {
            SCOPED_TRACE(int(layout));
            const written_trajectory written =
                write_trajectory(flight, interval, layout, gaps, float_rows);
            trajectory_sampler sampler(exposures);
            parse_position_rows(written.text, "truth.pos",
                                [&](const position_row& row, std::size_t) { sampler.add(row); });
            EXPECT_EQ(sampler.interval(), interval);
            by_layout.push_back(sampler.finish());
            std::vector<double> misses, linear_misses;
            for (std::size_t k = 0; k < exposures.size(); ++k) {
                const date_time t = exposures[k];
                // The written epochs either side, from the generator's own list.
                const auto after =
                    std::upper_bound(written.epochs.begin(), written.epochs.end(), t);
                const bool covered =
                    after != written.epochs.begin() && after != written.epochs.end() &&
                    (t - *(after - 1)) * 2 <= interval * 3 && (*after - t) * 2 <= interval * 3;
                const exposure_fix& fix = by_layout.back()[k];
                EXPECT_EQ(bool(fix.position), covered) << iso_time_text(t);
                if (!fix.position || !covered) continue;
                misses.push_back(distance(*fix.position->row.ecef, truth_at(flight, t)));
                // What a straight line between the two epochs would give.
                const double w =
                    double((t - *(after - 1)).count()) / double((*after - *(after - 1)).count());
                const ecef_point a = truth_at(flight, *(after - 1)), b = truth_at(flight, *after);
                linear_misses.push_back(
                    distance({a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w},
                             truth_at(flight, t)));
                // Float epochs used make a float position.
                const bool near_float = t >= flight.start + seconds(80) - interval * 2 &&
                                        t <= flight.start + seconds(84) + interval;
                if (!near_float) {
                    EXPECT_EQ(fix.position->row.quality, 1) << iso_time_text(t);
                }
                if (t > flight.start + seconds(80) + interval * 2 &&
                    t < flight.start + seconds(84) - interval * 3) {
                    EXPECT_EQ(fix.position->row.quality, 2) << iso_time_text(t);
                }
            }
            ASSERT_GT(misses.size(), exposures.size() * 9 / 10);
            const double ours = p99(misses), linear = p99(linear_misses);
            // At 1 Hz the lawnmower's legs meet its turns with a jump in acceleration (4.3 m/s²
            // at once), which no cubic through epochs a second apart follows: some 15 cm there,
            // against 53 cm for linear.
            const bool jump_at_1_hz = shape == flight_shape::lawnmower && GetParam().hertz == 1;
            EXPECT_LE(ours, jump_at_1_hz ? 0.2 : GetParam().bound) << "linear: " << linear;
            // The test has teeth: linear interpolation misses the bound at 5 and 10 Hz.
            if (GetParam().hertz >= 5) {
                EXPECT_GT(linear, GetParam().bound) << ours;
            }
            std::printf("%s %d Hz layout %d: p99 %.4f m, linear %.4f m\n",
                        shape == flight_shape::orbit ? "orbit" : "lawnmower", GetParam().hertz,
                        int(layout), ours, linear);
        }
        // Every layout gives the same positions within a millimetre.
        for (std::size_t l = 1; l < by_layout.size(); ++l)
            for (std::size_t k = 0; k < exposures.size(); ++k) {
                ASSERT_EQ(bool(by_layout[l][k].position), bool(by_layout[0][k].position));
                if (by_layout[0][k].position) {
                    EXPECT_LT(distance(*by_layout[l][k].position->row.ecef,
                                       *by_layout[0][k].position->row.ecef),
                              1e-3)
                        << l << " " << k;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, TrajectoryTruth,
                         ::testing::Values(rate_case{1, 0.10}, rate_case{5, 0.005},
                                           rate_case{10, 0.005}),
                         [](const ::testing::TestParamInfo<rate_case>& info) {
                             return std::to_string(info.param.hertz) + "_hertz";
                         });

} // namespace
