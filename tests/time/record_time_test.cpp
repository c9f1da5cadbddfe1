// Flight-record time scales: leap seconds, the record-time texts, and GPS time from UTC or a local
// time.

#include "leap_seconds.hpp"
#include "record_time.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace std::chrono;

namespace {

// With only a date given, the time is midnight.
date_time at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, long long us = 0) {
    return make_date_time(y, mo, d, h, mi, s, us);
}

} // namespace

TEST(LeapSeconds, EachStepTakesEffectAtMidnightOfItsDay) {
    // The day each count starts; the moment before it still has one fewer.
    const struct {
        int year, month, count;
    } steps[] = {{1981, 7, 1},  {1982, 7, 2},  {1983, 7, 3},  {1985, 7, 4},  {1988, 1, 5},
                 {1990, 1, 6},  {1991, 1, 7},  {1992, 7, 8},  {1993, 7, 9},  {1994, 7, 10},
                 {1996, 1, 11}, {1997, 7, 12}, {1999, 1, 13}, {2006, 1, 14}, {2009, 1, 15},
                 {2012, 7, 16}, {2015, 7, 17}, {2017, 1, 18}};
    for (const auto& step : steps) {
        // For the last row, 2017-01-01 00:00:00 must give 18 s and the microsecond before it 17 s.
        // A step placed a day off, or taking effect just after midnight, fails one of the two
        // checks.
        const date_time midnight = at(step.year, step.month, 1);
        EXPECT_EQ(gps_minus_utc(midnight), seconds(step.count)) << step.year;
        EXPECT_EQ(gps_minus_utc(midnight - microseconds(1)), seconds(step.count - 1)) << step.year;
    }
    // GPS time begins on 6 January 1980 level with UTC, so the difference is 0 there and an
    // earlier moment is refused. After the last row the count stays at 18.
    EXPECT_EQ(gps_minus_utc(at(1980, 1, 6)), seconds(0));
    EXPECT_EQ(gps_minus_utc(at(2026, 12, 16, 12)), seconds(18));
    EXPECT_THROW(gps_minus_utc(at(1980, 1, 5, 23, 59, 59)), std::runtime_error);
}

TEST(RecordTime, TextsReadAndWriteBack) {
    const struct {
        const char* text;
        record_time::scale kind;
        int offset_minutes;
        const char* written;
    } cases[] = {{"gps", record_time::scale::gps, 0, "GPS"},
                 {"GPS", record_time::scale::gps, 0, "GPS"},
                 {"utc", record_time::scale::utc, 0, "UTC"},
                 {"utc+02:00", record_time::scale::utc, 120, "UTC+02:00"},
                 {"UTC-05:30", record_time::scale::utc, -330, "UTC-05:30"},
                 {"utc+2", record_time::scale::utc, 120, "UTC+02:00"},
                 {"utc+0545", record_time::scale::utc, 345, "UTC+05:45"},
                 {"utc+14:00", record_time::scale::utc, 840, "UTC+14:00"},
                 {"utc-00:00", record_time::scale::utc, 0, "UTC"}};
    // Case and the short forms are free on input, but writing back gives one form: "utc+2" and
    // "utc+02:00" both come out as "UTC+02:00". The sign covers the minutes too, so -05:30 is -(5
    // * 60 + 30) = -330, and a zero offset is written as plain "UTC".
    for (const auto& c : cases) {
        const std::optional<record_time> read = parse_record_time(c.text);
        // The checks below dereference read, so the test must stop here when it is empty.
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(read->kind, c.kind) << c.text;
        EXPECT_EQ(read->utc_offset, minutes(c.offset_minutes)) << c.text;
        EXPECT_EQ(record_time_text(*read), c.written) << c.text;
    }
    // An empty text is no error: it gives no record time at all, unlike a text that cannot be
    // read, which throws.
    EXPECT_EQ(parse_record_time(""), std::nullopt);
    for (const char* bad :
         {"cet", "utc+", "utc+2:0", "utc+14:01", "utc+02:60", "utc 2", "gps+1", "utc+123", "local"})
        EXPECT_THROW(parse_record_time(bad), std::runtime_error) << bad;
}

TEST(RecordTime, GpsTimeIsUtcPlusTheLeapSecondsOfThatMoment) {
    const record_time gps{record_time::scale::gps, {}};
    const record_time utc{record_time::scale::utc, {}};
    const record_time cest{record_time::scale::utc, hours(2)};
    const record_time new_york{record_time::scale::utc, hours(-5)};
    const date_time read = at(2024, 5, 7, 11, 5, 3, 123000);
    EXPECT_EQ(to_gps_time(read, gps), read);
    EXPECT_EQ(to_gps_time(read, utc), read + seconds(18));
    // The offset comes off first and the leap seconds go on after: 11:05:03.123 less 2 h is
    // 09:05:03.123 UTC, plus 18 s is 09:05:21.123.
    EXPECT_EQ(to_gps_time(read, cest), at(2024, 5, 7, 9, 5, 21, 123000));
    // Local time on the evening of 31 December is UTC on the next day, after the 2017 step.
    EXPECT_EQ(to_gps_time(at(2016, 12, 31, 19, 30), new_york), at(2017, 1, 1, 0, 30, 18));
    // One hour earlier, 18:30 is 23:30 UTC, still before the step, so only 17 s are added. The
    // pair shows that the count is looked up by the UTC moment and not by the local date.
    EXPECT_EQ(to_gps_time(at(2016, 12, 31, 18, 30), new_york), at(2016, 12, 31, 23, 30, 17));
}

TEST(RecordTime, OffsetsThatNoTimeZoneUsesAreRefusedByName) {
    // -12:00 to +14:00 in quarter hours; anything else names the text it was given.
    for (const char* good : {"utc-12:00", "utc+14:00", "utc+05:45", "utc-09:30", "utc+12:45"})
        EXPECT_NO_THROW(parse_record_time(good)) << good;
    // The range is not symmetric, so -14:00 is refused though +14:00 is taken. -12:15 and +14:15
    // lie a quarter hour outside it, and +02:20 lies inside but is 140 minutes, no multiple of 15.
    for (const char* bad :
         {"utc-14:00", "utc-12:15", "utc+14:15", "utc+02:20", "utc+99:00", "utc+9959"}) {
        try {
            parse_record_time(bad);
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // to the other texts.
            ADD_FAILURE() << bad << " was taken";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, so a change to its wording must be made here too.
            EXPECT_EQ(std::string(e.what()),
                      "record time '" + std::string(bad) +
                          "' has an offset from UTC that no time zone uses: offsets in use run "
                          "from -12:00 to +14:00 in quarter hours");
        }
    }
    // -720 minutes is -12:00, the lower limit, which is itself allowed.
    EXPECT_TRUE(is_offset_in_use(minutes(-720)));
    EXPECT_FALSE(is_offset_in_use(minutes(-721)));
}
