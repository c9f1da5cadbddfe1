/*
 * Pins down how the times in "> " record lines are read, written, shifted and compared. Reading
 * accepts zero- and blank-padded fields, while writing pads with blanks, so a line that is read
 * and written again can change its look but not its columns. Times compare in steps of 0.1 ms, the
 * first four decimals, and the last three decimals travel apart as a key's tail. The later-epoch
 * tests first make a key from an event line, then hold other lines against it.
 */
#include "epoch_time.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace tessivane;
using namespace std::chrono;

namespace {

date_time at(int y, int mo, int d, int h, int mi, int s, long long us) {
    return make_date_time(y, mo, d, h, mi, s, us);
}

epoch_key key_of(const char* line) {
    return epoch_key_of(line);
}

} // namespace

TEST(EpochTime, BlankAndZeroPaddedFieldsReadAlike) {
    const char* blank = ">  2024  5  7  9  5  3.1230000  5  0";
    const char* zero = "> 2024 05 07 09 05 03.1230000  5  0";
    // The first has a stray blank in front of the year, so it must not read.
    EXPECT_THROW(parse_epoch_time(blank), std::runtime_error);
    EXPECT_EQ(parse_epoch_time("> 2024  5  7  9  5  3.1230000  5  0"),
              at(2024, 5, 7, 9, 5, 3, 123000));
    EXPECT_EQ(parse_epoch_time(zero), at(2024, 5, 7, 9, 5, 3, 123000));
    // Of the seven decimals 1230000, the first four belong to the time's step and the last three,
    // 000, are the tail.
    EXPECT_EQ(key_of(zero).tail, "000");
}

TEST(EpochTime, TextsThatDoNotRead) {
    for (const char* line : {
             "> 2024 05 07 09 05 60.0000000  5  0", // second 60
             "> 2024 13 07 09 05 03.0000000  0  7", // month 13
             "> 2023 02 29 09 05 03.0000000  0  7", // no 29 February
             "> 2024 05 07 24 05 03.0000000  0  7", // hour 24
             "> 2024 05 07 09 05 03,0000000  0  7", // comma
             "> 2024 05 07 09 05 03.",              // short line, no fraction
             ">",                                   // nothing at all
             "> 24 05 07 09 05 03.0000000  0  7",   // two-digit year
         })
        EXPECT_THROW(parse_epoch_time(line), std::runtime_error) << line;
    // Four decimals are enough and nothing need follow them. 2024 is a leap year, so this 29
    // February reads where the one of 2023 does not.
    EXPECT_EQ(parse_epoch_time("> 2024 02 29 23 59 59.9999"), at(2024, 2, 29, 23, 59, 59, 999900));
}

// Offsets are in milliseconds: 3.123 s less 124 ms is 2.999 s, and 15 hours after 09:05 is 00:05
// on the 8th. Even offset 0 turns leading zeros into blanks, one for one, which is why the length
// holds.
TEST(EpochTime, ShiftKeepsLengthAndColumns) {
    const std::string line = "> 2024 05 07 09 05 03.1230000  5  0";
    struct {
        long long offset;
        const char* expected;
    } cases[] = {
        {250, "> 2024  5  7  9  5  3.3730000  5  0"},
        {-500, "> 2024  5  7  9  5  2.6230000  5  0"},
        {-124, "> 2024  5  7  9  5  2.9990000  5  0"},
        {0, "> 2024  5  7  9  5  3.1230000  5  0"},
        {-3123, "> 2024  5  7  9  5  0.0000000  5  0"},
        {3600000 * 15, "> 2024  5  8  0  5  3.1230000  5  0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shift_event_line(line, c.offset), c.expected) << c.offset;
        EXPECT_EQ(shift_event_line(line, c.offset).size(), line.size());
    }
}

TEST(EpochTime, ShiftCarriesIntoTheNextYear) {
    // 59.5 s plus 1 s carries through minute, hour, day, month and year, leaving 0.5 s.
    EXPECT_EQ(shift_event_line("> 2023 12 31 23 59 59.5000000  5  0", 1000),
              "> 2024  1  1  0  0  0.5000000  5  0");
}

TEST(EpochTime, ShiftKeepsTailAndTextAfterTheCount) {
    // A shift by whole milliseconds cannot touch the decimals after the third, so 4567 must come
    // out as it went in.
    EXPECT_EQ(shift_event_line("> 2024 05 07 09 05 03.1234567  5  0  extra", 0),
              "> 2024  5  7  9  5  3.1234567  5  0  extra");
}

TEST(EpochTime, ShiftOutsideTheFourDigitYearsFails) {
    // 59.9 s plus 0.2 s would need the five-digit year 10000; the next line goes back from the
    // first moment of year 1 into year 0.
    EXPECT_THROW(shift_event_line("> 9999 12 31 23 59 59.9000000  5  0", 200), std::runtime_error);
    EXPECT_THROW(shift_event_line("> 0001 01 01 00 00 00.1000000  5  0", -200), std::runtime_error);
}

TEST(EpochTime, FormatCutsTheFifthAndSixthDecimals) {
    // Rounding would give 43.0000 here; cutting keeps the second at 42.
    EXPECT_EQ(format_epoch_time(at(2024, 10, 31, 20, 32, 42, 999999)), "2024 10 31 20 32 42.9999");
    EXPECT_EQ(format_epoch_time(at(2024, 1, 1, 0, 0, 0, 0)), "2024  1  1  0  0  0.0000");
}

TEST(EpochTime, MakeEventLine) {
    const std::string line = make_event_line(at(2024, 5, 7, 9, 5, 3, 123000));
    EXPECT_EQ(line, "> 2024  5  7  9  5  3.1230000  5  0");
    // The columns add up to 35: 21 up to the whole seconds, 8 for the point and decimals, 6 for
    // the two closing fields.
    EXPECT_EQ(line.size(), 35u);
    EXPECT_EQ(make_event_line(at(2024, 5, 7, 9, 5, 3, 123456)),
              "> 2024  5  7  9  5  3.1234560  5  0");
}

TEST(EpochTime, LaterEpochTestByStepAndTail) {
    // An event in step S = 09:05:03.1230 with tail 500.
    const epoch_key key = key_of("> 2024 05 07 09 05 03.1230500  5  0");
    struct {
        const char* line;
        bool later;
    } cases[] = {
        {"> 2024 05 07 09 05 03.1231000  0  7", false},   // S+1, tail 000
        {"> 2024 05 07 09 05 03.1231600  0  7", true},    // S+1, tail 600
        {"> 2024 05 07 09 05 03.1232000  0  7", true},    // S+2, any tail
        {"> 2024 05 07 09 05 03.1230900  0  7", false},   // S, tail 900
        {"> 2024 05 07 09 05 03.0000000  0  7", false},   // earlier
        {"> 2024 05 07 09 06 00.0000000  5  0", false},   // another event
        {"> 2024 05 07 09 06 00.0000000  5  0  ", false}, // another, padded with blanks
        {"> 2024 05 07 09 06 00.0000000  0  7  ", true},  // a padded epoch
        {"  2024 05 07 09 06 00.0000000  0  7", false},   // no record prefix
        {"> 1999 05 07 09 06 00.0000000  0  7", false},   // not "> 2"
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_later_epoch(c.line, key), c.later) << c.line;
}

TEST(EpochTime, HalfStepBeforeASecondGoesBeyondThatSecond) {
    // The step after 02.9999 is 03.0000, so S+1 with tail 000 falls on the full second, just 50
    // microseconds on, and is not yet later.
    const epoch_key key = key_of("> 2024 05 07 09 05 02.9999500  5  0");
    EXPECT_FALSE(is_later_epoch("> 2024 05 07 09 05 03.0000000  0  7", key));
    EXPECT_TRUE(is_later_epoch("> 2024 05 07 09 05 03.2000000  0  7", key));
}

TEST(EpochTime, EventLinesAreNeverReadByTheLaterEpochTest) {
    const epoch_key key = key_of("> 2024 05 07 09 05 03.0000000  5  0");
    // A line ending in "5  0" is answered before its time is read, so the garbage does no harm;
    // the same text with an epoch's ending is read and throws.
    EXPECT_FALSE(is_later_epoch("> 2garbage that does not read 5  0", key));
    EXPECT_THROW(is_later_epoch("> 2garbage that does not read 0  7", key), std::runtime_error);
}

TEST(EpochTime, UsualTextsReadAsTheGeneralRuleReadsThem) {
    // Zero- and blank-padded texts take a quick way; a tab for a blank takes the general one.
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int i = 0; i < 2000; ++i) {
        char text[64];
        // Each range but the year's and the decimals' reaches past what is valid, such as month 0
        // and 13 or hour 24, so refused texts are tried as well.
        std::snprintf(text, sizeof text, "> %04d %02d %02d %02d %02d %02d.%04d0000  0  7",
                      pick(1, 9999), pick(0, 13), pick(0, 32), pick(0, 24), pick(0, 60),
                      pick(0, 60), pick(0, 9999));
        std::string usual = text;
        // Columns 7, 10, 13, 16 and 19 hold the first digits of month, day, hour, minute and
        // second; a zero there becomes a blank.
        if (pick(0, 1) == 1)
            for (std::size_t at = 7; at <= 19; at += 3)
                if (usual[at] == '0') usual[at] = ' ';
        std::string general = usual;
        // Column 6 is the gap between year and month, so the tab changes no digit.
        general[6] = '\t';
        SCOPED_TRACE(usual);
        try {
            const date_time t = parse_epoch_time(general);
            EXPECT_EQ(parse_epoch_time(usual), t);
        } catch (const std::runtime_error&) {
            EXPECT_THROW(parse_epoch_time(usual), std::runtime_error);
        }
    }
}
