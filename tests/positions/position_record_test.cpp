// Records, whose ECEF geodesy is left pending while a file is read: completed, each is the row
// the file reads to, and the sampler fed records from an x/y/z ECEF file gives every exposure the
// same latitude, longitude, height and north/east/up deviations as when fed the read rows.

#include "position_file.hpp"
#include "trajectory_sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace tessivane;
using namespace tessivane::positions;
using namespace std::chrono;

namespace {

const date_time week_2331 = sys_days{year{1980} / January / 6} + weeks(2331);

// An orbit of 15 m at 5 Hz in x/y/z ECEF with the covariances, from GPS week 2331 second 100.
std::string ecef_trajectory(int rows) {
    std::string text = "%  GPST              x-ecef(m)      y-ecef(m)      z-ecef(m)   Q  ns   "
                       "sdx(m)   sdy(m)   sdz(m)  sdxy(m)  sdyz(m)  sdzx(m) age(s)  ratio\n";
    for (int i = 0; i < rows; ++i) {
        const double s = 100.0 + i * 0.2, a = s * 8 / 15;
        char line[200];
        std::snprintf(line, sizeof line,
                      "2331 %.3f   %.4f  %.4f   %.4f   %d  12   0.0071   0.0082   0.0113   0.0031 "
                      "  -0.0024   0.0040   0.00    9.9\n",
                      s, 4273000 + 15 * std::cos(a), 640000 + 15 * std::sin(a),
                      4672000.0 + i * 0.01, i % 7 == 3 ? 2 : 1);
        text += line;
    }
    return text;
}

void expect_same_row(const position_row& a, const position_row& b) {
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.satellites, b.satellites);
    EXPECT_EQ(a.sdn, b.sdn);
    EXPECT_EQ(a.sde, b.sde);
    EXPECT_EQ(a.sdu, b.sdu);
    ASSERT_EQ(bool(a.ecef), bool(b.ecef));
    if (a.ecef) {
        EXPECT_EQ(a.ecef->x, b.ecef->x);
        EXPECT_EQ(a.ecef->y, b.ecef->y);
        EXPECT_EQ(a.ecef->z, b.ecef->z);
    }
}

TEST(PositionRecord, AnEcefRecordLeavesItsGeodesyPendingAndCompletesToTheRowRead) {
    const std::string text = ecef_trajectory(20);
    const std::vector<position_row> rows = parse_position_text(text, "ecef.pos");
    std::vector<position_record> records;
    parse_position_records(text, "ecef.pos", [&](const position_record& record, std::size_t) {
        records.push_back(record);
    });
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(records[i].place_pending);
        EXPECT_TRUE(records[i].deviations_pending);
        const position_row row = completed(records[i]);
        expect_same_row(row, rows[i]);
        EXPECT_NEAR(row.latitude, 47.4, 0.1);
        EXPECT_GT(row.sdn, 0.0);
    }
}

TEST(PositionRecord, TheSamplerFedEcefRecordsGivesWhatItGivesFedTheRows) {
    const std::string text = ecef_trajectory(200);
    // Exposures before the first row, at rows, between rows, across the last row and after it.
    std::vector<date_time> exposures;
    for (long long ms = 99000; ms < 141000; ms += 130)
        exposures.push_back(week_2331 + milliseconds(ms) + microseconds(7));
    for (long long ms = 100000; ms < 140000; ms += 1000)
        exposures.push_back(week_2331 + milliseconds(ms));
    exposures.push_back(week_2331 + milliseconds(139800)); // the last row: no row passes it
    trajectory_sampler from_records(exposures), from_rows(exposures);
    parse_position_records(text, "ecef.pos", [&](const position_record& record, std::size_t) {
        from_records.add(record);
    });
    for (const position_row& row : parse_position_text(text, "ecef.pos"))
        from_rows.add(row);
    const std::vector<exposure_fix> a = from_records.finish(), b = from_rows.finish();
    ASSERT_EQ(a.size(), b.size());
    std::size_t placed = 0, at_epoch = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(a[k].gap, b[k].gap);
        ASSERT_EQ(bool(a[k].position), bool(b[k].position));
        if (!a[k].position) continue;
        ++placed;
        at_epoch += a[k].position->kind == interpolation_kind::at_epoch;
        EXPECT_EQ(a[k].position->kind, b[k].position->kind);
        expect_same_row(a[k].position->row, b[k].position->row);
        EXPECT_NEAR(a[k].position->row.latitude, 47.4, 0.1);
        EXPECT_GT(a[k].position->row.sdn, 0.0);
    }
    EXPECT_GT(placed, exposures.size() * 9 / 10);
    EXPECT_EQ(at_epoch, 41u); // the last row's too, from the sampler's last rows
}

} // namespace
