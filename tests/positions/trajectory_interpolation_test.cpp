// Positions between epochs: a cubic motion comes back exactly, the worse quality and the largest
// deviations are kept, each gap is named, and the one-pass sampler hands each exposure only the
// rows either side of it.

#include "trajectory_sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessivane;
using namespace tessivane::positions;
using namespace std::chrono;

namespace {

// Rows and exposures are placed by their offset from this instant, so the expected position
// follows from the offset alone.
const date_time start = sys_days{year{2024} / 9 / 12} + hours(10);
const ecef_point origin = ecef_of(geodetic_point{47.37, 8.54, 500.0});

// A cubic motion in ECEF, metres from origin, at s seconds.
ecef_point cubic_motion(double s) {
    // With third powers in x and z, a straight line between rows misses the motion, while a cubic
    // through four rows can match it. The slope in the sampler test is the derivative of these
    // terms, so the two must change together.
    return {origin.x + 3.0 * s + 0.2 * s * s - 0.01 * s * s * s, origin.y - 2.0 * s + 0.05 * s * s,
            origin.z + 0.5 * s - 0.003 * s * s * s};
}

// The geodetic fields are worked out from the ECEF point, so both forms in a row agree. The one
// deviation goes to all three axes.
position_row row_at(microseconds since, int quality = 1, double sd = 0.01) {
    position_row row;
    row.time = start + since;
    row.ecef = cubic_motion(double(since.count()) * 1e-6);
    const geodetic_point g = geodetic_of(*row.ecef);
    row.latitude = g.latitude;
    row.longitude = g.longitude;
    row.height = g.height;
    row.quality = quality;
    row.satellites = 12;
    row.sdn = row.sde = row.sdu = sd;
    return row;
}

double distance(const ecef_point& a, const ecef_point& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

TEST(QualityRank, FixFloatPppDgpsSbasSingle) {
    // From the best to the worst.
    const int order[] = {1, 2, 6, 4, 5, 0};
    // Stopping one short keeps order[i + 1] inside the array. Each pair is asked both ways round,
    // as the worse code must not depend on the argument order.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_LT(quality_rank(order[i]), quality_rank(order[i + 1])) << order[i];
        EXPECT_EQ(worse_quality(order[i], order[i + 1]), order[i + 1]);
        EXPECT_EQ(worse_quality(order[i + 1], order[i]), order[i + 1]);
    }
    EXPECT_EQ(quality_rank(3), quality_rank(4));
    EXPECT_EQ(worse_quality(3, 4), 4);
}

// Rows every 200 ms; the exposures between them, some in gaps.
TEST(TrajectorySampler, CubicReproducesACubicMotionAndNamesTheGaps) {
    const microseconds step = milliseconds(200);
    std::vector<position_row> rows;
    // Leaving out rows 20 to 22 opens a hole from 3.8 s to 4.6 s, and row 40 one from 7.8 s to 8.2
    // s. Row 31, at 6.2 s, has quality 2 and the larger deviation.
    for (int i = 0; i < 50; ++i)
        if ((i < 20 || i > 22) && i != 40)
            rows.push_back(row_at(step * i, i == 31 ? 2 : 1, i == 31 ? 0.2 : 0.01));
    struct exposure {
        microseconds at;
        interpolation_kind kind;
        trajectory_gap gap;
    };
    // The limit is 300 ms on either side. 4100 ms is just 300 ms after the row at 3.8 s but 500 ms
    // before the next, so the gap is after it; 4500 ms is 700 ms past that row, so the gap is
    // before it. At 7950 ms the rows are 150 and 250 ms away, near enough for a line.
    const exposure exposures[] = {
        {milliseconds(-1), interpolation_kind::at_epoch, trajectory_gap::before_first_epoch},
        {milliseconds(0), interpolation_kind::at_epoch, trajectory_gap::none},
        {milliseconds(50), interpolation_kind::linear, trajectory_gap::none}, // one row before
        {milliseconds(1234), interpolation_kind::cubic, trajectory_gap::none},
        {milliseconds(1234), interpolation_kind::cubic, trajectory_gap::none},  // twice
        {milliseconds(7950), interpolation_kind::linear, trajectory_gap::none}, // a row missing
        {milliseconds(4100), interpolation_kind::linear, trajectory_gap::no_epoch_just_after},
        {milliseconds(4500), interpolation_kind::linear, trajectory_gap::no_epoch_just_before},
        {milliseconds(6150), interpolation_kind::cubic, trajectory_gap::none},    // a float row
        {milliseconds(9800), interpolation_kind::at_epoch, trajectory_gap::none}, // the last
        {milliseconds(9900), interpolation_kind::at_epoch, trajectory_gap::after_last_epoch},
    };
    std::vector<date_time> times;
    // The times go in newest first, and the fixes must come back in that same order: fixes[0]
    // belongs to 9900 ms.
    for (auto it = std::rbegin(exposures); it != std::rend(exposures); ++it)
        times.push_back(start + it->at);
    trajectory_sampler sampler(times);
    for (const position_row& row : rows)
        sampler.add(row);
    sampler.add(rows[5]); // going back: left out
    EXPECT_EQ(sampler.rows_out_of_order(), 1u);
    EXPECT_EQ(sampler.interval(), step);
    const std::vector<exposure_fix> fixes = sampler.finish();
    ASSERT_EQ(fixes.size(), std::size(exposures));
    for (std::size_t k = 0; k < fixes.size(); ++k) {
        const exposure& e = exposures[std::size(exposures) - 1 - k];
        const exposure_fix& fix = fixes[k];
        SCOPED_TRACE(e.at.count());
        EXPECT_EQ(fix.gap, e.gap) << trajectory_gap_text(fix.gap, step);
        // The kind listed for an exposure in a gap is only a filler and is not compared.
        if (e.gap != trajectory_gap::none) {
            EXPECT_FALSE(fix.position);
            continue;
        }
        ASSERT_TRUE(fix.position);
        EXPECT_EQ(fix.position->kind, e.kind);
        EXPECT_EQ(fix.position->row.time, start + e.at);
        const ecef_point truth = cubic_motion(double(e.at.count()) * 1e-6);
        // A linear fix is off the curve by design, so only its velocity is checked, and loosely.
        if (e.kind != interpolation_kind::linear) {
            EXPECT_LT(distance(*fix.position->row.ecef, truth), 1e-6);
        }
        ASSERT_TRUE(fix.position->velocity);
        const double s = double(e.at.count()) * 1e-6;
        const ecef_point slope{3.0 + 0.4 * s - 0.03 * s * s, -2.0 + 0.1 * s, 0.5 - 0.009 * s * s};
        EXPECT_LT(distance(*fix.position->velocity, slope),
                  e.kind == interpolation_kind::cubic ? 1e-6 : 0.1);
        // 6150 ms lies between the rows at 6.0 s and 6.2 s. The deviation must be the larger one
        // unchanged: weighting by time would give 0.1525, not 0.2.
        const bool float_used = e.at == milliseconds(6150);
        EXPECT_EQ(fix.position->row.quality, float_used ? 2 : 1);
        EXPECT_EQ(fix.position->row.sdn, float_used ? 0.2 : 0.01);
    }
    EXPECT_EQ(trajectory_gap_text(trajectory_gap::no_epoch_just_before, step),
              "no epoch within 1.5 intervals (0.3 s) before it");
}

TEST(TrajectorySampler, NoRowsIsAGapForEveryExposure) {
    trajectory_sampler sampler({start});
    const auto fixes = sampler.finish();
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].gap, trajectory_gap::no_epochs);
}

// The two points are 1 s apart, so the displacement in metres is also the velocity in m/s; a down
// of -1 is a climb.
TEST(TrajectoryInterpolation, VelocityNorthEastDown) {
    epoch_neighbours around;
    around.before_count = around.after_count = 1;
    const geodetic_point at{47.37, 8.54, 500.0};
    around.before[0].time = start;
    around.before[0].ecef = ecef_of(at);
    around.after[0].time = start + seconds(1);
    around.after[0].ecef = ecef_of(at) + ecef_vector_of({6.0, 8.0, -1.0}, at);
    const exposure_fix fix = interpolate_at(start + milliseconds(500), around, seconds(1));
    ASSERT_TRUE(fix.position);
    const auto ned = velocity_ned(*fix.position);
    ASSERT_TRUE(ned);
    EXPECT_NEAR(ned->north, 6.0, 1e-3);
    EXPECT_NEAR(ned->east, 8.0, 1e-3);
    EXPECT_NEAR(ned->down, -1.0, 1e-3);
}

} // namespace
