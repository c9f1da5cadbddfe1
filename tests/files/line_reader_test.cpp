/*
 * Puts byte strings through a temporary file and line_reader, then compares each line's text and
 * whether a break ended it. The first two tests share read_all for this round trip; the last opens
 * a missing path directly and looks for that path in the exception text.
 */
#include "line_reader.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

struct read_line {
    // A copy of the bytes, so the result outlives the reader.
    std::string text;
    bool has_break;
    bool operator==(const read_line&) const = default;
};

std::vector<read_line> read_all(const std::string& bytes) {
    temp_folder folder;
    write_bytes(folder / "f", bytes);
    line_reader reader(folder / "f");
    std::vector<read_line> lines;
    for (text_line line; reader.next(line);)
        lines.push_back({std::string(line.text), line.has_break});
    return lines;
}

} // namespace

TEST(LineReader, EveryLineEndConventionEndsALine) {
    EXPECT_EQ(read_all("a\nb\r\nc\rd"),
              (std::vector<read_line>{{"a", true}, {"b", true}, {"c", true}, {"d", false}}));
    // The first CR ends "a"; the second belongs to the LF, so only one empty line lies between "a"
    // and "b".
    EXPECT_EQ(read_all("a\r\r\nb\r"),
              (std::vector<read_line>{{"a", true}, {"", true}, {"b", true}}));
    EXPECT_EQ(read_all(""), std::vector<read_line>{});
    EXPECT_EQ(read_all("\n\n"), (std::vector<read_line>{{"", true}, {"", true}}));
    // The length is passed because the literal holds a NUL, where the plain constructor would
    // stop.
    EXPECT_EQ(read_all(std::string("\xff\x00z\n", 4)),
              (std::vector<read_line>{{std::string("\xff\x00z", 3), true}}));
}

TEST(LineReader, LinesAcrossBlockBordersAndLongerThanABlock) {
    // A CR LF split across the 1 MiB block border, then a 10 MB line, then lone CRs.
    std::string bytes(1 << 20, 'a');
    // The CR is the last byte of the first 1 MiB and the LF appended next is the first byte after
    // it, which leaves 1048575 letters in lines[0].
    bytes[(1 << 20) - 1] = '\r';
    bytes += "\nshort\r\n";
    bytes += std::string(10'000'000, 'b') + "\r";
    for (int i = 0; i < 100000; ++i)
        bytes += "c\r";
    const auto lines = read_all(bytes);
    ASSERT_EQ(lines.size(), 3u + 100000u);
    EXPECT_EQ(lines[0].text, std::string((1 << 20) - 1, 'a'));
    EXPECT_EQ(lines[1].text, "short");
    EXPECT_EQ(lines[2].text.size(), 10'000'000u);
    EXPECT_EQ(lines.back(), (read_line{"c", true}));
}

TEST(LineReader, MissingFileNamesTheFile) {
    try {
        line_reader reader("/nonexistent/flight.obs");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/flight.obs"), std::string::npos);
    }
}
