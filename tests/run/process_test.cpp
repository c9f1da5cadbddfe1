/*
 * Runs process() end to end on small RINEX texts written to temporary folders, then checks the
 * files left behind, the pane text, the warnings and the exceptions. Small builders make header,
 * epoch and time mark lines, from which the tests compose both their input and the output they
 * expect. The fixture writes the input, points its view at it and turns a thrown
 * std::runtime_error into text; tests that need a new folder or view for each case call process()
 * directly. Whole output lines are compared through native_text, because output takes the
 * platform's line ends, while input and backup are compared byte for byte.
 */
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// Puts the label in columns 61 to 80, padding with blanks on both sides. resize() also cuts, so
// text over 60 or a label over 20 characters would be shortened silently. "END OF HEADER" gives 60
// blanks, 13 letters, 7 blanks and the break.
std::string header_line(const std::string& text, const std::string& label) {
    std::string line = text;
    line.resize(60, ' ');
    line += label;
    line.resize(80, ' ');
    return line + "\n";
}

// Kept apart from header_end because the manipulation comment is expected between the two, as the
// fourth line of the output. These constants build on each other, so their order in the file is
// also their order of initialisation and must stay.
const std::string header_top =
    header_line("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE") +
    header_line("test                test                20240507 120000 UTC",
                "PGM / RUN BY / DATE") +
    header_line("G    1 C1C", "SYS / # / OBS TYPES");
const std::string header_end = header_line("", "END OF HEADER");
const std::string header = header_top + header_end;
const std::string data = "G05  21619163.824\n";
// Follows a mark with flag 1 in the inputs and is expected to vanish together with it. The
// trailing blanks count: a line one blank shorter is treated as ordinary text by a later test.
const std::string invalid_comment =
    " Time mark is not valid                                     COMMENT             \n";
// The offset is filled with zeros to four characters, so 250 reads 0250. The date and time match
// exactly only because test_context() supplies that fixed moment.
const std::string manipulation_250 =
    "event manipulation: 0250 [ms] offset, 2024-05-07 12:00:00   COMMENT\n";

// Yields two lines, the epoch line and one data line, which matters when counting the line numbers
// expected in error messages. The seconds text is inserted as it stands, so the caller supplies
// the leading zero.
std::string epoch(const char* seconds) {
    return std::string("> 2024 05 07 09 05 ") + seconds + "  0  1\n" + data;
}
// A flag of '0' makes a valid mark that is moved and written again; '1' makes an invalid one that
// is only counted and dropped.
std::string mark(const char* seconds, char flag_count = '0') {
    return std::string("> 2024 05 07 09 05 ") + seconds + "  5  " + flag_count + "\n";
}
// The form in which process() writes a mark back: date and time fields are padded with blanks
// instead of zeros, even for an offset of 0. The caller passes the seconds with their leading
// blank, as in " 3.3730000".
std::string shifted_mark(const char* seconds) {
    return std::string("> 2024  5  7  9  5 ") + seconds + "  5  0\n";
}

// The example every rewrite starts from: one valid and one invalid time mark.
const std::string worked_example = header + epoch("03.0000000") + mark("03.1230000") +
                                   epoch("03.2000000") + mark("03.3000000", '1') + invalid_comment +
                                   epoch("03.4000000");

// A file with a time mark at every half second and an epoch 0.4 s after each.
std::string one_mark_a_second(int marks) {
    // The opening epoch and the one after each mark mean that, with offset 0, no event lacks a
    // later epoch, so the number of events placed equals marks. The counter becomes the seconds
    // field, so marks should stay at 60 or below.
    std::string bytes = header + epoch("00.0000000");
    for (int i = 0; i < marks; ++i) {
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%02d.5000000", i);
        bytes += mark(seconds);
        std::snprintf(seconds, sizeof seconds, "%02d.9000000", i);
        bytes += epoch(seconds);
    }
    return bytes;
}

// A non-empty failure means process() threw; outcome then holds just its initial value and says
// nothing about the run.
struct run_result {
    run_outcome outcome{};
    std::string failure;
};

class ProcessTest : public ::testing::Test {
  protected:
    // Must be declared before input, whose initialiser uses it. GoogleTest builds a new fixture
    // for each test, so folders are not shared between tests, but several runs inside one test do
    // share folder and view.
    temp_folder folder;
    recording_view view;
    std::string input = folder / "flight.obs";

    // Overwrites the input each time, so a test may call it repeatedly with different bytes.
    // Output from an earlier run stays in the folder unless the new run replaces it.
    run_result run(const std::string& bytes, const std::string& offset) {
        write_bytes(input, bytes);
        view.observation = input;
        view.offset = offset;
        return run_view_only();
    }
    // For tests that set up the path themselves, for example one that must not exist. Only
    // std::runtime_error becomes a result; another exception type escapes and fails the test.
    run_result run_view_only() {
        run_result result;
        try {
            result.outcome = process(view, test_context());
        } catch (const std::runtime_error& e) {
            result.failure = e.what();
        }
        return result;
    }
};

} // namespace

TEST_F(ProcessTest, WorkedExampleWithOffset250) {
    const run_result result = run(worked_example, "250");
    ASSERT_EQ(result.failure, "");
    EXPECT_EQ(result.outcome, run_outcome::finished);
    EXPECT_EQ(view.pane, "processing started\n loading RINEX file, please be patient\n"
                         "time marks, valid: 1, invalid: 1\ntime offset [ms]: 250\n"
                         "moving events: 100%\nwriting output file\nprocessing finished\n");
    // The valid mark at 3.123 s plus 0.250 s gives 3.373 s, so it moves from before the 3.2 epoch
    // to between 3.2 and 3.4. The invalid mark and its comment line are gone.
    const std::string expected = header_top + manipulation_250 + header_end + epoch("03.0000000") +
                                 epoch("03.2000000") + shifted_mark(" 3.3730000") +
                                 epoch("03.4000000");
    EXPECT_EQ(read_bytes(folder / "flight_250ms_offset.obs"), native_text(expected));
    EXPECT_EQ(read_bytes(folder / "flight_backup.obs"), worked_example);
    EXPECT_EQ(read_bytes(input), worked_example);
    // The exact list also proves that no temporary file remains. Names are expected in byte order,
    // where '.' sorts before '_'.
    EXPECT_EQ(
        files_in(folder.path()),
        (std::vector<std::string>{"flight.obs", "flight_250ms_offset.obs", "flight_backup.obs"}));
}

TEST_F(ProcessTest, BlanksAfterTheCountDoNotHideAMark) {
    // Some converters pad epoch lines with blanks; the shifted mark keeps them.
    const std::string padded = header + epoch("03.0000000") +
                               "> 2024 05 07 09 05 03.1230000  5  0 \n" + epoch("03.2000000") +
                               "> 2024 05 07 09 05 03.3000000  5  1   \n" + invalid_comment +
                               epoch("03.4000000");
    ASSERT_EQ(run(padded, "250").failure, "");
    EXPECT_NE(view.pane.find("time marks, valid: 1, invalid: 1\n"), std::string::npos);
    // The one blank after the first mark's count survives the rewrite, while the invalid mark with
    // three blanks is still recognised and removed along with its comment.
    const std::string expected = header_top + manipulation_250 + header_end + epoch("03.0000000") +
                                 epoch("03.2000000") + "> 2024  5  7  9  5  3.3730000  5  0 \n" +
                                 epoch("03.4000000");
    EXPECT_EQ(read_bytes(folder / "flight_250ms_offset.obs"), native_text(expected));
}

TEST_F(ProcessTest, RinexNamesGetTheirPiecesInFrontOfTheEnding) {
    for (const std::string name : {"ABMF00GLP_R_20181330000_01D_30S_MO.rnx", "site1230.24o"}) {
        temp_folder here;
        write_bytes(here / name, worked_example);
        recording_view v;
        v.observation = here / name;
        v.offset = "250";
        ASSERT_EQ(process(v, test_context()), run_outcome::finished) << name;
        // Both endings, ".rnx" and ".24o", are four characters long, which is what the fixed 4
        // relies on.
        const std::string stem = name.substr(0, name.size() - 4),
                          ending = name.substr(name.size() - 4);
        EXPECT_EQ(files_in(here.path()),
                  (std::vector<std::string>{name, stem + "_250ms_offset" + ending,
                                            stem + "_backup" + ending}));
        EXPECT_EQ(read_bytes(here / (stem + "_backup" + ending)), worked_example);
    }
}

TEST_F(ProcessTest, ZeroAndNegativeOffsets) {
    ASSERT_EQ(run(worked_example, "0").failure, "");
    const std::string zero = read_bytes(folder / "flight_0ms_offset.obs");
    // An offset of 0 still writes an output file with the comment and the marks in their rewritten
    // form; just the offset line in the pane is left out. That pane check has to come before the
    // second run, which uses the same view.
    EXPECT_NE(zero.find("event manipulation: 0000 [ms] offset"), std::string::npos);
    EXPECT_NE(zero.find(native_text(shifted_mark(" 3.1230000"))), std::string::npos);
    EXPECT_EQ(view.pane.find("time offset"), std::string::npos);

    ASSERT_EQ(run(worked_example, "-5").failure, "");
    const std::string negative = read_bytes(folder / "flight_-5ms_offset.obs");
    // The sign takes one of the four places, so -5 becomes -005 in the comment, while the file
    // name and the pane show plain -5.
    EXPECT_NE(negative.find("event manipulation: -005 [ms] offset, 2024-05-07 12:00:00   COMMENT"),
              std::string::npos);
    EXPECT_NE(view.pane.find("time offset [ms]: -5\n"), std::string::npos);
}

TEST_F(ProcessTest, EventsBeyondTheLastEpochAreLeftOutAndCounted) {
    // The marks at 3.1 and 3.15 share the next epoch, 3.2, and keep their order in front of it.
    // Those at 3.3 and 3.4 have no epoch after them, so they are dropped and reported as 2, yet
    // progress still reaches 100%.
    const std::string bytes = header + epoch("03.0000000") + mark("03.1000000") +
                              mark("03.1500000") + epoch("03.2000000") + mark("03.3000000") +
                              mark("03.4000000");
    ASSERT_EQ(run(bytes, "0").failure, "");
    const std::string out = read_bytes(folder / "flight_0ms_offset.obs");
    EXPECT_EQ(out,
              native_text(header_top +
                          "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   COMMENT\n" +
                          header_end + epoch("03.0000000") + shifted_mark(" 3.1000000") +
                          shifted_mark(" 3.1500000") + epoch("03.2000000")));
    EXPECT_NE(view.pane.find("moving events: 100%\nevents left out, no later epoch: 2\n"
                             "writing output file\n"),
              std::string::npos);
}

TEST_F(ProcessTest, OneForwardCursorForEventsOutOfOrder) {
    // The second event is earlier than the first; it goes in front of the first later epoch at or
    // after the cursor (behind the first event), not back to where its time belongs.
    const std::string bytes = header + epoch("03.0000000") + epoch("03.2000000") +
                              epoch("03.4000000") + mark("03.3000000") + mark("03.1000000") +
                              epoch("03.6000000");
    ASSERT_EQ(run(bytes, "0").failure, "");
    const std::string out = read_bytes(folder / "flight_0ms_offset.obs");
    const std::string body = out.substr(out.find("END OF HEADER"));
    // The event at 3.3 moves the cursor to the 3.4 epoch. The event at 3.1 starts from there,
    // finds 3.4 already later and lands in front of it too, although by time it belongs between
    // 3.0 and 3.2.
    EXPECT_NE(body.find(native_text(epoch("03.2000000") + shifted_mark(" 3.3000000") +
                                    shifted_mark(" 3.1000000") + epoch("03.4000000"))),
              std::string::npos);
}

TEST_F(ProcessTest, WarningsClearThePaneAndWriteNoOutput) {
    // Invalid marks only: the backup stays, no output.
    const std::string invalid_only = header + epoch("03.0000000") + mark("03.1000000", '1') +
                                     invalid_comment + epoch("03.2000000");
    EXPECT_EQ(run(invalid_only, "250").outcome, run_outcome::stopped_by_warning);
    EXPECT_EQ(view.warnings, std::vector<std::string>{"no valid events found in observation file"});
    EXPECT_EQ(view.pane, "");
    // The backup is made before the run finds out that there is nothing to move, so it is present
    // even though the run stopped.
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.obs", "flight_backup.obs"}));

    // An empty path, the prompt text and a bare line break all count as no file chosen, which
    // gives a warning and not an exception.
    for (const std::string path : {"", "please select RINEX file", "\n"}) {
        temp_folder empty;
        recording_view untouched;
        untouched.observation = path;
        EXPECT_EQ(process(untouched, test_context()), run_outcome::stopped_by_warning);
        EXPECT_EQ(untouched.warnings, std::vector<std::string>{"please select observation file"});
        EXPECT_EQ(untouched.pane, "");
    }
}

TEST_F(ProcessTest, FailuresNameTheFileAndLeaveNothingBehind) {
    // The expected line numbers follow from the builders: four header lines and a two-line epoch
    // put the next line at 7, and one more mark pushes the broken epoch to 8. The huge offset is a
    // readable number, but in milliseconds it spans over 31,000 years, so the shifted date is
    // refused.
    struct {
        std::string bytes, offset, path_name, expected_in_message;
    } cases[] = {
        {worked_example, "", "flight.obs", "offset '' is not a number"},
        {worked_example, "abc", "flight.obs", "offset 'abc' is not a number"},
        {worked_example, "0", "flight.dat", "holds no \".obs\" and does not end in \".rnx\""},
        {header + epoch("03.0000000") + "> 2024 05 07 09 05 0x.1230000  5  0\n" +
             epoch("03.2000000"),
         "0", "flight.obs", "flight.obs, line 7: time text does not read"},
        {header + epoch("03.0000000") + mark("03.1230000") + "> 2024 05 07 09 05 0y.2  0  1\n", "0",
         "flight.obs", "flight.obs, line 8: time text does not read"},
        {header + epoch("03.0000000") + mark("03.1230000"), "999999999999999", "flight.obs",
         "outside the years"},
    };
    for (const auto& c : cases) {
        temp_folder here;
        write_bytes(here / c.path_name, c.bytes);
        recording_view v;
        v.observation = here / c.path_name;
        v.offset = c.offset;
        try {
            process(v, test_context());
            // Reached only when process() returns normally, which is an error for each of these
            // cases.
            ADD_FAILURE() << c.expected_in_message;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected_in_message), std::string::npos)
                << e.what();
            // A failure is reported twice with the same text: in the pane, on a line of its own,
            // and in the exception that reaches the caller.
            EXPECT_NE(v.pane.find("\nrun failed: " + std::string(e.what()) + "\n"),
                      std::string::npos)
                << v.pane;
        }
        EXPECT_EQ(read_bytes(here / c.path_name), c.bytes);
        // The backup is allowed but not required, since some cases fail before it is made. An
        // output or temporary file would fail the check.
        for (const std::string& name : files_in(here.path()))
            EXPECT_TRUE(name == c.path_name || name == "flight_backup.obs") << name;
    }
}

TEST_F(ProcessTest, MissingFolderAndUnwritableInputs) {
    // The folder's name has an accepted ending, so the failure comes from reading it and not from
    // the check on the name.
    std::filesystem::create_directory(folder / "dir.obs");
    for (const std::string& path : {folder / "missing.obs", folder / "dir.obs"}) {
        view.observation = path;
        const run_result result = run_view_only();
        EXPECT_NE(result.failure.find(path), std::string::npos) << result.failure;
    }
    // A folder the run may not write to: the backup fails and the input stays. Windows has no
    // such permission bits, and root writes anywhere.
#ifndef _WIN32
    if (::geteuid() != 0) {
        // The input has to be written before the permissions change. Read and execute rights still
        // let the run open it, but no new file can be created beside it.
        write_bytes(input, worked_example);
        std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
        view.observation = input;
        EXPECT_NE(run_view_only().failure.find("flight_backup.obs"), std::string::npos);
    }
#endif
}

TEST_F(ProcessTest, AFailedWriteKeepsTheOlderOutput) {
    // The output name is taken by a folder: the rename fails, the folder and the input stay.
    std::filesystem::create_directory(folder / "flight_0ms_offset.obs");
    // The file inside serves two ends: a folder that is not empty cannot be replaced by a rename,
    // and its content shows afterwards that nothing was touched.
    write_bytes(folder / "flight_0ms_offset.obs/keep", "older");
    const run_result result = run(worked_example, "0");
    EXPECT_NE(result.failure.find("cannot write"), std::string::npos) << result.failure;
    EXPECT_EQ(read_bytes(folder / "flight_0ms_offset.obs/keep"), "older");
    EXPECT_EQ(
        files_in(folder.path()),
        (std::vector<std::string>{"flight.obs", "flight_0ms_offset.obs", "flight_backup.obs"}));
}

TEST_F(ProcessTest, ProgressRoundsHalfToEvenAfterDividing) {
    ASSERT_EQ(run(one_mark_a_second(40), "0").failure, "");
    // The line is rewritten only when its text changes; 23 of 40 gives 57, not 58.
    EXPECT_NE(std::find(view.progress.begin(), view.progress.end(), "moving events: 57%"),
              view.progress.end());
    EXPECT_EQ(std::find(view.progress.begin(), view.progress.end(), "moving events: 58%"),
              view.progress.end());
    // The view must be pumped at least once for each event, even when the progress text does not
    // change.
    EXPECT_GE(view.pumps, 40);

    // A new view, so the list holds the steps of this run alone. Eighths are exact in binary and
    // show the ties going to the even number: 12.5 becomes 12, 37.5 becomes 38, 62.5 becomes 62
    // and 87.5 becomes 88.
    recording_view again;
    again.observation = input;
    write_bytes(input, one_mark_a_second(8));
    process(again, test_context());
    EXPECT_EQ(again.progress, (std::vector<std::string>{
                                  "moving events: 12%", "moving events: 25%", "moving events: 38%",
                                  "moving events: 50%", "moving events: 62%", "moving events: 75%",
                                  "moving events: 88%", "moving events: 100%"}));
}

TEST_F(ProcessTest, TimeMarksAnywhereAreTakenOutButNearMissesStay) {
    const std::string near_miss_comment =
        " Time mark is not valid                                     COMMENT            \n";
    // The mark stands even before the header, yet it is picked up and placed by its time, 3.05,
    // between the epochs at 3.0 and 3.2.
    const std::string bytes = "> 2024 05 07 09 05 03.0500000  5  0\n" + header +
                              epoch("03.0000000") + near_miss_comment + epoch("03.2000000");
    ASSERT_EQ(run(bytes, "0").failure, "");
    const std::string out = read_bytes(folder / "flight_0ms_offset.obs");
    EXPECT_NE(out.find(native_text(near_miss_comment)), std::string::npos);
    EXPECT_NE(out.find(native_text(shifted_mark(" 3.0500000") + epoch("03.2000000"))),
              std::string::npos);
    // The zero-padded spelling occurs only in the original line, because the rewritten mark has a
    // blank there. Finding it would mean the mark was copied and not moved.
    EXPECT_EQ(out.find("03.0500000"), std::string::npos);
}

TEST_F(ProcessTest, ShortFilesGetTheCommentOnALineOfItsOwn) {
    // Three lines, the last an epoch without a break: the comment goes after it, on a line of its
    // own. (With no epoch after the event, the run would stop: nothing could be placed.)
    const std::string bytes = "header one\n> 2024 05 07 09 05 03.0000000  5  0\n"
                              "> 2024 05 07 09 05 04.0000000  0  1";
    ASSERT_EQ(run(bytes, "250").failure, "");
    EXPECT_EQ(read_bytes(folder / "flight_250ms_offset.obs"),
              native_text("header one\n" + shifted_mark(" 3.2500000") +
                          "> 2024 05 07 09 05 04.0000000  0  1\n" + manipulation_250));
}

TEST_F(ProcessTest, LineEndsBecomeNativeAndOtherBytesPassThrough) {
    std::string crlf = worked_example;
    // Stepping by 2 passes the new pair; a smaller step would find the same '\n' again and never
    // end.
    for (std::size_t pos = 0; (pos = crlf.find('\n', pos)) != std::string::npos; pos += 2)
        crlf.replace(pos, 1, "\r\n");
    crlf.insert(crlf.find("G05"), "\xff\xfe\x01 ");
    ASSERT_EQ(run(crlf, "250").failure, "");
    const std::string out = read_bytes(folder / "flight_250ms_offset.obs");
    std::string lf = out;
    // Strips the '\r' from each pair, so a '\r' still found afterwards did not belong to a line
    // end. Turning the result back with native_text must then give the output exactly, which rules
    // out mixed line ends on any platform.
    for (std::size_t pos = 0; (pos = lf.find("\r\n", pos)) != std::string::npos;)
        lf.erase(pos, 1);
    EXPECT_EQ(lf.find('\r'), std::string::npos);
    EXPECT_EQ(out, native_text(lf));
    EXPECT_NE(out.find("\xff\xfe\x01 G05"), std::string::npos);
    // The backup keeps the CRLF ends, so it is a copy of the input's bytes and not of the parsed
    // lines.
    EXPECT_EQ(read_bytes(folder / "flight_backup.obs"), crlf);
}

TEST_F(ProcessTest, OddFilesGetAnAnswerAndStayUntouched) {
    std::string binary;
    // 7919 is odd, so the products run through all 256 byte values, 16 times in 4096 steps,
    // including zero bytes and both line end characters.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 256);
    const std::string long_line(10'000'000, 'x');
    struct {
        std::string name, bytes;
        bool finishes;
    } cases[] = {
        {"empty", "", false},
        {"binary", binary, false},
        {"ten megabyte line",
         header + long_line + "\n" + epoch("03.0000000") + mark("03.1000000") + epoch("03.2000000"),
         true},
        {"lone CR line ends",
         "a\rb\rc\r> 2024 05 07 09 05 03.1000000  5  0\r" +
             std::string("> 2024 05 07 09 05 03.2000000  0  1\r"),
         true},
    };
    // The cases share one folder, so each run must also replace the backup of the case before it.
    // Files without a valid mark end in a warning, not an exception.
    for (const auto& c : cases) {
        const run_result result = run(c.bytes, "0");
        EXPECT_EQ(result.failure, "") << c.name;
        EXPECT_EQ(result.outcome,
                  c.finishes ? run_outcome::finished : run_outcome::stopped_by_warning)
            << c.name;
        EXPECT_EQ(read_bytes(input), c.bytes) << c.name;
        EXPECT_EQ(read_bytes(folder / "flight_backup.obs"), c.bytes) << c.name;
        EXPECT_EQ(exists(folder / "flight_0ms_offset.obs"), c.finishes) << c.name;
        // Removed so that a later case cannot pass or fail on the output of an earlier one.
        if (c.finishes) std::filesystem::remove(folder / "flight_0ms_offset.obs");
    }
    // After the loop the backup is that of the last case, and its lone CR line ends must still be
    // there.
    EXPECT_NE(read_bytes(folder / "flight_backup.obs").find('\r'), std::string::npos);
}
