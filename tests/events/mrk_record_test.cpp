// Reading a DJI RTK drone's Timestamp.MRK, and the observation file's time system.

#include "epoch_time.hpp"
#include "mrk_record.hpp"
#include "test_support.hpp"
#include "time_system.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace tessivane;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

// The event line of a GPS week and seconds into it, which shows the whole time text.
std::string event_at(std::int64_t week, std::int64_t us) {
    // Week and offset both go through gps_week_time, and the text holds the year down to the
    // seventh decimal of the second, so one string comparison checks the whole conversion.
    return make_event_line(gps_week_time(week, microseconds{us}));
}

} // namespace

// Covers the conversion at its edges: week 0, the two 1024-week rollovers, the last microsecond of
// a week beside the first of the next, and the last time the format can hold. For the 2404 row,
// 282401 s is three days (259200 s) plus 23201 s, or 6 h 26 min 41 s, so a week that starts on
// Sunday 1 February gives 4 February 06:26:41. Weeks are full counts, so 2404 must not be reduced
// modulo 1024.
TEST(GpsWeekTime, KnownWeeksAndTheWeekRollover) {
    struct {
        std::int64_t week, us;
        std::string line;
    } cases[] = {
        {0, 0, "> 1980  1  6  0  0  0.0000000  5  0"},
        {1024, 0, "> 1999  8 22  0  0  0.0000000  5  0"}, // first week rollover
        {2048, 0, "> 2019  4  7  0  0  0.0000000  5  0"}, // second week rollover
        {2404, 282401'669089, "> 2026  2  4  6 26 41.6690890  5  0"},
        {2318, 604799'999999, "> 2024  6 15 23 59 59.9999990  5  0"},
        {2319, 0, "> 2024  6 16  0  0  0.0000000  5  0"},
        {2319, 1, "> 2024  6 16  0  0  0.0000010  5  0"},
        {418462, 518399'999999, "> 9999 12 31 23 59 59.9999990  5  0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(event_at(c.week, c.us), c.line) << c.week << " " << c.us;
    // 518400 s is exactly six days, one microsecond past the last row of the table, and would need
    // a five-digit year. A billion weeks is about 6e20 microseconds, more than a 64-bit integer
    // holds, so the range has to be refused rather than found out from a wrapped product.
    EXPECT_THROW(gps_week_time(418462, microseconds{518400'000000}), std::runtime_error);
    EXPECT_THROW(gps_week_time(1'000'000'000, microseconds{0}), std::runtime_error);
}

// What counts is the end of the whole path, dot included and letter case ignored. A folder called
// logs.mrk does not turn record.csv into an MRK file, and neither "mrk" nor "Timestamp_MRK" has
// the dot.
TEST(MrkPath, EndsInMrkInAnyCase) {
    for (const char* path :
         {"a/b/Timestamp.MRK", "flight_Timestamp.mrk", "x.Mrk", "logs.csv/photos.txt.mRk"})
        EXPECT_TRUE(is_mrk_path(path)) << path;
    for (const char* path :
         {"Timestamp.MRK.csv", "logs.mrk/record.csv", "Timestamp.MRKX", "mrk", "Timestamp_MRK"})
        EXPECT_FALSE(is_mrk_path(path)) << path;
}

TEST(MrkReader, ReadsEveryPhotoLineAsWrittenByTheDrone) {
    temp_folder folder;
    // CR LF lines as the drones write them, blanks and tabs around and between the fields, lines
    // of only blanks and tabs, photo numbers and times that go backwards, a lone CR at the end.
    write_bytes(folder / "t.MRK",
                "1\t282401.669089\t[2404]\t   101,N\t   107,E\t   129,V\t22.77995359,Lat\t"
                "114.10089118,Lon\t139.231,Ellh\t0.002967, 0.003104, 0.007622\t50,Q\r\n"
                " \t\r\n"
                "  \t007 \t 282402.5   [2404]\r\n"
                "\r\n"
                "3\t\t282400\t[2404]\t\t\r\n"
                "2 604799.000001 [2403] and anything after\r");
    int pumps = 0;
    const std::vector<mrk_event> events = read_mrk_file(folder / "t.MRK", [&] { ++pumps; });
    // An ASSERT rather than an EXPECT, because the loop below indexes the four expected rows by
    // events.size() and a longer result would read past them.
    ASSERT_EQ(events.size(), 4u);
    // The callback count matches the four photo lines, not the six lines of the file: the two
    // blank ones do not add to it.
    EXPECT_EQ(pumps, 4);
    const struct {
        std::string photo;
        std::size_t line;
        std::string event_line;
    } expected[] = {
        {"1", 1, "> 2026  2  4  6 26 41.6690890  5  0"},
        {"007", 3, "> 2026  2  4  6 26 42.5000000  5  0"},
        {"3", 5, "> 2026  2  4  6 26 40.0000000  5  0"},
        {"2", 6, "> 2026  1 31 23 59 59.0000010  5  0"},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].photo, expected[i].photo);
        EXPECT_EQ(events[i].line, expected[i].line);
        EXPECT_EQ(make_event_line(events[i].time), expected[i].event_line);
    }
}

// No photos is a valid result for the reader; it is the run that later fails with "no events to
// place". A file that cannot be opened throws here instead of looking like an empty one.
TEST(MrkReader, FileWithoutPhotoLinesGivesNoEvents) {
    temp_folder folder;
    for (const char* bytes : {"", "\r\n", " \t \n\t\n"}) {
        write_bytes(folder / "t.MRK", bytes);
        EXPECT_TRUE(read_mrk_file(folder / "t.MRK", nullptr).empty());
    }
    EXPECT_THROW(read_mrk_file(folder / "missing.MRK", nullptr), std::runtime_error);
}

// Seconds need digits before the point, one to six after it if there is a point, and a value below
// 604800, the first second of the next week. A seventh decimal is refused instead of rounded.
// Numbers too long for 64 bits still get the range message, not the unreadable one. Text may
// follow the week only after a blank or tab, so "[2404]," fails. The comma-separated row has no
// blanks at all, so it is a single field and counts as incomplete.
TEST(MrkReader, BadLinesFailNamingFileAndLine) {
    struct {
        std::string line, reason;
    } cases[] = {
        {"2\t282401.6690891\t[2404]", "seconds of the week do not read: '282401.6690891'"},
        {"2\t282401.\t[2404]", "seconds of the week do not read: '282401.'"},
        {"2\t.5\t[2404]", "seconds of the week do not read: '.5'"},
        {"2\t-5\t[2404]", "seconds of the week do not read: '-5'"},
        {"2\t282401,669\t[2404]", "seconds of the week do not read: '282401,669'"},
        {"2\t604800\t[2404]", "seconds of the week are 604800 or more: '604800'"},
        {"2\t604800.000000\t[2404]", "seconds of the week are 604800 or more: '604800.000000'"},
        {"2\t99999999999999999999999\t[2404]",
         "seconds of the week are 604800 or more: '99999999999999999999999'"},
        {"2\t282401.669089\t2404", "week is not a number in brackets: '2404'"},
        {"2\t282401.669089\t[2404", "week is not a number in brackets: '[2404'"},
        {"2\t282401.669089\t[]", "week is not a number in brackets: '[]'"},
        {"2\t282401.669089\t[24a4]", "week is not a number in brackets: '[24a4]'"},
        {"2\t282401.669089\t[2404],", "week is not a number in brackets: '[2404],'"},
        {"2a\t282401.669089\t[2404]", "photo number is not a whole number: '2a'"},
        {"-2\t282401.669089\t[2404]", "photo number is not a whole number: '-2'"},
        {"2\t518400\t[418462]", "time is past the year 9999"},
        {"2\t0\t[99999999999999999999999]", "time is past the year 9999"},
        {"2\t282401.669089",
         "a line needs the photo number, the seconds of the week and the week in brackets"},
        {"2,282401.669089,[2404]",
         "a line needs the photo number, the seconds of the week and the week in brackets"},
    };
    temp_folder folder;
    const std::string path = folder / "t.MRK";
    for (const auto& c : cases) {
        // The bad line sits between two good ones, so the message has to give its real position,
        // and the good first line must not come back as a partial result.
        write_bytes(path, "1\t282401.669089\t[2404]\r\n" + c.line + "\r\n3\t1\t[2404]\r\n");
        try {
            read_mrk_file(path, nullptr);
            // Reached only when the reader returned normally. ADD_FAILURE records the failure and
            // lets the loop go on to the next row.
            ADD_FAILURE() << "no failure for " << c.line;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), path + ", line 2: " + c.reason);
        }
    }
}

// The header is built to hold decoys. A comment before the line under test mentions GLO and the
// time of first obs, and a complete TIME OF FIRST OBS line with GLO follows END OF HEADER; neither
// may be picked up. In the rows the label must start at offset 60, so the GAL row, two columns
// early, is passed over and the result falls back to GPS. Line ends and missing trailing blanks
// make no difference.
TEST(TimeSystem, ReadFromTheTimeOfFirstObsLine) {
    const std::string before = "     3.04           OBSERVATION DATA    M (MIXED)           "
                               "RINEX VERSION / TYPE\n"
                               "time of first obs in GLO, said a comment                    "
                               "COMMENT             \n";
    const std::string after = "                                                            "
                              "END OF HEADER       \n"
                              "  2024     6    12    10    20    0.0000000     GLO         "
                              "TIME OF FIRST OBS   \n";
    struct {
        std::string first_obs_line, system;
    } cases[] = {
        {"  2024     6    12    10    20    0.0000000     GPS         TIME OF FIRST OBS   \n",
         "GPS"},
        {"  2024     6    12    10    20    0.0000000     GLO         TIME OF FIRST OBS   \r\n",
         "GLO"},
        {"  2024     6    12    10    20    0.0000000     BDT         TIME OF FIRST OBS\n", "BDT"},
        {"  2024     6    12    10    20    0.0000000                 TIME OF FIRST OBS   \n",
         "GPS"},
        {"", "GPS"},
        // Label in the wrong column: not that line.
        {"  2024     6    12    10    20    0.0000000     GAL       TIME OF FIRST OBS   \n", "GPS"},
    };
    temp_folder folder;
    for (const auto& c : cases) {
        write_bytes(folder / "o.obs", before + c.first_obs_line + after);
        EXPECT_EQ(observation_time_system(folder / "o.obs"), c.system) << c.first_obs_line;
    }
    // Without an end-of-header line the header ends at the first epoch.
    write_bytes(folder / "o.obs", before + "> 2024 06 12 10 20  0.0000000  0  1\n" +
                                      after.substr(after.find('\n') + 1));
    // The substr call drops the END OF HEADER line from the text, which leaves the GLO line behind
    // the epoch line. The answer GPS shows that the search stopped at the epoch.
    EXPECT_EQ(observation_time_system(folder / "o.obs"), "GPS");
}

TEST(MrkRecord, ABlankTimeSystemIsTheSatelliteSystemsOwn) {
    // A blank field in TIME OF FIRST OBS means the time of the file's satellite system, as the
    // RINEX header rules say; only GPS and mixed files are in GPS time then.
    const struct {
        char satellite_system;
        const char* system;
    } cases[] = {{'G', "GPS"}, {'M', "GPS"}, {'R', "GLO"}, {'E', "GAL"},
                 {'C', "BDT"}, {'J', "QZS"}, {'I', "IRN"}, {' ', "GPS"}};
    temp_folder folder;
    for (const auto& c : cases) {
        std::string version = "     3.04           OBSERVATION DATA    M                   "
                              "RINEX VERSION / TYPE\n";
        // Offset 40 of the version line holds the satellite system letter. A blank letter, the
        // last row of the table, counts as GPS.
        version[40] = c.satellite_system;
        write_bytes(folder / "o.obs", version + "  2024     6    12    10    20    0.0000000"
                                                "                 TIME OF FIRST OBS   \n"
                                                "                                                  "
                                                "          END OF HEADER       \n");
        EXPECT_EQ(observation_time_system(folder / "o.obs"), c.system) << c.satellite_system;
        // A field that is filled in holds whatever the satellites.
        write_bytes(folder / "o.obs", version +
                                          "  2024     6    12    10    20    0.0000000     GPS"
                                          "         TIME OF FIRST OBS   \n");
        // This header has neither an end line nor an epoch, and the filled-in GPS still wins over
        // the letter, R or C included.
        EXPECT_EQ(observation_time_system(folder / "o.obs"), "GPS") << c.satellite_system;
    }
}

// The offset is all or nothing: three numbers tagged N, E and V in that order, directly after the
// week, or no offset. Signs and decimals are read, exponents are not, and later fields such as Lat
// are ignored. A line without an offset is still a usable photo, as 007 in the reader test shows.
TEST(MrkOffset, FieldsFourToSixInMillimetres) {
    struct {
        const char* line;
        std::optional<mrk_camera_offset> offset;
    } cases[] = {
        {"1\t296400.712345\t[2318]\t    131,N\t   92,E\t   126,V\t47.37703250,Lat",
         {{131, 92, 126}}},
        {"2 296401.9 [2318] -22,N 11,E 163,V", {{-22, 11, 163}}},
        {"3 296403.1 [2318] +4.5,N -0.25,E 187,V", {{4.5, -0.25, 187}}},
        {"4 296403.1 [2318]", std::nullopt},
        {"5 296403.1 [2318] 12,N 45,E", std::nullopt},
        {"6 296403.1 [2318] 12,E 45,N 187,V", std::nullopt}, // axes out of order
        {"7 296403.1 [2318] 12,N 45,E 187,D", std::nullopt},
        {"8 296403.1 [2318] 12;N 45,E 187,V", std::nullopt},
        {"9 296403.1 [2318] ,N 45,E 187,V", std::nullopt},
        {"10 296403.1 [2318] 1.2.3,N 45,E 187,V", std::nullopt},
        {"11 296403.1 [2318] 1e3,N 45,E 187,V", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<mrk_camera_offset> got = mrk_offset_of(c.line);
        // Stops the test on a mismatch, since the comparisons below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.offset.has_value()) << c.line;
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->north_mm, c.offset->north_mm) << c.line;
        EXPECT_DOUBLE_EQ(got->east_mm, c.offset->east_mm) << c.line;
        EXPECT_DOUBLE_EQ(got->down_mm, c.offset->down_mm) << c.line;
    }
}

TEST(MrkOffset, EachEventOfTheExampleHasItsOffset) {
    const std::vector<mrk_event> events = read_mrk_file(
        std::string(TESSIVANE_SOURCE_DIR) + "/examples/rtk_0612_Timestamp.MRK", nullptr);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(events.empty());
    for (const mrk_event& e : events) {
        ASSERT_TRUE(e.offset) << e.line;
        EXPECT_GT(e.offset->down_mm, 0) << e.line; // the camera hangs below the antenna
    }
}
