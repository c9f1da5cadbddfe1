#include "derived_paths.hpp"
#include "flight_record.hpp"
#include "header_comment.hpp"
#include "offset_text.hpp"
#include "time_marks.hpp"

#include <gtest/gtest.h>

using namespace tessivane;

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

TEST(OffsetText, TextThatIsNoNumberFails) {
    for (const char* text : {"", " ", "abc", "12ms", "1,5", "--5", "e3", "0x10", "1e", "99e99"})
        EXPECT_THROW(parse_offset_ms(text), std::runtime_error) << text;
}

TEST(DerivedPaths, OnlyTheFileNameChanges) {
    EXPECT_EQ(replace_in_file_name("/data/x.obs/flight.obs", ".obs", "_backup.obs"),
              "/data/x.obs/flight_backup.obs");
    EXPECT_EQ(replace_in_file_name("a.obs.obs", ".obs", "_1ms_offset.obs"),
              "a_1ms_offset.obs_1ms_offset.obs");
    EXPECT_EQ(replace_in_file_name("/data/x.obs/flight.rnx", ".obs", "_backup.obs"),
              "/data/x.obs/flight.rnx");
    EXPECT_EQ(without_line_breaks("/data/\nflight.obs\r\n"), "/data/flight.obs");
}

TEST(DerivedPaths, SuffixOfTheFileName) {
    EXPECT_EQ(file_suffix("/a.txt/record.txt"), ".txt");
    EXPECT_EQ(file_suffix("/a.txt/record"), "");
    EXPECT_EQ(file_suffix("/a/.txt"), "");
    EXPECT_EQ(file_suffix("/a/record."), "");
    EXPECT_EQ(file_suffix("/a/record.TXT"), ".TXT");
}

TEST(HeaderComment, ManipulationLineHasTheLabelInColumn60) {
    const std::string line = comment_lines(manipulation_comment_text(250, "2024-05-07 12:00:00"));
    EXPECT_EQ(line, "event manipulation: 0250 [ms] offset, 2024-05-07 12:00:00   COMMENT\n");
    EXPECT_EQ(zero_filled_offset(7), "0007");
    EXPECT_EQ(zero_filled_offset(-5), "-005");
    EXPECT_EQ(zero_filled_offset(0), "0000");
    EXPECT_EQ(zero_filled_offset(-1200), "-1200");
}

TEST(HeaderComment, LongTextContinuesOnFurtherCommentLines) {
    const std::string text(130, 'x');
    const std::string lines = comment_lines(text);
    EXPECT_EQ(lines, std::string(60, 'x') + "COMMENT\n" + std::string(60, 'x') + "COMMENT\n" +
                         std::string(10, 'x') + std::string(50, ' ') + "COMMENT\n");
}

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
