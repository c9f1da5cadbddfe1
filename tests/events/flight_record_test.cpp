/*
 * Runs the replacement of an observation file's time marks by a flight record's photo events from
 * end to end, and checks what each run leaves behind. Most tests share a fixture that puts an
 * observation file into a fresh folder; the test adds a record, starts a run, then compares the
 * pane, the warnings and the files on disk. A text log goes through the converter program first
 * and its CSV is then read, while a CSV is read directly, so both routes meet at the same event
 * lines. Two tests leave out the run and call the stamp parser and the converter program by
 * themselves.
 */
#include "converter.hpp"
#include "flight_record.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// Four header lines, then epochs at 3.0, 3.2, 3.4 and 3.6 seconds whose satellite lines end in 1
// to 4, so a test can see between which epochs an event landed. The two records with flag 5, at
// 3.1 and 3.15, are the file's own time marks, which a finished run must drop.
const std::string observation = "header 1\nheader 2\nheader 3\nheader 4\n"
                                "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                                "> 2024 05 07 09 05 03.1000000  5  0\n"
                                "> 2024 05 07 09 05 03.1500000  5  1\n"
                                "> 2024 05 07 09 05 03.2000000  0  1\nG05 2\n"
                                "> 2024 05 07 09 05 03.4000000  0  1\nG05 3\n"
                                "> 2024 05 07 09 05 03.6000000  0  1\nG05 4\n";
// The third column tells photo rows from others: the row at 3.05 has 0 and must yield no event,
// the three with 1 must. Their times, 3.123, 3.25 and 3.5, each fall into a different gap between
// the epochs above, so a misplaced event shows up.
const std::string flight_log = "# date time photo lat lon height\n"
                               "2024-05-07 09:05:03.05 0 47.1 8.5 500.0\n"
                               "2024-05-07 09:05:03.123 1 47.1 8.5 500.1\n"
                               "2024-05-07 09:05:03.25 1 47.1 8.5 500.2\n"
                               "2024-05-07 09:05:03.5 1 47.1 8.5 500.3\n";

// GoogleTest builds a new fixture for each TEST_F, so folder, view and context start fresh in each
// test. Within one test they persist, which is why the loops below clear warnings and delete files
// between passes.
class FlightRecordTest : public ::testing::Test {
  protected:
    temp_folder folder;
    recording_view view;
    run_context context = test_context();

    // Leaves flight_record unset on purpose: each test chooses its own record and may also point
    // the view at another observation file.
    FlightRecordTest() {
        write_bytes(folder / "flight.obs", observation);
        view.observation = folder / "flight.obs";
        view.flight_mode = true;
    }
    // The qualified name is needed, since inside the class the plain name would find this member
    // and not the free helper. An empty result means the run finished without a failure; otherwise
    // it is the failure's text.
    std::string run_failure() { return tessivane::testing::run_failure(view, context); }
};

} // namespace

TEST_F(FlightRecordTest, TxtRecordIsConvertedAndReplacesTheTimeMarks) {
    write_bytes(folder / "record.txt", flight_log);
    view.flight_record = folder / "record.txt";
    ASSERT_EQ(process(view, context), run_outcome::finished);
    // The whole pane is compared, so the order counts too: the log is converted before it is
    // loaded, and the observation file is read after that. Three events are valid because one of
    // the four log rows is no photo.
    EXPECT_EQ(view.pane_lines(),
              (std::vector<std::string>{
                  "processing started", " converting DJI Flight Record file, please be patient",
                  " finished converting DJI Flight Record file",
                  " loading DJI Flight Record file, please be patient",
                  " loading RINEX file, please be patient", "time marks replaced, valid: 3",
                  "moving events: 100%", "writing output file", "processing finished"}));
    // The two comment lines go in before the last header line, and the second names record.csv,
    // the file really read, not the log. The marks at 3.1 and 3.15 are gone, and 3.123 now stands
    // between the epochs at 3.0 and 3.2. New event lines pad their fields with blanks, while
    // copied epochs keep their zeros.
    EXPECT_EQ(read_bytes(folder / "flight_tm_replaced .obs"),
              native_text("header 1\nheader 2\nheader 3\n"
                          "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   COMMENT\n"
                          "event replacement: record.csv                               COMMENT\n"
                          "header 4\n"
                          "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                          "> 2024  5  7  9  5  3.1230000  5  0\n"
                          "> 2024 05 07 09 05 03.2000000  0  1\nG05 2\n"
                          "> 2024  5  7  9  5  3.2500000  5  0\n"
                          "> 2024 05 07 09 05 03.4000000  0  1\nG05 3\n"
                          "> 2024  5  7  9  5  3.5000000  5  0\n"
                          "> 2024 05 07 09 05 03.6000000  0  1\nG05 4\n"));
    // The backup must hold the input byte for byte, and the conversion must leave the log itself
    // untouched.
    EXPECT_EQ(read_bytes(folder / "flight_backup.obs"), observation);
    EXPECT_EQ(read_bytes(folder / "record.txt"), flight_log);
}

// The offset is in milliseconds: 100 moves 3.1 to 3.2 and 3.25 to 3.35. The row marked No is
// dropped, so two events remain.
TEST_F(FlightRecordTest, CsvIsReadDirectlyAndTheOffsetApplies) {
    // CRLF rows, one to six decimals, a header row and a row that is no event.
    write_bytes(folder / "record.csv", "time,photo\r\n2024/05/07 09:05:03.1,Yes\r\n"
                                       "2024/5/7 9:5:3.250000,Yes,extra\r\n"
                                       "2024/05/07 09:05:03.3,No\r\n");
    // The same CSV bytes are read under both names. The upper-case ending is not taken for a log
    // to convert: the pane goes straight to loading, and the comment names RECORD.TXT itself.
    for (const std::string name : {"record.csv", "RECORD.TXT"}) {
        if (name != "record.csv") std::filesystem::copy_file(folder / "record.csv", folder / name);
        view.flight_record = folder / name;
        view.offset = "100";
        // On the second pass the output of the first is already in the folder, and the run must
        // still finish.
        ASSERT_EQ(process(view, context), run_outcome::finished) << name;
        EXPECT_EQ(view.pane_lines()[1], " loading DJI Flight Record file, please be patient");
        EXPECT_EQ(view.pane_lines()[3], "time marks replaced, valid: 2");
        const std::string out = read_bytes(folder / "flight_tm_replaced .obs");
        EXPECT_NE(out.find("event replacement: " + name), std::string::npos);
        // 3.2 shares its 100-microsecond step with the epoch at 3.2, so both go before 3.4.
        EXPECT_NE(
            out.find(native_text("G05 2\n> 2024  5  7  9  5  3.2000000  5  0\n"
                                 "> 2024  5  7  9  5  3.3500000  5  0\n> 2024 05 07 09 05 03.4")),
            std::string::npos);
    }
}

// Both strings count as no record chosen; the second is the very text of the warning, so a path
// field still showing that prompt is not opened as a file.
TEST_F(FlightRecordTest, MissingRecordPathWarnsAndWritesNothing) {
    for (const std::string path : {"", "please select DJI flight record file"}) {
        view.flight_record = path;
        // Cleared so that the comparison below sees this pass's warning alone.
        view.warnings.clear();
        EXPECT_EQ(process(view, context), run_outcome::stopped_by_warning);
        EXPECT_EQ(view.warnings, std::vector<std::string>{"please select DJI flight record file"});
        // An empty pane shows that the check comes before even the "processing started" line.
        EXPECT_EQ(view.pane, "");
        EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"flight.obs"});
    }
}

TEST_F(FlightRecordTest, BadRowsFailNamingFileAndLineBeforeAnythingIsWritten) {
    struct {
        std::string csv, message;
    } cases[] = {
        {"t,p\n\n2024/05/07 09:05:03.1,Yes\n", "record.csv, line 2: a row needs"},
        {"t,p\nonly one field\n", "record.csv, line 2: a row needs"},
        {"t,p\n2024/05/07 09:05:03,Yes\n", "record.csv, line 2: time stamp does not read"},
        {"t,p\n2024/05/07 09:05:03.1234567,Yes\n", "line 2: time stamp does not read"},
        {"t,p\n2024/02/30 09:05:03.1,Yes\n", "line 2: time stamp is no real date"},
    };
    for (const auto& c : cases) {
        write_bytes(folder / "record.csv", c.csv);
        view.flight_record = folder / "record.csv";
        const std::string failure = run_failure();
        EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
        // The exact folder listing proves that neither a backup nor an output was made before the
        // row was refused.
        EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"flight.obs", "record.csv"}));
    }
}

TEST_F(FlightRecordTest, RecordWithoutPhotoEventsWarnsAndWritesNothing) {
    // The converter's own header with no rows, or with rows of no photo, or a header of no known
    // layout alone: the record holds no event, a warning as for an observation file without
    // marks, never a bad header, and no backup is made.
    const std::string header = "time_stamp,is_photo,source_line,latitude,longitude,height\n";
    const std::vector<std::string> csv_only = {"flight.obs", "record.csv"};
    // A log is converted before anyone can tell that it holds no photo, so record.csv stays beside
    // it even though the run ends in a warning.
    const std::vector<std::string> converted = {"flight.obs", "record.csv", "record.txt"};
    // The files member is a reference, so the two lists above must outlive the cases.
    const struct {
        const char* name;
        std::string bytes;
        const std::vector<std::string>& files;
    } cases[] = {
        {"record.csv", header, csv_only},
        {"record.csv", "time,photo\n", csv_only},
        {"record.csv", "time_stamp,is_photo,source_line,latitude,longitude,height\r\n", csv_only},
        {"record.csv", header + "2024/05/07 09:05:03.100000,No,2,47.1,8.5,500.0\n", csv_only},
        {"record.txt", "# date time photo lat lon height\n", converted},
        {"record.txt", "2024-05-07 09:05:03.05 0 47.1 8.5 500.0\n", converted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Both names are removed because a log case leaves a record.csv behind, which would upset
        // the next exact listing and could make the next conversion choose another name.
        std::filesystem::remove(folder / "record.csv");
        std::filesystem::remove(folder / "record.txt");
        write_bytes(folder / c.name, c.bytes);
        view.flight_record = folder / c.name;
        view.warnings.clear();
        EXPECT_EQ(process(view, context), run_outcome::stopped_by_warning) << view.pane;
        EXPECT_EQ(view.warnings,
                  std::vector<std::string>{"no photo events found in flight record"});
        EXPECT_EQ(files_in(folder.path()), c.files);
        EXPECT_EQ(read_bytes(folder / c.name), c.bytes);
    }
}

// The record's events replace the file's marks: a file without marks of its own (a receiver
// that logged none, only invalid ones) is replaced all the same, and the run says how many it had.
TEST_F(FlightRecordTest, AnObservationFileWithoutValidMarksOfItsOwnTakesTheRecordsEvents) {
    // Three header lines and epochs at 3.0 and 4.0, with no time mark; the second case appends one
    // with a trailing 1, which is counted as invalid.
    const std::string epochs = "h\nh\nh\n> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                               "> 2024 05 07 09 05 04.0000000  0  1\nG05 2\n";
    const struct {
        std::string obs, record_name, record, own_marks;
    } cases[] = {
        {epochs, "record.csv", "t,p\n2024/05/07 09:05:03.1,Yes\n", "valid: 0, invalid: 0"},
        {epochs + "> 2024 05 07 09 05 04.5000000  5  1\nG05 3\n", "record.csv",
         "t,p\n2024/05/07 09:05:03.1,Yes\n", "valid: 0, invalid: 1"},
        {epochs, "record.txt", "2024-05-07 09:05:03.1 1 47.1 8.5 500.0\n", "valid: 0, invalid: 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        // Each pass starts from an empty folder, without the output, backup or converted CSV of
        // the pass before; flight.obs is then written anew from the case.
        for (const std::string& name : files_in(folder.path()))
            std::filesystem::remove_all(folder.path() / name);
        write_bytes(folder / "flight.obs", c.obs);
        write_bytes(folder / c.record_name, c.record);
        view.flight_record = folder / c.record_name;
        view.warnings.clear();
        ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
        EXPECT_TRUE(view.warnings.empty());
        // The count of the file's own marks must follow directly after the count of new events, so
        // the user learns what was replaced even when that was nothing.
        EXPECT_NE(view.pane.find("time marks replaced, valid: 1\n"
                                 "time marks of the observation file, " +
                                 c.own_marks + ": replaced by the flight record's events\n"),
                  std::string::npos)
            << view.pane;
        const std::string out = read_bytes(folder / "flight_tm_replaced .obs");
        // The event at 3.1 belongs right after the epoch at 3.0, although the observation file had
        // no mark in that place.
        EXPECT_NE(out.find(native_text("G05 1\n> 2024  5  7  9  5  3.1000000  5  0\n")),
                  std::string::npos)
            << out;
    }
}

TEST_F(FlightRecordTest, AConverterThatIsMissingOrFailsFailsTheRunWithItsReason) {
    // No converter in the program's folder (and none on PATH here): the run fails at once, and a
    // CSV left from an earlier conversion is not taken for this one's.
    write_bytes(folder / "record.txt", flight_log);
    // A perfectly readable CSV under the name the conversion would use: were it picked up, the run
    // would finish and hide that the converter never ran.
    write_bytes(folder / "record.csv", "t,p\n2024/05/07 09:05:03.1,Yes\n");
    view.flight_record = folder / "record.txt";
    context.script_path = folder.path().string();
    // The search can reach beyond the given folder, so on a machine where a converter is found
    // elsewhere this half is skipped, since the start would not fail there.
    if (!find_converter(context.script_path)) {
        EXPECT_EQ(run_failure(), "converting " + folder / "record.txt" +
                                     " failed: TXTlogToCSVtool.exe could not be started");
        // The announcement of the conversion must be followed at once by the failure, with no line
        // claiming that it finished.
        EXPECT_EQ(view.pane.find(" finished converting"), std::string::npos) << view.pane;
        EXPECT_NE(view.pane.find(" converting DJI Flight Record file, please be patient\nrun "
                                 "failed: converting "),
                  std::string::npos)
            << view.pane;
    }
    // Our converter on a log it cannot read: its last error line is the reason, and it leaves no
    // CSV of its own.
    std::filesystem::remove(folder / "record.csv");
    // A fresh context drops the script_path set above, so that this half runs the real converter.
    context = test_context();
    write_bytes(folder / "record.txt", "2024-05-07 09:05:03.1 maybe\n");
    // The program's name appears a second time because the converter's own error line, with its
    // prefix, file and line number, is quoted whole after "failed:".
    EXPECT_EQ(run_failure(), "converting " + folder / "record.txt" +
                                 " failed: TXTlogToCSVtool: " + folder / "record.txt" +
                                 ", line 1: PHOTO must be 0 or 1, not 'maybe'");
    // This proves something only because the CSV written by hand was removed before the run.
    EXPECT_FALSE(exists(folder / "record.csv"));
    EXPECT_EQ(read_bytes(folder / "flight.obs"), observation);
}

TEST_F(FlightRecordTest, RelativePathAndTxtInAFolderName) {
    // The folder's name also ends in .txt. Only the ending of the file name may change: replacing
    // it everywhere would point to logs.csv/record.csv, in a folder that does not exist.
    std::filesystem::create_directory(folder / "logs.txt");
    write_bytes(folder / "logs.txt/record.txt", flight_log);
    const auto here = std::filesystem::current_path();
    // The working directory belongs to the whole process. The result is therefore stored and the
    // old directory restored before any check, so that later tests and the removal of the
    // temporary folder are not affected.
    std::filesystem::current_path(folder.path());
    view.flight_record = "logs.txt/record.txt";
    const std::string failure = run_failure();
    std::filesystem::current_path(here);
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(exists(folder / "logs.txt/record.csv"));
    EXPECT_TRUE(exists(folder / "flight_tm_replaced .obs"));
}

// Takes a stamp through the parser and back out as an event line. Fields may have one digit or
// two, a tab may part date and time, and the fraction is filled up to seven decimals: .123 becomes
// 3.1230000.
TEST(FlightStamp, ReadsLikeTheCsvWritesIt) {
    EXPECT_EQ(make_event_line(parse_flight_stamp("2024/05/07 09:05:03.123")),
              "> 2024  5  7  9  5  3.1230000  5  0");
    EXPECT_EQ(make_event_line(parse_flight_stamp("2024/5/7\t9:5:3.123456")),
              "> 2024  5  7  9  5  3.1234560  5  0");
    // Dashes are the log's way of writing a date, not the CSV's, so they are refused here. So are
    // a blank before or after the stamp, hour 24 and second 60.
    for (const char* bad :
         {"2024-05-07 09:05:03.1", " 2024/05/07 09:05:03.1", "2024/05/07 09:05:03.1 ",
          "2024/05/07 24:05:03.1", "2024/05/07 09:05:60.1"})
        EXPECT_THROW(parse_flight_stamp(bad), std::runtime_error) << bad;
}

// Runs the converter as a separate program, without process(), to pin down its exit status, its
// messages and the bytes it writes.
TEST(Converter, WritesTheCsvOrNothing) {
    temp_folder folder;
    const auto program = find_converter(program_folder());
    ASSERT_TRUE(program);
    // The comment and the empty line yield no row but are still counted, so the two rows carry
    // source_line 3 and 4. The second has no fraction and no position: the converter writes
    // .000000, which the CSV reader needs, and leaves the missing columns out.
    write_bytes(folder / "log.txt", "# comment\n\n2024-05-07 09:05:03.123 1 47.1 8.5\r\n"
                                    "2024-05-07 09:05:04 0\n");
    const auto [help_status, help] = run_program({*program, "--help"});
    EXPECT_EQ(help_status, 0);
    EXPECT_TRUE(help.starts_with("usage: TXTlogToCSVtool IN.txt OUT.csv")) << help;
    const std::vector<std::string> convert = {*program, folder / "log.txt", folder / "log.csv"};
    const auto [status, printed] = run_program(convert);
    ASSERT_EQ(status, 0) << printed;
    EXPECT_EQ(read_bytes(folder / "log.csv"),
              native_text("time_stamp,is_photo,source_line,latitude,longitude,height\n"
                          "2024/05/07 09:05:03.123000,Yes,3,47.1,8.5\n"
                          "2024/05/07 09:05:04.000000,No,4\n"));
    for (const char* bad : {"2024-05-07 09:05:03.1\n", "2024-05-07 09:05:03.1 2\n",
                            "2024-13-07 09:05:03.1 1\n", "07.05.2024 09:05:03 1\n"}) {
        // Without this the CSV of the good run would still be there, and the check that a failed
        // conversion leaves none would fail.
        std::filesystem::remove(folder / "log.csv");
        write_bytes(folder / "log.txt", std::string("# a\n") + bad);
        const auto [bad_status, error] = run_program(convert);
        EXPECT_NE(bad_status, 0) << bad;
        EXPECT_FALSE(exists(folder / "log.csv")) << bad;
        EXPECT_NE(error.find("log.txt, line 2"), std::string::npos) << bad;
    }
}

// The stamp itself is valid; only the 200 ms offset carries 23:59:59.9 over into the year 10000.
// The message must still point to the CSV row the event came from.
TEST_F(FlightRecordTest, AnEventShiftedOutOfRangeNamesItsRow) {
    write_bytes(folder / "record.csv", "t,p\n9999/12/31 23:59:59.9,Yes\n");
    view.flight_record = folder / "record.csv";
    view.offset = "200";
    EXPECT_EQ(run_failure(),
              folder / "record.csv" + ", line 2: time is outside the years 1 to 9999");
    EXPECT_FALSE(exists(folder / "flight_tm_replaced .obs"));
}

TEST_F(FlightRecordTest, TheConvertersCsvNeverReplacesAFileOfTheRun) {
    // Each observation file and flight log whose CSV would land on the observation file, its
    // backup or its output: refused before the converter starts, nothing written.
    struct {
        // The CSV's name is the log's with its final .txt turned into .csv, so d_backup.obs.txt
        // would give d_backup.obs.csv, just the name of the backup of d.obs.csv. The last case
        // spells the same path through sub/.., which shows that files are compared and not the
        // text of their paths.
        std::string observation, log, replaced;
    } cases[] = {
        {"d.obs.csv", "d.obs.txt", "d.obs.csv (the observation file)"},
        {"d.obs.csv", "d_backup.obs.txt", "d_backup.obs.csv (its backup)"},
        {"d.obs.csv", "d_tm_replaced .obs.txt", "d_tm_replaced .obs.csv (its output)"},
        {"d.obs.csv", "sub/../d.obs.txt", "d.obs.csv (the observation file)"},
    };
    // The folder must exist for the path through sub/.. to resolve on every platform.
    std::filesystem::create_directory(folder / "sub");
    for (const auto& c : cases) {
        write_bytes(folder / c.observation, observation);
        write_bytes(folder / c.log, flight_log);
        view.observation = folder / c.observation;
        view.flight_record = folder / c.log;
        const std::string failure = run_failure();
        EXPECT_NE(failure.find("the flight record's CSV would replace " + folder / c.replaced),
                  std::string::npos)
            << failure;
        EXPECT_NE(failure.find("converting " + folder / c.log), std::string::npos) << failure;
        // The pane must not announce a conversion, because the refusal comes before the converter
        // is started.
        EXPECT_EQ(view.pane.find("converting DJI"), std::string::npos);
        EXPECT_EQ(read_bytes(folder / c.observation), observation) << c.log;
        EXPECT_FALSE(exists(replaced_output_path(folder / c.observation))) << c.log;
        std::filesystem::remove(folder / c.log);
    }
    // A link to the observation file under the CSV's name is the same file.
    std::filesystem::create_hard_link(folder / "flight.obs", folder / "linked.csv");
    write_bytes(folder / "linked.txt", flight_log);
    view.observation = folder / "flight.obs";
    view.flight_record = folder / "linked.txt";
    // Here the two names have nothing in common, and the message gives the observation file's
    // name, not linked.csv.
    EXPECT_NE(run_failure().find("would replace " + folder / "flight.obs"), std::string::npos);
    EXPECT_EQ(read_bytes(folder / "flight.obs"), observation);
}

TEST_F(FlightRecordTest, OnlyAFinalTxtIsConvertedAndOnlyItBecomesCsv) {
    // A CSV whose name holds ".txt" is read by its own name, even beside the name that replacing
    // every ".txt" would give.
    write_bytes(folder / "flight.txt.csv", "t,p\n2024/05/07 09:05:03.1,Yes\n");
    // A decoy with two events, while the file that should be read has one: the count in the pane
    // tells which of them was opened.
    write_bytes(folder / "flight.csv.csv",
                "t,p\n2024/05/07 09:05:03.3,Yes\n2024/05/07 09:05:03.5,Yes\n");
    view.flight_record = folder / "flight.txt.csv";
    ASSERT_EQ(run_failure(), "");
    EXPECT_EQ(view.pane_lines()[3], "time marks replaced, valid: 1");
    EXPECT_NE(
        read_bytes(folder / "flight_tm_replaced .obs").find("event replacement: flight.txt.csv"),
        std::string::npos);

    // A log named "x.txt.txt" is converted into "x.txt.csv".
    write_bytes(folder / "log.txt.txt", flight_log);
    view.flight_record = folder / "log.txt.txt";
    ASSERT_EQ(run_failure(), "");
    EXPECT_TRUE(exists(folder / "log.txt.csv"));
    // This is the name that would come from replacing each .txt in the log's name instead of the
    // last one.
    EXPECT_FALSE(exists(folder / "log.csv.csv"));
    EXPECT_NE(read_bytes(folder / "flight_tm_replaced .obs").find("event replacement: log.txt.csv"),
              std::string::npos);
}

// With write_files off, the run still reads and counts the events but must leave the user's folder
// exactly as it was, so the CSV has to be made somewhere else.
TEST_F(FlightRecordTest, WithoutWritingALogIsConvertedIntoATemporaryFile) {
    const temp_folder temporaries;
#ifndef _WIN32
    const char* tmpdir = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned; after that, tmpdir is
    // only tested for null.
    const std::string saved = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", temporaries.path().c_str(), 1);
#endif
    write_bytes(folder / "flight.obs.txt", flight_log);
    // Its CSV would be the observation file, were it written beside the log.
    write_bytes(folder / "flight.obs.csv", observation);
    view.observation = folder / "flight.obs.csv";
    view.flight_record = folder / "flight.obs.txt";
    // The context keeps just a pointer to this, so it has to live until the run is over.
    mark_account account;
    context.write_files = false;
    context.account = &account;
    const std::string failure = run_failure();
#ifndef _WIN32
    // Restored before the first ASSERT, which would leave the test early and pass the changed
    // variable on to later tests. A variable that was not set before is removed, not set to an
    // empty text.
    tmpdir ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
#endif
    ASSERT_EQ(failure, "");
    EXPECT_EQ(account.record_events.size(), 3u);
    // The path reported is the one the CSV would have beside the log, not that of the temporary
    // file. Here it equals the observation file's path, which is harmless as nothing is written
    // there.
    EXPECT_EQ(account.record_path, folder / "flight.obs.csv");
    EXPECT_EQ(read_bytes(folder / "flight.obs.csv"), observation);
    // No backup, output or converted CSV was added; flight.obs is merely the file the fixture
    // wrote.
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.obs", "flight.obs.csv", "flight.obs.txt"}));
#ifndef _WIN32
    // The temporary CSV must be gone again once the run has ended.
    EXPECT_EQ(files_in(temporaries.path()), std::vector<std::string>{});
#endif
}

// The ending .24o is kept last for both files: the added text goes between site1230 and the
// ending, as it does with .obs.
TEST_F(FlightRecordTest, AShortRinexNameGetsTheReplacedNameBeforeItsEnding) {
    write_bytes(folder / "site1230.24o", observation);
    write_bytes(folder / "record.csv", "t,p\n2024/05/07 09:05:03.1,Yes\n");
    view.observation = folder / "site1230.24o";
    view.flight_record = folder / "record.csv";
    ASSERT_EQ(run_failure(), "");
    EXPECT_TRUE(exists(folder / "site1230_tm_replaced .24o"));
    EXPECT_EQ(read_bytes(folder / "site1230_backup.24o"), observation);
}

TEST_F(FlightRecordTest, ConvertingNeverReplacesACsvThisRunDidNotWrite) {
    // A file under the CSV's name stays as it is; the conversion is kept under a free name beside
    // it, which the pane and the comment name, or in the file that already holds its very bytes.
    write_bytes(folder / "record.txt", flight_log);
    view.flight_record = folder / "record.txt";
    const std::string users_own = "my own export of this flight\n";
    // In the list of files, empty bytes stand for the converter's own output, which is known only
    // after a first run. So in the second case record_converted.csv already holds the right bytes
    // and is used again, while in the third it holds something else and the search moves on to
    // record_converted_2.csv.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> before; // files there before the run
        const char* read;                                        // the CSV the run reads
    } cases[] = {
        {"the user's record.csv", {{"record.csv", users_own}}, "record_converted.csv"},
        {"and an earlier conversion beside it",
         {{"record.csv", users_own}, {"record_converted.csv", ""}},
         "record_converted.csv"},
        {"and another file under the free name",
         {{"record.csv", users_own}, {"record_converted.csv", users_own}},
         "record_converted_2.csv"},
        {"an earlier conversion under the CSV's name", {{"record.csv", ""}}, "record.csv"},
    };
    // What the converter writes for the log.
    ASSERT_EQ(run_failure(), "");
    const std::string converted = read_bytes(folder / "record.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three possible names are cleared, so that only the files listed in the case can
        // influence which name is chosen.
        for (const std::string name :
             {"record.csv", "record_converted.csv", "record_converted_2.csv"})
            std::filesystem::remove(folder / name);
        for (const auto& [name, bytes] : c.before)
            write_bytes(folder / name, bytes.empty() ? converted : bytes);
        ASSERT_EQ(run_failure(), "");
        // Whatever was there before, foreign or converted, must have the same bytes after the run.
        for (const auto& [name, bytes] : c.before)
            EXPECT_EQ(read_bytes(folder / name), bytes.empty() ? converted : bytes) << name;
        EXPECT_EQ(read_bytes(folder / c.read), converted);
        std::vector<std::string> pane = {"processing started",
                                         " converting DJI Flight Record file, please be patient",
                                         " finished converting DJI Flight Record file"};
        // The extra line appears only if the CSV ended up under another name; reusing an identical
        // record.csv needs no notice.
        if (std::string(c.read) != "record.csv")
            pane.push_back(" record.csv is kept as it is: the converted record is " +
                           std::string(c.read));
        for (const char* line :
             {" loading DJI Flight Record file, please be patient",
              " loading RINEX file, please be patient", "time marks replaced, valid: 3",
              "moving events: 100%", "writing output file", "processing finished"})
            pane.push_back(line);
        EXPECT_EQ(view.pane_lines(), pane);
        std::string comment = "event replacement: " + std::string(c.read);
        // A RINEX header line has 60 columns of content before its label, so the 39 characters of
        // "event replacement: record_converted.csv" are padded with 21 blanks before COMMENT.
        comment.resize(60, ' ');
        EXPECT_NE(read_bytes(folder / "flight_tm_replaced .obs")
                      .find(native_text(comment + "COMMENT\nheader 4\n")),
                  std::string::npos);
    }
    // No case has both free names taken, so a third one would mean that a matching file had not
    // been recognised.
    EXPECT_FALSE(exists(folder / "record_converted_3.csv"));
}
