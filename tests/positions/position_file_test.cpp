// Reading positioning results: small made-up files in each form RTKLIB writes, the layouts that
// are refused, rows that do not read, and the files rnx2rtkp itself writes from real receiver data.

#include "position_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

using namespace tessivane;
using namespace tessivane::positions;
using namespace tessivane::testing;

namespace {

const std::string comment_lines =
    "% program   : rnx2rtkp ver.2.4.3 b34\n"
    "% obs start : 2014/10/31 20:28:00.0 GPST (week1816 505680.0s)\n"
    "%\n"
    "% (lat/lon/height=WGS84/ellipsoidal,Q=1:fix,2:float,3:sbas,4:dgps,5:single,6:ppp,ns=# of "
    "satellites)\n";
// Names thirteen columns after the time, from latitude to ratio, which is the count that the
// "expected the time and 13 columns" messages of the bad rows refer to.
const std::string calendar_header =
    "%  GPST                  latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   sde(m)"
    "   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n";
// The same thirteen columns as in calendar_header, with a narrower time column. The time's label
// is GPST in both, so the label does not tell a date from a GPS week; the row itself has to.
const std::string week_header =
    "%  GPST          latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   sde(m)   sdu(m)"
    "  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n";
// Begins with blanks and ends with a newline, so a time put in front of it makes a whole row.
// Cases that must not end in a newline cut the last character off with substr.
const std::string first_values = "   30.383832514  -97.725077929   252.4721   1  14   0.0082"
                                 "   0.0071   0.0194  -0.0015   0.0042  -0.0033   1.20  999.9\n";
// The signs of latitude, longitude and height are the reverse of those in first_values, so a
// reader that drops or fixes a sign fails on one of the two rows.
const std::string second_values = "  -30.383753970   97.725105821    -5.0392   2   9   0.2523"
                                  "   0.1637   0.5814   0.0902   0.0288   0.0453   0.80    2.1\n";

struct readable_case {
    const char* name;
    // The whole file as text. Whatever its form, it must hold the same two rows, because the
    // test's expected values are written once for all the cases.
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it the
// struct is dumped as raw bytes, which say nothing about the case and can differ from run to run.
void PrintTo(const readable_case& c, std::ostream* os) {
    *os << c.name;
}

class ReadablePositionFile : public ::testing::TestWithParam<readable_case> {};

// Every case goes through the same expectations, so a new case must encode these two epochs and
// values, whatever its separators, line ends or time form.
TEST_P(ReadablePositionFile, GivesEachRowsTimeAndValues) {
    const std::vector<position_row> rows = parse_position_text(GetParam().text, "x_events.pos");
    // Fatal, because the lines below index rows[0] and rows[1] and would read past the end of a
    // shorter vector.
    ASSERT_EQ(rows.size(), 2u);
    // In the week form this is 1816 505950.000: 505950 s is five whole days (432000 s) and 73950
    // s, which is 20:32:30 on the Friday of that week.
    EXPECT_EQ(iso_time_text(rows[0].time), "2014-10-31 20:32:30.000000");
    // One case writes this second as 45.2500004; the seventh decimal is below a microsecond and
    // must leave .250000.
    EXPECT_EQ(iso_time_text(rows[1].time), "2014-10-31 20:32:45.250000");
    EXPECT_DOUBLE_EQ(rows[0].latitude, 30.383832514);
    EXPECT_DOUBLE_EQ(rows[0].longitude, -97.725077929);
    EXPECT_DOUBLE_EQ(rows[0].height, 252.4721);
    EXPECT_EQ(rows[0].quality, 1);
    EXPECT_EQ(rows[0].satellites, 14);
    EXPECT_DOUBLE_EQ(rows[0].sdn, 0.0082);
    EXPECT_DOUBLE_EQ(rows[0].sde, 0.0071);
    EXPECT_DOUBLE_EQ(rows[0].sdu, 0.0194);
    // The second row is checked where it differs in kind from the first: a southern latitude, a
    // height below zero, another quality and a satellite count of one digit.
    EXPECT_DOUBLE_EQ(rows[1].latitude, -30.383753970);
    EXPECT_DOUBLE_EQ(rows[1].height, -5.0392);
    EXPECT_EQ(rows[1].quality, 2);
    EXPECT_EQ(rows[1].satellites, 9);
}

// Takes its argument by value and edits that copy. After a replacement the newline sits at at + 1,
// so the search resumes at at + 2; from at + 1 it would find the same newline again and never end.
// For "a\nb\n" the finds are at 1 and then at 4.
std::string with_crlf(std::string text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

// The cases differ in time form, separator, line ends and decimals. With commas, a date and its
// time share one field, split by a blank, while "1816,505950.000" takes two. The tab case puts a
// dated row and a week row under one header, so the time form has to be settled row by row. The
// lambda turns the name into part of the test's name, so names must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Position, ReadablePositionFile,
    ::testing::Values(
        readable_case{"calendar_time", comment_lines + calendar_header + "2014/10/31 20:32:30.000" +
                                           first_values + "2014/10/31 20:32:45.250" +
                                           second_values},
        readable_case{"gps_week_and_seconds", comment_lines + week_header + "1816 505950.000" +
                                                  first_values + "1816 505965.250" + second_values},
        readable_case{"six_decimals_and_crlf",
                      with_crlf(comment_lines + calendar_header + "2014/10/31 20:32:30.000000" +
                                first_values + "2014/10/31 20:32:45.2500004" + second_values)},
        readable_case{
            "comma_separated",
            "%  GPST                   , latitude(deg),longitude(deg), height(m),  Q, ns,  sdn(m),"
            "  sde(m),  sdu(m), sdne(m), sdeu(m), sdun(m),age(s), ratio\n"
            "2014/10/31 20:32:30.000,  30.383832514, -97.725077929,  252.4721,  1, 14,  0.0082,"
            "  0.0071,  0.0194, -0.0015,  0.0042, -0.0033,  1.20, 999.9\n"
            "2014/10/31 20:32:45.250, -30.383753970,  97.725105821,   -5.0392,  2,  9,  0.2523,"
            "  0.1637,  0.5814,  0.0902,  0.0288,  0.0453,  0.80,   2.1\n"},
        readable_case{
            "comma_separated_week_and_seconds",
            "%  GPST        , latitude(deg),longitude(deg), height(m),  Q, ns,  sdn(m),  sde(m),"
            "  sdu(m), sdne(m), sdeu(m), sdun(m),age(s), ratio\n"
            "1816,505950.000,  30.383832514, -97.725077929,  252.4721,  1, 14,  0.0082,  0.0071,"
            "  0.0194, -0.0015,  0.0042, -0.0033,  1.20, 999.9\r\n"
            "1816,505965.250, -30.383753970,  97.725105821,   -5.0392,  2,  9,  0.2523,  0.1637,"
            "  0.5814,  0.0902,  0.0288,  0.0453,  0.80,   2.1\r\n"},
        readable_case{"tab_separated",
                      "%  GPST\tlatitude(deg)\tlongitude(deg)\theight(m)\tQ\tns\tsdn(m)\tsde(m)\t"
                      "sdu(m)\tsdne(m)\tsdeu(m)\tsdun(m)\tage(s)\tratio\n"
                      "2014/10/31\t20:32:30.000\t30.383832514\t-97.725077929\t252.4721\t1\t14\t"
                      "0.0082\t0.0071\t0.0194\t-0.0015\t0.0042\t-0.0033\t1.20\t999.9\n"
                      "1816\t505965.250\t-30.383753970\t97.725105821\t-5.0392\t2\t9\t0.2523\t"
                      "0.1637\t0.5814\t0.0902\t0.0288\t0.0453\t0.80\t2.1\n"},
        readable_case{"header_only_then_blank_line", calendar_header + "\n" +
                                                         "2014/10/31 20:32:30" + first_values +
                                                         "2014/10/31 20:32:45.25" + second_values}),
    [](const ::testing::TestParamInfo<readable_case>& info) { return info.param.name; });

// One epoch of shared/realdata's trimble_r8_302.14o as rnx2rtkp 2.4.3 writes it in each layout:
// every one gives the same time and, to the decimals it writes, the same place.
struct layout_case {
    const char* name;
    std::string text;
    // Zero where the degrees are written with the same digits, so that the place must match
    // exactly. Other layouts round differently and need room: half a millimetre for minutes and
    // seconds, one millimetre for x/y/z.
    double metres; // how far the place may lie from the degrees' one
};

void PrintTo(const layout_case& c, std::ostream* os) {
    *os << c.name;
}

class PositionLayout : public ::testing::TestWithParam<layout_case> {};

// The reference row, read under calendar_header. The layouts below write this same epoch, so
// changing a value here means changing it in each of them.
const char* const degrees_row = "2014/10/31 20:32:30.000   30.383832514  -97.725077929   "
                                "252.4721   5   4  22.0482  17.7010  44.5624   9.1519  22.1861  "
                                "28.6883   0.00    0.0\n";

TEST_P(PositionLayout, GivesTheSameTimeAndPlace) {
    // Copies the row out of the temporary vector. If the reference itself reads to no rows, at(0)
    // throws and the test fails, where operator[] would be undefined.
    const position_row degrees = parse_position_text(calendar_header + degrees_row, "x.pos").at(0);
    const std::vector<position_row> rows = parse_position_text(GetParam().text, "x.pos");
    ASSERT_EQ(rows.size(), 1u);
    // Exact even for the UTC and JST layouts, so the reader has to bring their times to GPS time
    // before the rows are compared.
    EXPECT_EQ(rows[0].time, degrees.time);
    // Both places are compared as x/y/z so that the difference is a distance in metres. A
    // difference in degrees would mean another length in longitude than in latitude.
    const ecef_point a = ecef_of(rows[0]), b = ecef_of(degrees);
    // Less than or equal, because a tolerance of 0.0 has to accept a distance of exactly zero.
    EXPECT_LE(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), GetParam().metres);
    EXPECT_EQ(rows[0].quality, 5);
    EXPECT_EQ(rows[0].satellites, 4);
    // sdx..sdzx rotated into north/east/up give what RTKLIB writes for the same epoch.
    EXPECT_NEAR(rows[0].sdn, 22.0482, 2e-3);
    // A rotation keeps the sum of the variances, which checks the numbers by hand: 14.8931,
    // 31.2326 and 39.8495 squared add up to about 2785.26, as do 22.0482, 17.7010 and 44.5624. The
    // tolerance is wider than the last written decimal because the rotated values come from
    // rounded inputs.
    EXPECT_NEAR(rows[0].sde, 17.7010, 2e-3);
    EXPECT_NEAR(rows[0].sdu, 44.5624, 2e-3);
}

// The times agree through the offsets of that date: 20:32:14 UTC plus 16 leap seconds is 20:32:30
// GPST, and 05:32:14 JST on the next day is nine hours ahead of that UTC time. An angle of 30 23
// 01.79705 is 30 + 23/60 + 1.79705/3600 = 30.38383251 degrees, and a minus on the degrees covers
// the minutes and seconds too. The jst_date header stops after sdu(m), so the number of columns
// expected must follow the header.
INSTANTIATE_TEST_SUITE_P(
    Position, PositionLayout,
    ::testing::Values(
        layout_case{"degrees_week_seconds",
                    week_header + "1816 505950.000   30.383832514  -97.725077929   252.4721   5   "
                                  "4  22.0482  17.7010  44.5624   9.1519  22.1861  28.6883   "
                                  "0.00    0.0\n",
                    0.0},
        layout_case{"degrees_minutes_seconds",
                    "%  GPST            latitude(d'\")   longitude(d'\")  height(m)   Q  ns   "
                    "sdn(m)   sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdue(m) age(s)  ratio\n"
                    "1816 505950.000   30 23 01.79705  -97 43 30.28054   252.4721   5   4  "
                    "22.0482  17.7010  44.5624   9.1519  22.1861  28.6883   0.00    0.0\n",
                    0.0005},
        layout_case{"degrees_minutes_seconds_semicolons_date",
                    "%  GPST                ;   latitude(d'\");  longitude(d'\"); height(m);  Q; "
                    "ns;  sdn(m);  sde(m);  sdu(m); sdne(m); sdeu(m); sdue(m);age(s); ratio\n"
                    "2014/10/31 20:32:30.000;  30;23;01.79705; -97;43;30.28054;  252.4721;  5;  "
                    "4; 22.0482; 17.7010; 44.5624;  9.1519; 22.1861; 28.6883;  0.00;   0.0\n",
                    0.0005},
        layout_case{"ecef",
                    "%  GPST              x-ecef(m)      y-ecef(m)      z-ecef(m)   Q  ns   sdx(m)"
                    "   sdy(m)   sdz(m)  sdxy(m)  sdyz(m)  sdzx(m) age(s)  ratio\n"
                    "1816 505950.000   -740260.7276  -5457096.4669   3207279.2902   5   4  "
                    "14.8931  31.2326  39.8495 -17.1007 -33.0131  13.2784   0.00    0.0\n",
                    0.001},
        layout_case{"ecef_commas_date",
                    "%  GPST                ,     x-ecef(m),     y-ecef(m),     z-ecef(m),  Q, ns,"
                    "  sdx(m),  sdy(m),  sdz(m), sdxy(m), sdyz(m), sdzx(m),age(s), ratio\n"
                    "2014/10/31 20:32:30.000,  -740260.7276, -5457096.4669,  3207279.2902,  5,  "
                    "4, 14.8931, 31.2326, 39.8495,-17.1007,-33.0131, 13.2784,  0.00,   0.0\n",
                    0.001},
        layout_case{"utc_date",
                    "%  UTC                   latitude(deg) longitude(deg)  height(m)   Q  ns   "
                    "sdn(m)   sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n"
                    "2014/10/31 20:32:14.000   30.383832514  -97.725077929   252.4721   5   4  "
                    "22.0482  17.7010  44.5624   9.1519  22.1861  28.6883   0.00    0.0\n",
                    0.0},
        layout_case{"utc_week_seconds_ecef",
                    "%  UTC               x-ecef(m)      y-ecef(m)      z-ecef(m)   Q  ns   sdx(m)"
                    "   sdy(m)   sdz(m)  sdxy(m)  sdyz(m)  sdzx(m) age(s)  ratio\n"
                    "1816 505934.000   -740260.7276  -5457096.4669   3207279.2902   5   4  "
                    "14.8931  31.2326  39.8495 -17.1007 -33.0131  13.2784   0.00    0.0\n",
                    0.001},
        layout_case{"jst_date",
                    "%  JST                   latitude(deg) longitude(deg)  height(m)   Q  ns   "
                    "sdn(m)   sde(m)   sdu(m)\n"
                    "2014/11/01 05:32:14.000   30.383832514  -97.725077929   252.4721   5   4  "
                    "22.0482  17.7010  44.5624\n",
                    0.0},
        layout_case{"no_decimals",
                    "%  GPST       latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   "
                    "sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n"
                    "1816 505950   30.383832514  -97.725077929   252.4721   5   4  22.0482  "
                    "17.7010  44.5624   9.1519  22.1861  28.6883   0.00    0.0\n",
                    0.0},
        layout_case{"nine_decimals_rounded_to_microseconds",
                    week_header + "1816 505950.000000400   30.383832514  -97.725077929   "
                                  "252.4721   5   4  22.0482  17.7010  44.5624   9.1519  "
                                  "22.1861  28.6883   0.00    0.0\n",
                    0.0}),
    [](const ::testing::TestParamInfo<layout_case>& info) { return info.param.name; });

// Within a degree of the equator or the meridian the sign is the degrees' own: "-0 30 ...".
TEST(PositionFile, DegreesMinutesSecondsKeepTheSignOfMinusZero) {
    // Reading "-0" as an integer loses the minus and would put the place on the other side of the
    // equator and the meridian. The sign has to be kept apart from the number, or in a
    // floating-point zero.
    const auto rows =
        parse_position_text("%  GPST  latitude(d'\") longitude(d'\") height(m) Q ns sdn(m) "
                            "sde(m) sdu(m)\n1816 505950.000 -0 30 00.00000 -0 15 36.00000 "
                            "10.0 1 9 0.01 0.01 0.02\n",
                            "x.pos");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].latitude, -0.5);
    // 15 minutes are 0.25 degrees and 36 seconds are 0.01, so -0 15 36 is -0.26.
    EXPECT_DOUBLE_EQ(rows[0].longitude, -0.26);
}

// Without sdxy..sdzx, an ECEF row's deviations cannot be rotated: each is the largest.
TEST(PositionFile, EcefWithoutCovariancesTakesTheLargestDeviation) {
    // The header ends at sdz(m), so the row is complete without covariances and must be read, not
    // refused for missing columns.
    const auto rows = parse_position_text(
        "%  GPST  x-ecef(m) y-ecef(m) z-ecef(m) Q ns sdx(m) sdy(m) sdz(m)\n"
        "1816 505950.000 -740260.7276 -5457096.4669 3207279.2902 1 9 0.01 0.03 0.02\n",
        "x.pos");
    ASSERT_EQ(rows.size(), 1u);
    // Compared exactly: the largest of 0.01, 0.03 and 0.02 is taken over as it was read, with no
    // arithmetic that could round it.
    EXPECT_EQ(rows[0].sdn, 0.03);
    EXPECT_EQ(rows[0].sde, 0.03);
    EXPECT_EQ(rows[0].sdu, 0.03);
    // Fatal, because the next line dereferences ecef, which is empty for a row without x/y/z.
    ASSERT_TRUE(rows[0].ecef);
    // The row keeps the x/y/z it was read from. Going through latitude, longitude and height and
    // back would not return the exact written number.
    EXPECT_EQ(rows[0].ecef->x, -740260.7276);
}

// A column header with no rows under it is a valid, empty result. This differs from a missing
// header, which is refused as soon as a row turns up.
TEST(PositionFile, NoRowsIsNoPositions) {
    EXPECT_TRUE(parse_position_text(comment_lines + calendar_header, "x.pos").empty());
}

// A file saved by an editor that puts a UTF-8 byte order mark first reads as the file without
// it does, from a path as from text, whatever its first line is.
TEST(PositionFile, AByteOrderMarkBeforeTheFirstLineIsReadThrough) {
    // With these three bytes in front, the first line no longer begins with '%', so they have to
    // be dropped before the line is classified.
    const std::string bom = "\xEF\xBB\xBF";
    const std::string row = "2014/10/31 20:28:00.000" + first_values;
    temp_folder folder;
    // The mark lands once on a plain comment line and once on the column header. The second
    // matters more: a header that goes unrecognised leaves its rows without columns.
    for (const std::string& text : {comment_lines + calendar_header + row, calendar_header + row}) {
        const std::vector<position_row> plain = parse_position_text(text, "x.pos");
        ASSERT_EQ(plain.size(), 1u);
        const std::vector<position_row> marked = parse_position_text(bom + text, "x.pos");
        ASSERT_EQ(marked.size(), 1u);
        EXPECT_EQ(marked[0].time, plain[0].time);
        EXPECT_EQ(marked[0].latitude, plain[0].latitude);
        write_bytes(folder / "x.pos", bom + text);
        // The path takes its own way in through read_position_file, so the mark is tested there as
        // well as in the text parser.
        const std::vector<position_row> read = read_position_file(folder / "x.pos");
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].height, plain[0].height);
    }
}

struct refused_case {
    const char* name;
    std::string text;
    // Compared as a whole, so any change to the reader's wording must be repeated here. Layouts
    // refused for their column header name just the file; the other refusals also name a line.
    const char* message; // the whole one-line description
};

void PrintTo(const refused_case& c, std::ostream* os) {
    *os << c.name;
}

class RefusedPositionFile : public ::testing::TestWithParam<refused_case> {};

TEST_P(RefusedPositionFile, SaysWhatTheFileIs) {
    try {
        // The result is dropped because the call is expected to throw. An exception that is not a
        // std::runtime_error passes the handler below, and GoogleTest reports it as a failure.
        parse_position_text(GetParam().text, "x_events.pos");
        FAIL() << "read without a failure";
    } catch (const std::runtime_error& e) {
        // One side is made a std::string so that the characters are compared; two plain char
        // pointers would be compared by address.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The advice in each message depends on what was recognised: baselines and NMEA name the option to
// leave out, while unknown columns are quoted from the first one after the time, here
// 'lat(deg)...'.
INSTANTIATE_TEST_SUITE_P(
    Position, RefusedPositionFile,
    ::testing::Values(
        refused_case{"east_north_up",
                     "%  GPST          e-baseline(m)  n-baseline(m)  u-baseline(m)   Q  ns\n",
                     "x_events.pos: a position file of east/north/up baselines, which give no "
                     "place: rnx2rtkp without -a (rtkpost: Solution Format Lat/Lon/Height or "
                     "X/Y/Z-ECEF, not E/N/U-Baseline)"},
        refused_case{"unknown_columns", "%  GPST  lat(deg) lon(deg) h(m) Q ns\n",
                     "x_events.pos: a position file of columns 'lat(deg)...', not one of "
                     "RTKLIB's (rnx2rtkp with its default latitude/longitude/height, -g or -e; "
                     "rtkpost with the Solution Format Lat/Lon/Height or X/Y/Z-ECEF)"},
        refused_case{"nmea", "$GNGGA,203214.00,3023.0299508,N,09743.5046757,W,1,04*60\n",
                     "x_events.pos, line 1: NMEA sentences, not a position file: rnx2rtkp "
                     "without -n (rtkpost: Solution Format Lat/Lon/Height or X/Y/Z-ECEF, not "
                     "NMEA0183)"},
        refused_case{"no_column_header", comment_lines + "2014/10/31 20:32:30.000" + first_values,
                     "x_events.pos, line 5: a row before the '%  GPST  latitude(deg) ...' column "
                     "header: not a position file of RTKLIB (such as NAME_events.pos, the "
                     "positions at the time marks)"}),
    [](const ::testing::TestParamInfo<refused_case>& info) { return info.param.name; });

struct bad_row_case {
    const char* name;
    // Without a line end, which the test adds.
    std::string row;
    const char* reason;
};

void PrintTo(const bad_row_case& c, std::ostream* os) {
    *os << c.name;
}

class BadPositionRow : public ::testing::TestWithParam<bad_row_case> {};

TEST_P(BadPositionRow, NamesTheFileAndLine) {
    const std::string text =
        calendar_header + "2014/10/31 20:32:30.000" + first_values + GetParam().row + "\n";
    try {
        parse_position_text(text, "x_events.pos");
        FAIL() << "read without a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), std::string("x_events.pos, line 3: not a position row (") +
                                             GetParam().reason + ")");
    }
}

// The order of the reader's checks shows here. A lone "1816" takes the latitude as its seconds and
// leaves 12 values for 13 columns, so the count fails first. "30,38" is a single field under a
// blank-separated header, so the count holds and the number fails. A week has 7 * 86400 = 604800
// seconds, so 604800.000 already belongs to the next one.
INSTANTIATE_TEST_SUITE_P(
    Position, BadPositionRow,
    ::testing::Values(
        bad_row_case{"column_missing",
                     "2014/10/31 20:32:45.000 30.38 -97.72 252.4 1 14 0.01 0.01 0.02 0 0 0 1.2",
                     "expected the time and 13 columns"},
        bad_row_case{"week_without_its_seconds",
                     "1816" + first_values.substr(0, first_values.size() - 1),
                     "expected the time and 13 columns"},
        bad_row_case{"no_such_day",
                     "2014/02/30 20:32:45.000" + first_values.substr(0, first_values.size() - 1),
                     "no such date or time"},
        bad_row_case{"time_without_seconds",
                     "2014/10/31 20:32" + first_values.substr(0, first_values.size() - 1),
                     "no date and time"},
        bad_row_case{"week_seconds_past_the_week",
                     "1816 604800.000" + first_values.substr(0, first_values.size() - 1),
                     "no GPS week and seconds"},
        bad_row_case{"latitude_not_a_number",
                     "2014/10/31 20:32:45.000 30,38 -97.72 252.4 1 14 0.01 0.01 0.02 0 0 0 1.2 3",
                     "no number for latitude"},
        bad_row_case{"quality_with_a_fraction",
                     "2014/10/31 20:32:45.000 30.38 -97.72 252.4 1.5 14 0.01 0.01 0.02 0 0 0 1.2 3",
                     "no count for Q"},
        bad_row_case{"latitude_past_the_pole",
                     "2014/10/31 20:32:45.000 90.5 -97.72 252.4 1 14 0.01 0.01 0.02 0 0 0 1.2 3",
                     "latitude or longitude out of range"}),
    [](const ::testing::TestParamInfo<bad_row_case>& info) { return info.param.name; });

struct bad_layout_row_case {
    const char* name;
    std::string text; // a column header and one row, on line 2
    const char* reason;
};

void PrintTo(const bad_layout_row_case& c, std::ostream* os) {
    *os << c.name;
}

class BadLayoutRow : public ::testing::TestWithParam<bad_layout_row_case> {};

TEST_P(BadLayoutRow, NamesTheFileAndLine) {
    try {
        parse_position_text(GetParam().text, "x.pos");
        FAIL() << "read without a failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("x.pos, line 2: not a position row (") + GetParam().reason + ")");
    }
}

// Eight named columns, but twelve values in a row, since latitude and longitude take three fields
// each.
const std::string dms_header = "%  GPST  latitude(d'\") longitude(d'\") height(m) Q ns sdn(m) "
                               "sde(m) sdu(m)\n";
// Eleven columns, with the three covariances included, so that a covariance that does not read can
// be tested.
const std::string ecef_header = "%  GPST  x-ecef(m) y-ecef(m) z-ecef(m) Q ns sdx(m) sdy(m) "
                                "sdz(m) sdxy(m) sdyz(m) sdzx(m)\n";

// In angle_in_one_field the row has eight values where twelve are needed, yet the message gives
// the header's count of eight. At x/y/z of zero a longitude has no meaning, so the point is
// refused before any conversion is trusted. GPS time begins on 1980-01-06, which leaves the UTC
// date of 1979 with no GPS time to convert to.
INSTANTIATE_TEST_SUITE_P(
    Position, BadLayoutRow,
    ::testing::Values(
        bad_layout_row_case{"minutes_past_sixty",
                            dms_header + "1816 1.0 30 61 01.0 -97 43 30.2 252.4 1 9 0.1 0.1 0.1\n",
                            "no degrees, minutes and seconds for latitude"},
        bad_layout_row_case{"degrees_with_a_fraction",
                            dms_header + "1816 1.0 30 1 01.0 -97.5 43 30.2 252.4 1 9 0.1 0.1 0.1\n",
                            "no degrees, minutes and seconds for longitude"},
        bad_layout_row_case{"angle_in_one_field",
                            dms_header + "1816 1.0 30.38 -97.72 252.4 1 9 0.1 0.1 0.1\n",
                            "expected the time and 8 columns"},
        bad_layout_row_case{"earths_centre", ecef_header + "1816 1.0 0 0 0 1 9 0.1 0.1 0.1 0 0 0\n",
                            "x/y/z far from the earth's surface"},
        bad_layout_row_case{"covariance_not_a_number",
                            ecef_header + "1816 1.0 -740260.7 -5457096.4 3207279.2 1 9 0.1 0.1 "
                                          "0.1 0 x 0\n",
                            "no number for the x/y/z covariance"},
        bad_layout_row_case{"utc_before_gps_time",
                            "%  UTC latitude(deg) longitude(deg) height(m) Q ns sdn(m) sde(m) "
                            "sdu(m)\n1979/12/31 00:00:00.000 30.3 -97.7 252.4 1 9 0.1 0.1 0.1\n",
                            "a UTC time before GPS time began"}),
    [](const ::testing::TestParamInfo<bad_layout_row_case>& info) { return info.param.name; });

TEST(PositionFile, FileThatIsNotThereIsNamed) {
    temp_folder folder;
    try {
        read_position_file(folder / "none.pos");
        FAIL() << "read without a failure";
    } catch (const std::runtime_error& e) {
        // Looks for the path anywhere in the message, so the rest of the wording may change
        // without breaking this test.
        EXPECT_NE(std::string(e.what()).find(folder / "none.pos"), std::string::npos) << e.what();
    }
}

// The data rows of a file rnx2rtkp wrote, each split at its blanks.
[[maybe_unused]] std::vector<std::vector<std::string>> data_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Tests for an empty line first, then drops every '%' line, both comments and column
        // header.
        if (line.empty() || line[0] == '%') continue;
        // Extraction splits at runs of blanks and leaves commas inside the words, so this suits
        // blank-separated output; the test below uses it on nothing else.
        std::istringstream words(line);
        rows.emplace_back();
        for (std::string word; words >> word;)
            rows.back().push_back(word);
    }
    return rows;
}

// Prints a parsed number back with the decimals the file uses, so that it can be compared as text
// without a tolerance: 30.383832514 at 9 decimals gives the same digits back. The size passed to
// snprintf cuts an overlong number short instead of overrunning the buffer.
[[maybe_unused]] std::string fixed(double value, int decimals) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// rnx2rtkp single point positioning of a real receiver file, written with the given options.
[[maybe_unused]] std::string rnx2rtkp_output(const temp_folder& folder,
                                             const std::vector<std::string>& options) {
    const auto real = real_data_folder();
    // Mode 0 is single point positioning and G keeps GPS satellites alone. These are the same for
    // all runs, so the outputs differ just in how they are written.
    std::vector<std::string> command{"rnx2rtkp", "-p", "0", "-sys", "G"};
    command.insert(command.end(), options.begin(), options.end());
    // The same name for every run, so the bytes must be returned before the next run replaces the
    // file.
    const std::string out = folder / "trimble.pos";
    command.insert(command.end(), {"-o", out, (real / "trimble_r8_302.14o").string(),
                                   (real / "trimble_r8_nav_302.14n").string()});
    const auto [status, printed] = run_program(command);
    // A failed run comes back as text in place of the file. It then fails the caller's checks, and
    // the first of these prints its beginning.
    if (status != 0) return "rnx2rtkp failed: " + printed;
    return read_bytes(out);
}

// The dated output is first compared word by word with the file's own text. Its rows then serve as
// the reference for the other layouts, so a failure in the first part makes the later ones
// unreliable.
TEST(PositionFile, ReadsWhatRnx2rtkpWrites) {
#ifdef _WIN32
    // The rest of the body is left out on this platform, and with it the calls to the helpers
    // above, which is why they are marked maybe_unused.
    GTEST_SKIP() << "rnx2rtkp is not run on Windows";
#else
    if (real_data_folder().empty()) GTEST_SKIP() << "shared/realdata is absent";
    // Comes after the check for the data, and skips instead of failing, so a machine without the
    // tool still passes the suite.
    if (run_command("command -v rnx2rtkp").first != 0)
        GTEST_SKIP() << "RTKLIB's rnx2rtkp is not installed";
    temp_folder folder;
    const std::string calendar = rnx2rtkp_output(folder, {"-t"});
    const std::string week_seconds = rnx2rtkp_output(folder, {});
    const std::string six_decimals = rnx2rtkp_output(folder, {"-t", "-d", "6"});
    const std::string comma_week = rnx2rtkp_output(folder, {"-s", ","});
    const std::string comma_calendar = rnx2rtkp_output(folder, {"-s", ",", "-t"});
    const auto text_rows = data_rows(calendar);
    // Guards against a comparison that succeeds because there is next to nothing to compare.
    ASSERT_GT(text_rows.size(), 5u) << calendar.substr(0, 400);

    const auto rows = parse_position_text(calendar, "trimble.pos");
    ASSERT_EQ(rows.size(), text_rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& words = text_rows[i];
        // The words used are 0 to 9: date, time, three for the place, Q, ns and three deviations.
        ASSERT_GE(words.size(), 11u);
        // The first 23 characters, as in "2014-10-31 20:32:30.000", leave off the last three of
        // the six decimals, since this file has three.
        std::string time = iso_time_text(rows[i].time).substr(0, 23);
        std::replace(time.begin(), time.end(), '-', '/');
        EXPECT_EQ(time, words[0] + " " + words[1]);
        EXPECT_EQ(fixed(rows[i].latitude, 9), words[2]);
        EXPECT_EQ(fixed(rows[i].longitude, 9), words[3]);
        EXPECT_EQ(fixed(rows[i].height, 4), words[4]);
        EXPECT_EQ(std::to_string(rows[i].quality), words[5]);
        EXPECT_EQ(std::to_string(rows[i].satellites), words[6]);
        EXPECT_EQ(fixed(rows[i].sdn, 4), words[7]);
        EXPECT_EQ(fixed(rows[i].sde, 4), words[8]);
        EXPECT_EQ(fixed(rows[i].sdu, 4), words[9]);
    }
    // GPS week and seconds give the same times and positions.
    const auto by_week = parse_position_text(week_seconds, "trimble.pos");
    ASSERT_EQ(by_week.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Exact equality holds because both files carry the same digits and both times name the
        // same instant.
        EXPECT_EQ(by_week[i].time, rows[i].time) << i;
        EXPECT_EQ(by_week[i].latitude, rows[i].latitude) << i;
        EXPECT_EQ(by_week[i].height, rows[i].height) << i;
    }
    // Comma-separated, with either time, the same again.
    for (const std::string* text : {&comma_week, &comma_calendar}) {
        const auto by_comma = parse_position_text(*text, "trimble.pos");
        ASSERT_EQ(by_comma.size(), rows.size()) << text->substr(0, 800);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(by_comma[i].time, rows[i].time) << i;
            EXPECT_EQ(by_comma[i].latitude, rows[i].latitude) << i;
            EXPECT_EQ(by_comma[i].sdu, rows[i].sdu) << i;
        }
    }
    // With six decimals the time shows what three round away: the solution's time is the
    // receiver's clock corrected, some hundreds of microseconds off the epoch.
    const auto precise = parse_position_text(six_decimals, "trimble.pos");
    const auto precise_text = data_rows(six_decimals);
    ASSERT_EQ(precise.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string time = iso_time_text(precise[i].time);
        std::replace(time.begin(), time.end(), '-', '/');
        EXPECT_EQ(time, precise_text[i][0] + " " + precise_text[i][1]);
        // Rounding to three decimals moves a time by at most half a millisecond, so a larger
        // difference would mean that the two forms are read differently.
        EXPECT_LT(abs(precise[i].time - rows[i].time), std::chrono::microseconds(500)) << i;
    }
    write_bytes(folder / "read.pos", calendar);
    EXPECT_EQ(read_position_file(folder / "read.pos").size(), rows.size());

    // Every other layout gives the same times and, to the decimals it writes, the same places
    // (DMS to 0.00001", some 0.3 mm; x/y/z and degrees to 0.1 mm): within a millimetre.
    const std::vector<std::string> layouts[] = {{"-e"},
                                                {"-g"},
                                                {"-u"},
                                                {"-e", "-u", "-t"},
                                                {"-g", "-s", ";"},
                                                {"-e", "-s", ",", "-d", "0"}};
    for (const auto& options : layouts) {
        std::string flags;
        for (const std::string& o : options)
            flags += o + " ";
        const auto other = parse_position_text(rnx2rtkp_output(folder, options), "other.pos");
        ASSERT_EQ(other.size(), rows.size()) << flags;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The layout with "-d 0" writes whole seconds, so its times may be off by a fraction
            // of a second and are not compared. Its places and deviations still are.
            if (options.back() != "0") {
                EXPECT_EQ(other[i].time, rows[i].time) << flags << i;
            }
            const ecef_point a = ecef_of(other[i]), b = ecef_of(rows[i]);
            EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 1e-3) << flags << i;
            // x/y/z's covariance rotated gives RTKLIB's own north/east/up deviations.
            EXPECT_NEAR(other[i].sdn, rows[i].sdn, 2e-4 + rows[i].sdn * 1e-4) << flags << i;
            // The fixed part covers rounding to four decimals and the relative part lets large
            // deviations drift in proportion: at 22 m the tolerance is about 0.0024 m, at 1 m
            // 0.0003 m.
            EXPECT_NEAR(other[i].sde, rows[i].sde, 2e-4 + rows[i].sde * 1e-4) << flags << i;
            EXPECT_NEAR(other[i].sdu, rows[i].sdu, 2e-4 + rows[i].sdu * 1e-4) << flags << i;
        }
    }
    // Baselines and NMEA name the flag to leave out.
    const std::pair<const char*, const char*> refused[] = {{"-a", "rnx2rtkp without -a"},
                                                           {"-n", "rnx2rtkp without -n"}};
    for (const auto& [option, words] : refused) {
        write_bytes(folder / "other.pos", rnx2rtkp_output(folder, {option}));
        try {
            read_position_file(folder / "other.pos");
            // Unlike FAIL, this does not return from the test, so the second option is still tried
            // after the first one fails.
            ADD_FAILURE() << option << " read without a failure";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
            // The file's name must be in the message along with the advice, so that a user reading
            // several files knows which one to write again.
            EXPECT_NE(std::string(e.what()).find("other.pos"), std::string::npos) << e.what();
        }
    }
#endif
}

} // namespace
