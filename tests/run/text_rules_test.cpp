/*
 * Checks the text rules a run relies on with literal inputs, touching no files. They cover reading
 * the offset, deriving file names, laying out header comment lines and sorting lines into classes.
 * The tests share no state and can run in any order. Where a test loops over a table, a failed
 * check prints its input and the loop goes on, so one wrong case does not hide the next.
 */
#include "derived_paths.hpp"
#include "flight_record.hpp"
#include "header_comment.hpp"
#include "offset_text.hpp"
#include "time_marks.hpp"

#include <gtest/gtest.h>

using namespace tessivane;

// The fraction is dropped, not rounded or floored: "-12.9" gives -12, where floor would give -13.
// An exponent counts before the cut, so "2.5e1" is 25, and leading zeros do not mean octal.
TEST(OffsetText, NumbersCutTowardZero) {
    struct {
        const char* text;
        long long ms;
    } cases[] = {{"250", 250}, {"-120", -120}, {"+7", 7},   {" 42 ", 42},
                 {"12.9", 12}, {"-12.9", -12}, {"-0.5", 0}, {"1e3", 1000},
                 {".5", 0},    {"2.5e1", 25},  {"0", 0},    {"007", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(parse_offset_ms(c.text), c.ms) << c.text;
}

// The whole text has to be a number, so a unit, a decimal comma or an unfinished exponent fails.
// "99e99" is well formed but far beyond the range of long long.
TEST(OffsetText, TextThatIsNoNumberFails) {
    for (const char* text : {"", " ", "abc", "12ms", "1,5", "--5", "e3", "0x10", "1e", "99e99"})
        EXPECT_THROW(parse_offset_ms(text), std::runtime_error) << text;
}

TEST(DerivedPaths, OnlyTheFileNameChanges) {
    EXPECT_EQ(replace_in_file_name("/data/x.obs/flight.obs", ".obs", "_backup.obs"),
              "/data/x.obs/flight_backup.obs");
    // Each ".obs" in the name is replaced once; the ".obs" that the replacement itself brings in
    // is not replaced again.
    EXPECT_EQ(replace_in_file_name("a.obs.obs", ".obs", "_1ms_offset.obs"),
              "a_1ms_offset.obs_1ms_offset.obs");
    EXPECT_EQ(replace_in_file_name("/data/x.obs/flight.rnx", ".obs", "_backup.obs"),
              "/data/x.obs/flight.rnx");
    EXPECT_EQ(without_line_breaks("/data/\nflight.obs\r\n"), "/data/flight.obs");
}

// A name containing ".obs" has the addition put before each ".obs". Otherwise it goes before a
// final ".rnx", or before two digits and an "o" in either case, which is why ".2xo" is not taken.
// A name that is only a suffix stays as it is.
TEST(DerivedPaths, FilesBesideAnObservationFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"/d/flight.obs", "/d/flight_backup.obs"},
        {"/d/a.obs.obs", "/d/a_backup.obs_backup.obs"},
        {"/x.obs/ABMF00GLP_R_20181330000_01D_30S_MO.rnx",
         "/x.obs/ABMF00GLP_R_20181330000_01D_30S_MO_backup.rnx"},
        {"/d/site1230.24o", "/d/site1230_backup.24o"},
        {"/d/SITE1230.24O", "/d/SITE1230_backup.24O"},
        {"/d/a.obs.rnx", "/d/a_backup.obs.rnx"}, // a name with ".obs" keeps its rule
        {"/d/flight.dat", "/d/flight.dat"},
        {"/d/flight.rnx.gz", "/d/flight.rnx.gz"},
        {"/d/flight.2xo", "/d/flight.2xo"},
        {"/d/.rnx", "/d/.rnx"},
        {"/d/flight.RNX", "/d/flight.RNX"},
    };
    for (const auto& [path, backup] : cases) {
        EXPECT_EQ(beside_observation_file(path, "_backup"), backup) << path;
        // An unchanged path marks a name that is not taken as an observation file, so both
        // functions must agree on every case.
        EXPECT_EQ(names_observation_file(path), backup != path) << path;
    }
}

// Only a dot inside the file name counts, with text on both sides of it; dots in folder names are
// ignored and the case is kept.
TEST(DerivedPaths, SuffixOfTheFileName) {
    EXPECT_EQ(file_suffix("/a.txt/record.txt"), ".txt");
    EXPECT_EQ(file_suffix("/a.txt/record"), "");
    EXPECT_EQ(file_suffix("/a/.txt"), "");
    EXPECT_EQ(file_suffix("/a/record."), "");
    EXPECT_EQ(file_suffix("/a/record.TXT"), ".TXT");
}

// The text is 57 characters long, so three blanks bring the label to column 60, counted from 0.
// The offset is filled to four characters with the sign included: -5 gives "-005", while -1200
// keeps all five.
TEST(HeaderComment, ManipulationLineHasTheLabelInColumn60) {
    const std::string line = comment_lines(manipulation_comment_text(250, "2024-05-07 12:00:00"));
    EXPECT_EQ(line, "event manipulation: 0250 [ms] offset, 2024-05-07 12:00:00   COMMENT\n");
    EXPECT_EQ(zero_filled_offset(7), "0007");
    EXPECT_EQ(zero_filled_offset(-5), "-005");
    EXPECT_EQ(zero_filled_offset(0), "0000");
    EXPECT_EQ(zero_filled_offset(-1200), "-1200");
}

// 130 characters split into 60, 60 and 10, and the last piece is padded with 50 blanks to keep the
// label in place.
TEST(HeaderComment, LongTextContinuesOnFurtherCommentLines) {
    const std::string text(130, 'x');
    const std::string lines = comment_lines(text);
    EXPECT_EQ(lines, std::string(60, 'x') + "COMMENT\n" + std::string(60, 'x') + "COMMENT\n" +
                         std::string(10, 'x') + std::string(50, ' ') + "COMMENT\n");
}

// Blanks may follow the count of a mark line, but a tab may not. The comment line must match
// exactly, trailing blanks included. In "0 25" the 5 belongs to the count, and a line without ">"
// is kept even when it ends like a mark.
TEST(Classification, MarksAndTheExactCommentAreTakenBlanksAfterTheCountAside) {
    struct {
        std::string_view text;
        line_class expected;
    } cases[] = {
        {"> 2024 05 07 09 05 03.1230000  5  0", line_class::valid_mark},
        {"> 2024 05 07 09 05 03.1230000  5  1", line_class::invalid_mark},
        {invalid_mark_comment, line_class::invalid_mark_comment},
        {" Time mark is not valid                                     COMMENT", line_class::kept},
        {" Time mark is not valid                                    COMMENT              ",
         line_class::kept},
        {"> 2024 05 07 09 05 03.1230000  5  0 ", line_class::valid_mark},
        {"> 2024 05 07 09 05 03.1230000  5  0   ", line_class::valid_mark},
        {"> 2024 05 07 09 05 03.1230000  5  1 ", line_class::invalid_mark},
        {"> 2024 05 07 09 05 03.1230000  5  0\t", line_class::kept},
        {"> 2024 05 07 09 05 03.1230000  5  0 x", line_class::kept},
        {"> 2024 05 07 09 05 03.0000000  0  2    ", line_class::kept},
        {"> 2024 05 07 09 05 03.0000000  0 25", line_class::kept},
        {"G05  21619163.824  5  0", line_class::kept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_line(c.text), c.expected) << c.text;
}
