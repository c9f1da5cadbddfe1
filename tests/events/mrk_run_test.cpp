// Runs whose events come from a DJI RTK drone's Timestamp.MRK.

#include "epoch_time.hpp"
#include "mrk_record.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

// The argument brings its own newline and becomes the fourth header line. An empty string leaves
// that line out altogether, which is how a header without a time system is made.
std::string header(std::string_view first_obs_line) {
    return "     3.04           OBSERVATION DATA    M (MIXED)           RINEX VERSION / TYPE\n"
           "convbin 2.4.3 b34   test                20240616 000500 UTC PGM / RUN BY / DATE \n"
           "ROVER                                                       MARKER NAME         \n" +
           std::string(first_obs_line) +
           "                                                            END OF HEADER       \n";
}

// The time system name stands at offset 48 and is three characters long; tests swap it there with
// replace(48, 3, ...), which keeps the label at offset 60.
const std::string gps_first_obs =
    "  2024     6    15    23    59   59.0000000     GPS         TIME OF FIRST OBS   \n";

// Saturday night into Sunday, where GPS week 2318 ends and 2319 begins; no time marks.
const std::string rollover_body = "> 2024 06 15 23 59 59.0000000  0  1\nG05 1\n"
                                  "> 2024 06 15 23 59 59.5000000  0  1\nG05 2\n"
                                  "> 2024 06 16 00 00  0.0000000  0  1\nG05 3\n"
                                  "> 2024 06 16 00 00  0.5000000  0  1\nG05 4\n"
                                  "> 2024 06 16 00 00  1.0000000  0  1\nG05 5\n";

// Each photo falls between two neighbouring epochs of rollover_body. The second is 1 ms before
// midnight at the end of week 2318, and the third 100 microseconds after it in week 2319, where
// the seconds start again from zero. Placing by seconds alone would put the third photo before the
// first.
const std::string rollover_mrk = "1\t604799.250000\t[2318]\t   101,N\t   107,E\t   129,V\r\n"
                                 "2\t604799.999000\t[2318]\t   101,N\t   107,E\t   129,V\r\n"
                                 "3\t0.000100\t[2319]\t   101,N\t   107,E\t   129,V\r\n"
                                 "4\t0.750000\t[2319]\t   101,N\t   107,E\t   129,V\r\n";

// Pads to offset 60, where header labels start. A text longer than 60 characters would be cut by
// the same resize, so the names used in these tests have to stay short.
std::string comment(std::string text) {
    text.resize(60, ' ');
    return text + "COMMENT\n";
}

// Every test starts with its own folder holding a mixed-system GPS observation file without time
// marks and the four rollover photos, with the view already set to flight mode. Tests then
// overwrite a file or change a field of the view before they start the run, so whatever they leave
// alone is the valid setup made here.
class MrkRun : public ::testing::Test {
  protected:
    temp_folder folder;
    recording_view view;
    run_context context = test_context();

    MrkRun() {
        write_bytes(folder / "rover.obs", header(gps_first_obs) + rollover_body);
        write_bytes(folder / "photos.MRK", rollover_mrk);
        view.observation = folder / "rover.obs";
        view.flight_record = folder / "photos.MRK";
        view.flight_mode = true;
    }
    // The qualified name is needed: inside the class, plain run_failure would find this member,
    // which takes no arguments, and not the helper.
    std::string run_failure() { return tessivane::testing::run_failure(view, context); }
};

} // namespace

TEST_F(MrkRun, PhotosAcrossTheWeekRolloverGoBeforeTheirEpochs) {
    ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
    EXPECT_EQ(view.pane_lines(),
              (std::vector<std::string>{
                  "processing started", " loading DJI Flight Record file, please be patient",
                  " loading RINEX file, please be patient", "time marks replaced, valid: 4",
                  "time marks of the observation file, valid: 0, invalid: 0: replaced by the "
                  "flight record's events",
                  "moving events: 100%", "writing output file", "processing finished"}));
    const std::string h = header(gps_first_obs);
    // The search matches the newline before the date, so adding 1 gives the start of the first-obs
    // line. The run puts its two comments there, after the third header line.
    const std::size_t fourth_line = h.find("\n  2024 ") + 1;
    // The blank before ".obs" belongs to the output name. Epoch lines keep their own text, such as
    // "06", while inserted event lines pad with blanks, so the two styles mix in the expected
    // file. It goes through native_text as a whole, because the output uses the platform's line
    // ends.
    EXPECT_EQ(read_bytes(folder / "rover_tm_replaced .obs"),
              native_text(h.substr(0, fourth_line) +
                          "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   COMMENT\n" +
                          comment("event replacement: photos.MRK") + h.substr(fourth_line) +
                          "> 2024 06 15 23 59 59.0000000  0  1\nG05 1\n"
                          "> 2024  6 15 23 59 59.2500000  5  0\n"
                          "> 2024 06 15 23 59 59.5000000  0  1\nG05 2\n"
                          "> 2024  6 15 23 59 59.9990000  5  0\n"
                          "> 2024 06 16 00 00  0.0000000  0  1\nG05 3\n"
                          "> 2024  6 16  0  0  0.0001000  5  0\n"
                          "> 2024 06 16 00 00  0.5000000  0  1\nG05 4\n"
                          "> 2024  6 16  0  0  0.7500000  5  0\n"
                          "> 2024 06 16 00 00  1.0000000  0  1\nG05 5\n"));
    // Compared without native_text: the backup is a byte-for-byte copy of the input, whatever the
    // platform's line ends are.
    EXPECT_EQ(read_bytes(folder / "rover_backup.obs"), header(gps_first_obs) + rollover_body);
}

TEST_F(MrkRun, AnyCaseOfMrkIsReadAsItStandsAndTheOffsetApplies) {
    // The file's own marks are replaced; ".txt" in the name changes nothing for an MRK file.
    write_bytes(folder / "rover.obs", header(gps_first_obs) +
                                          "> 2024 06 15 23 59 58.9000000  5  0\n"
                                          "> 2024 06 15 23 59 58.9500000  5  1\n"
                                          " Time mark is not valid" +
                                          std::string(37, ' ') + "COMMENT" + std::string(13, ' ') +
                                          "\n" + rollover_body);
    // Both rounds use the same observation file, so the second one also runs over the backup and
    // output of the first.
    for (const std::string name : {"photos.txt.mrk", "photos.txt.Mrk"}) {
        write_bytes(folder / name, "7 604799.3 [2318]\n");
        view.flight_record = folder / name;
        // 604799.3 s is 23:59:59.3, and 300 ms more make it 23:59:59.6. That moves the photo past
        // the 59.5 epoch, so the order of lines checked below shows that the offset was added
        // before the event was placed.
        view.offset = "300";
        ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
        EXPECT_EQ(view.pane_lines()[1], " loading DJI Flight Record file, please be patient");
        EXPECT_EQ(view.pane_lines()[3], "time marks replaced, valid: 1");
        // Index 4 holds the offset line here; in the rollover run, whose file has no marks of its
        // own, that place holds the line with the file's zero counts.
        EXPECT_EQ(view.pane_lines()[4], "time offset [ms]: 300");
        const std::string out = read_bytes(folder / "rover_tm_replaced .obs");
        EXPECT_NE(out.find(native_text(comment("event replacement: " + name))), std::string::npos)
            << out;
        EXPECT_NE(out.find(native_text(
                      "G05 2\n> 2024  6 15 23 59 59.6000000  5  0\n> 2024 06 16 00 00  0.0")),
                  std::string::npos)
            << out;
        // This one search covers both of the file's own marks, 58.9000000 and 58.9500000, and the
        // next covers the comment that belonged to the second.
        EXPECT_EQ(out.find("58.9"), std::string::npos);
        EXPECT_EQ(out.find("Time mark is not valid"), std::string::npos);
    }
    // No converted copy of the record may appear, although the name contains ".txt".
    EXPECT_FALSE(exists(folder / "photos.csv.mrk"));
}

TEST_F(MrkRun, ABackupThatFailsComesBeforeWhatTheReadingFinds) {
    // The backup is copied while the file is read: its failure still ends the run first, with
    // no loading line, though the reading would fail too (another time system).
    std::string first_obs = gps_first_obs;
    first_obs.replace(48, 3, "GLO");
    write_bytes(folder / "rover.obs", header(first_obs) + rollover_body);
    // A folder with a file in it takes the backup's name, so the copy cannot be put in its place.
    std::filesystem::create_directory(folder / "rover_backup.obs");
    write_bytes(folder / "rover_backup.obs/keep", "older");
    const std::string failure = run_failure();
    // Only the beginning is compared, since the rest is the system's own wording. The colon is
    // part of the joined text, as folder / name yields a string here.
    EXPECT_TRUE(failure.starts_with("cannot write " + folder / "rover_backup.obs: ")) << failure;
    EXPECT_EQ(view.pane_lines(),
              (std::vector<std::string>{"processing started",
                                        " loading DJI Flight Record file, please be patient",
                                        "run failed: " + failure}));
    // Neither an output file nor a leftover of the abandoned copy may be in the folder.
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"photos.MRK", "rover.obs", "rover_backup.obs"}));
    EXPECT_EQ(read_bytes(folder / "rover_backup.obs/keep"), "older");
}

TEST_F(MrkRun, ObservationFileInAnotherTimeSystemFailsNamingBoth) {
    for (const std::string system : {"GLO", "GAL", "BDT"}) {
        std::string first_obs = gps_first_obs;
        first_obs.replace(48, 3, system);
        write_bytes(folder / "rover.obs", header(first_obs) + rollover_body);
        const std::string description = "time systems differ: " + folder / "rover.obs" + " is in " +
                                        system + " time, the MRK photo times are in GPS time";
        EXPECT_EQ(run_failure(), description);
        // The failure comes after the loading line and before any count of time marks, so the time
        // systems are compared once the observation file is being read and before events are
        // replaced.
        EXPECT_TRUE(view.pane.ends_with(
            " loading RINEX file, please be patient\nrun failed: " + description + "\n"))
            << view.pane;
        // The backup was already complete when the run failed, and it stays; only the output is
        // missing.
        EXPECT_EQ(files_in(folder.path()),
                  (std::vector<std::string>{"photos.MRK", "rover.obs", "rover_backup.obs"}));
    }
    // A CSV flight record is taken as it stands, whatever the file's time system.
    write_bytes(folder / "record.csv", "t,p\n2024/06/15 23:59:59.25,Yes\n");
    write_bytes(folder / "rover.obs",
                header("  2024     6    15    23    59   59.0000000     GLO         "
                       "TIME OF FIRST OBS   \n") +
                    "> 2024 06 15 23 59 58.0000000  5  0\n" + rollover_body);
    view.flight_record = folder / "record.csv";
    EXPECT_EQ(process(view, context), run_outcome::finished) << view.pane;
}

TEST_F(MrkRun, BlankOrMissingTimeSystemMeansGps) {
    // The header says mixed satellites, so a blank field falls back to GPS. The empty string
    // removes the whole line, which has to give the same answer.
    for (const std::string& first_obs :
         {std::string("  2024     6    15    23    59   59.0000000                 "
                      "TIME OF FIRST OBS   \n"),
          std::string()}) {
        write_bytes(folder / "rover.obs", header(first_obs) + rollover_body);
        EXPECT_EQ(process(view, context), run_outcome::finished) << view.pane;
    }
}

// An MRK file with nothing but blanks passes the reader and fails late, when there is nothing to
// place. By then the counts and the offset have been reported and the backup made, but no output
// file exists.
TEST_F(MrkRun, MrkWithoutPhotoLinesFailsWhereACsvWithoutEventsFails) {
    write_bytes(folder / "photos.MRK", " \r\n\t\r\n");
    view.offset = "20";
    EXPECT_EQ(run_failure(), "no events to place");
    EXPECT_TRUE(view.pane.ends_with("time marks replaced, valid: 0\n"
                                    "time marks of the observation file, valid: 0, invalid: 0: "
                                    "replaced by the flight record's events\n"
                                    "time offset [ms]: 20\nrun failed: no events to place\n"))
        << view.pane;
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"photos.MRK", "rover.obs", "rover_backup.obs"}));
}

// Four good photos come before the bad one, and still nothing is kept. Unlike the failures above,
// there is no backup either: the record is read through before the copying starts.
TEST_F(MrkRun, BadLineFailsBeforeAnythingIsWritten) {
    write_bytes(folder / "photos.MRK", rollover_mrk + "5\t604799.2500001\t[2318]\r\n");
    EXPECT_EQ(run_failure(), folder / "photos.MRK" +
                                 ", line 5: seconds of the week do not read: '604799.2500001'");
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"photos.MRK", "rover.obs"}));
}

namespace {

// A line of an MRK file for a time, as the drone writes it: GPS seconds of the week and week.
std::string mrk_line(std::size_t photo, date_time t) {
    // Plain calendar arithmetic from the start of week 0. System time counts no leap seconds and
    // the epochs are already in GPS time, so no correction belongs here.
    const microseconds since_start = t - sys_days{year{1980} / January / 6};
    const auto week = floor<weeks>(since_start);
    // What is left after the whole weeks, at least 0 and below 604800 s in microseconds, which is
    // the range the reader accepts.
    const long long us = (since_start - week).count();
    char line[160];
    // The fraction is padded to six digits: 250 microseconds must be written ".000250", as ".250"
    // would read back as a quarter of a second.
    std::snprintf(line, sizeof line,
                  "%zu\t%lld.%06lld\t[%lld]\t   101,N\t   107,E\t   129,V\t22.77995359,Lat\t"
                  "114.10089118,Lon\t139.231,Ellh\t0.002967, 0.003104, 0.007622\t50,Q",
                  photo, us / 1000000, us % 1000000, static_cast<long long>(week.count()));
    return line;
}

class MrkRealData : public ::testing::TestWithParam<const char*> {};

} // namespace

// Photos taken shortly before every 15th epoch of a real receiver file (which has no time marks)
// must each land right in front of that epoch, with the photo's time to the microsecond.
TEST_P(MrkRealData, EveryPhotoLandsBeforeItsEpoch) {
    const auto real_folder = real_data_folder();
    if (real_folder.empty()) GTEST_SKIP() << "shared/realdata is absent";
    const std::string real = read_bytes((real_folder / GetParam()).string());
    // The lines keep their newlines, since they are joined to the expected text below without
    // adding any.
    const std::vector<std::string> lines = lf_lines(real);
    // The distances are used in turn, one for each photo. The largest, 50 ms, is below the 100 ms
    // between epochs at 10 Hz, so a photo cannot slip in front of the epoch before its own.
    const microseconds before_epoch[] = {milliseconds{50}, milliseconds{1}, microseconds{250},
                                         microseconds{37123}, microseconds{4999}};

    std::string mrk, expected;
    std::vector<std::string> expected_events;
    std::size_t epochs = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 3)
            expected += "event manipulation: 0000 [ms] offset, " + std::string(fixed_time) +
                        "   COMMENT\n" + comment("event replacement: Flight_Timestamp.MRK");
        // The order of the conditions matters: the counter goes up only for lines that pass the
        // first two. The remainder 2 picks the 2nd, 17th and 32nd epoch and so on, so the first
        // epoch is left out and each photo has one before it.
        if (lines[i].starts_with("> ") && lines[i].size() > 35 && ++epochs % 15 == 2) {
            const date_time photo =
                parse_epoch_time(lines[i]) - before_epoch[expected_events.size() % 5];
            // Runs before the push_back, so size() + 1 is this photo's number, starting from 1.
            // The event line is then added ahead of lines[i], the epoch it has to precede.
            mrk += mrk_line(expected_events.size() + 1, photo) + "\r\n";
            expected_events.push_back(make_event_line(photo));
            expected += expected_events.back() + "\n";
        }
        expected += lines[i];
    }
    // A file without matching epochs would otherwise reduce the test to comparing an unchanged
    // copy.
    ASSERT_GT(expected_events.size(), 0u);

    temp_folder folder;
    write_bytes(folder / "real.obs", real);
    write_bytes(folder / "Flight_Timestamp.MRK", mrk);
    const std::vector<mrk_event> read = read_mrk_file(folder / "Flight_Timestamp.MRK", nullptr);
    ASSERT_EQ(read.size(), expected_events.size());
    // The generated file has no blank lines, so the last photo's number, its line and the count of
    // events are the same value.
    EXPECT_EQ(read.back().photo, std::to_string(read.size()));
    EXPECT_EQ(read.back().line, read.size());

    recording_view view;
    view.observation = folder / "real.obs";
    view.flight_record = folder / "Flight_Timestamp.MRK";
    view.flight_mode = true;
    ASSERT_EQ(process(view, test_context()), run_outcome::finished) << view.pane;
    EXPECT_NE(view.pane.find(
                  "time marks replaced, valid: " + std::to_string(expected_events.size()) + "\n"),
              std::string::npos);
    const std::string output = read_bytes(folder / "real_tm_replaced .obs");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(output == native_text(expected))
        << "output differs from the real file with its photos";
    // The first photo, worked out by hand for the one file whose times are known here.
    if (std::string_view(GetParam()) == "trimble_r8_302.14o") {
        // The first photo uses the first distance, 50 ms, ahead of the file's second epoch at
        // 20:28:15, which gives 14.95.
        EXPECT_EQ(expected_events.front(), "> 2014 10 31 20 28 14.9500000  5  0");
    }
}

INSTANTIATE_TEST_SUITE_P(Receivers, MrkRealData,
                         ::testing::Values("argonaut_ublox_demo5_303_crlf_10hz.rnx",
                                           "trimble_r8_302.14o", "ceda_polarx5_sbf2rin_303.rnx"));
