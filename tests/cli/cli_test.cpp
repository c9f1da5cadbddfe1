/*
 * Checks the command line from the outside: exit statuses, the exact text on both output streams,
 * and the files a run leaves in its folder. Many tests call the command line in this process
 * through run_cli_with, which keeps output and errors apart; others start the built program with
 * run_program and check its output as one text. Inputs are either tiny files written on the spot
 * or copies of the examples, placed in a temporary folder so that a listing shows whatever was
 * added. Outputs that carry the time of the run get a fixed stamp before they are compared.
 */
#include "cli_main.hpp"
#include "cli_support.hpp"
#include "converter.hpp"
#include "native_path.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// Three header lines and a single event that does not count as valid. A run on it ends with a
// warning and its report stops after the loading line, which makes it the warning case for several
// tests.
const std::string invalid_only = "header 1\nheader 2\nheader 3\n"
                                 "> 2024 05 07 09 05 03.1230000  5  1\n";

} // namespace

TEST(Cli, BadUsageExits64) {
    // In turn: no arguments, an option but no file, an unknown option, an option at the end
    // without its value, and an unknown short option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-t", "5"}, {"--bogus", "a.obs"}, {"a.obs", "-t"}, {"-x"}}) {
        const cli_result result = run_cli_with(args);
        EXPECT_EQ(result.status, cli_usage);
        EXPECT_NE(result.err.find("usage: tessivane-cli"), std::string::npos);
    }
    // Asking for help is no mistake: the text goes to standard output with the normal status,
    // whereas bad usage prints its usage line on the error stream.
    EXPECT_EQ(run_cli_with({"--help"}).status, cli_finished);
    EXPECT_NE(run_cli_with({"--help"}).out.find("or a DJI RTK drone's .MRK"), std::string::npos);
    EXPECT_NE(run_cli_with({"--version"}).out.find("tessivane-cli "), std::string::npos);
}

TEST(Cli, OffsetSpellingsAndThePaneOnStdout) {
    // The value may stand alone, follow an equals sign or be attached to the short option. Its
    // leading minus must be read as a sign and not as the start of another option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-t", "-120"}, {"--offset", "-120"}, {"--offset=-120"}, {"-t-120"}}) {
        temp_folder folder;
        write_bytes(folder / "a.obs", one_mark_file);
        std::vector<std::string> full = args;
        // The file goes last, after the offset in each of its spellings.
        full.push_back(folder / "a.obs");
        const cli_result result = run_cli_with(full);
        EXPECT_EQ(result.status, cli_finished) << result.err;
        EXPECT_EQ(result.out, "processing started\n loading RINEX file, please be patient\n"
                              "time marks, valid: 1, invalid: 0\ntime offset [ms]: -120\n"
                              "moving events: 100%\nwriting output file\nprocessing finished\n");
        // The sign becomes part of the file name, so -120 and 120 give different outputs.
        EXPECT_TRUE(exists(folder / "a_-120ms_offset.obs"));
    }
}

TEST(Cli, TheWorstRunDecidesTheExitStatus) {
    temp_folder folder;
    write_bytes(folder / "good.obs", one_mark_file);
    write_bytes(folder / "bad.obs", invalid_only);
    // A run without valid events raises the status from finished to warning, even though the other
    // file went well.
    cli_result result = run_cli_with({folder / "good.obs", folder / "bad.obs"});
    EXPECT_EQ(result.status, cli_warning);
    EXPECT_EQ(result.err,
              "warning: " + folder / "bad.obs" + ": no valid events found in observation file\n");

    // The failing file stands first and the warning last, so the result can be neither that of the
    // last run nor that of the first warning. The later files still have to be processed, which
    // the "processing finished" below shows.
    result = run_cli_with({folder / "missing.obs", folder / "good.obs", folder / "bad.obs"});
    EXPECT_EQ(result.status, cli_failed);
    EXPECT_NE(result.err.find("error: " + folder / "missing.obs" + ": cannot read " +
                              folder / "missing.obs"),
              std::string::npos);
    // The failure appears in the report on standard output as well as on the error stream.
    EXPECT_NE(result.out.find("run failed: cannot read"), std::string::npos);
    EXPECT_NE(result.out.find("processing finished"), std::string::npos);
}

TEST(Cli, APathWithALineBreakIsBadUsage) {
    // Runs drop line breaks from paths, so "a\nb.obs" would quietly be "ab.obs".
    temp_folder folder;
    // The file that the shortened path would name does exist, so a run that merely dropped the
    // break would succeed and be noticed here.
    write_bytes(folder / "ab.obs", one_mark_file);
    // A line feed, a carriage return, and a break in the value of an option rather than in the
    // observation file.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {folder / "a\nb.obs"}, {folder / "a\rb.obs"}, {"-f", "r\n.csv", folder / "ab.obs"}}) {
        const cli_result result = run_cli_with(args);
        EXPECT_EQ(result.status, cli_usage);
        EXPECT_NE(result.err.find("holds a line break"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Neither an output nor a backup was made from the existing file.
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"ab.obs"});
}

TEST(Cli, WithSeveralFilesEachReportAndMessageNamesItsFile) {
    temp_folder folder;
    write_bytes(folder / "a.obs", one_mark_file);
    write_bytes(folder / "novalid.obs", invalid_only);
    write_bytes(folder / "b.obs", one_mark_file);
    // The order on the command line is success, warning, failure, success, so a good run follows
    // each kind of trouble or precedes it.
    const std::string a = folder / "a.obs", novalid = folder / "novalid.obs",
                      missing = folder / "missing.obs", b = folder / "b.obs";
    const cli_result result = run_cli_with({"-t", "50", a, novalid, missing, b});
    EXPECT_EQ(result.status, cli_failed);
    // The complete report of a good run. It appears twice in the expected output, once for each
    // good file.
    const std::string finished = "processing started\n loading RINEX file, please be patient\n"
                                 "time marks, valid: 1, invalid: 0\ntime offset [ms]: 50\n"
                                 "moving events: 100%\nwriting output file\nprocessing finished\n";
    const std::string cannot_read = "cannot read " + missing + ": No such file or directory";
    // Each report starts with a heading that names its file, and an empty line separates it from
    // the one before. The file without valid events and the missing one end their reports early,
    // the latter with the reason.
    EXPECT_EQ(result.out, "==> " + a + " <==\n" + finished + "\n==> " + novalid +
                              " <==\nprocessing started\n loading RINEX file, please be patient\n"
                              "\n==> " +
                              missing + " <==\nprocessing started\nrun failed: " + cannot_read +
                              "\n\n==> " + b + " <==\n" + finished);
    // Only the two troubled files are mentioned here, in the order of their runs, each message
    // with its path in front.
    EXPECT_EQ(result.err, "warning: " + novalid +
                              ": no valid events found in observation file\n"
                              "error: " +
                              missing + ": " + cannot_read + "\n");
}

TEST(Cli, TheProgramOnTheExampleFile) {
    temp_folder folder;
    const std::string example = std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs";
    std::filesystem::copy_file(example, folder / "flight_0507.obs");
    const auto [status, out] =
        run_program({cli_program(), "-t", "250", folder / "flight_0507.obs"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "processing started\n loading RINEX file, please be patient\n"
                   "time marks, valid: 4, invalid: 2\ntime offset [ms]: 250\n"
                   "moving events: 100%\nwriting output file\nprocessing finished\n");
    const std::string expected = native_text(
        read_bytes(std::string(TESSIVANE_SOURCE_DIR) + "/tests/data/flight_0507_250ms_offset.obs"));
    // The output states when it was made. That stamp is replaced by the one the stored file holds,
    // since otherwise the comparison would fail on every run.
    const std::string written =
        std::regex_replace(read_bytes(folder / "flight_0507_250ms_offset.obs"),
                           std::regex("offset, \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"),
                           "offset, 2024-05-07 12:00:00");
    EXPECT_EQ(written, expected);
    // The backup must equal the untouched example byte for byte, so it is compared without any
    // conversion.
    EXPECT_EQ(read_bytes(folder / "flight_0507_backup.obs"), read_bytes(example));
}

TEST(Cli, TheProgramWithTheExampleFlightRecord) {
    temp_folder folder;
    for (const char* name : {"flight_0507.obs", "flight_0507.txt"})
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/" + name,
                                   folder / name);
    // Here the marks come from the flight record. Besides the new observation file, the run writes
    // the record's events as a CSV next to the record.
    const auto [status, out] =
        run_program({cli_program(), "-f", folder / "flight_0507.txt", folder / "flight_0507.obs"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("time marks replaced, valid: 4\n"), std::string::npos) << out;
    EXPECT_EQ(
        read_bytes(folder / "flight_0507.csv"),
        native_text(read_bytes(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.csv")));
    // The space before the extension belongs to the file name.
    EXPECT_TRUE(exists(folder / "flight_0507_tm_replaced .obs"));
}

TEST(Cli, ListPrintsATableAndWritesNothing) {
    temp_folder folder;
    const std::string example = std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs";
    std::filesystem::copy_file(example, folder / "flight_0507.obs");
    write_bytes(folder / "bad.obs", invalid_only);
    const std::string obs = folder / "flight_0507.obs";
    const auto [status, out] = run_program({cli_program(), "--list", "-t", "250", obs});
    EXPECT_EQ(status, 0) << out;
    // Rows checked against the written output elsewhere; here the table as the user gets it.
    const std::string header = "mark,source,input_line,status,time_as_read,time_in_gps,"
                               "time_after_offset,epoch,output_line,seconds_since_previous,"
                               "shared_epoch,photo\n";
    // Mark 2 shows how the columns relate: read at 02.35, plus 250 ms gives 02.60, and the next
    // epoch is 02.80. The seconds count from the previous valid mark as read, 02.35 - 01.30 =
    // 1.05. Mark 4 passes over the invalid mark 3 in the same way: 03.05 - 02.35 = 0.70. Invalid
    // marks keep their number, line, status and time, and leave the other columns empty.
    const std::string rows =
        "1," + obs +
        ",72,valid,2024-05-07 09:05:01.3000000,,"
        "2024-05-07 09:05:01.5500000,2024-05-07 09:05:01.6000000,81,,no,\n"
        "2," +
        obs +
        ",113,valid,2024-05-07 09:05:02.3500000,,"
        "2024-05-07 09:05:02.6000000,2024-05-07 09:05:02.8000000,130,1.0500000,no,\n"
        "3," +
        obs +
        ",138,invalid,2024-05-07 09:05:02.9000000,,,,,,,\n"
        "4," +
        obs +
        ",148,valid,2024-05-07 09:05:03.0500000,,"
        "2024-05-07 09:05:03.3000000,2024-05-07 09:05:03.4000000,155,0.7000000,no,\n"
        "5," +
        obs +
        ",205,valid,2024-05-07 09:05:04.5200000,,"
        "2024-05-07 09:05:04.7700000,2024-05-07 09:05:04.8000000,212,1.4700000,no,\n"
        "6," +
        obs + ",222,invalid,2024-05-07 09:05:05.0000000,,,,,,,\n";
    EXPECT_EQ(out, header + rows);
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"bad.obs", "flight_0507.obs"}));

    cli_result result = run_cli_with({"--list", folder / "bad.obs"});
    EXPECT_EQ(result.status, cli_warning);
    // The header is printed even when there is no row to follow it.
    EXPECT_EQ(result.out, header);
    // With a single file the warning does not repeat its path, unlike the messages of a run over
    // several files.
    EXPECT_EQ(result.err, "warning: no valid events found in observation file\n");
    // An offset that is no number fails the run rather than the usage check, so the header still
    // appears.
    result = run_cli_with({"--list", "-t", "x", obs});
    EXPECT_EQ(result.status, cli_failed);
    EXPECT_EQ(result.out, header);
    // Several files make one table: one header row, each row naming its file as given.
    result = run_cli_with({"--list", "-t", "250", obs, folder / "bad.obs", obs});
    EXPECT_EQ(result.status, cli_warning);
    // The file without valid events adds no rows and only raises the status. The numbering starts
    // again at 1 for each file, which is why the same block of rows appears twice.
    EXPECT_EQ(result.out, header + rows + rows);
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"bad.obs", "flight_0507.obs"}));
}

TEST(Cli, ListNamesATextLogAndItsLinesAndTheTimesInGps) {
    temp_folder folder;
    // One mark of the file's own at 03.0 and one epoch at 04.0, the epoch in front of which the
    // record's event has to be placed.
    write_bytes(folder / "f.obs", "h\nh\nh\n> 2024 05 07 09 05 03.0000000  5  0\n"
                                  "> 2024 05 07 09 05 04.0000000  0  1\nG05 1\n");
    // The value changes from 0 to 1 on the third line, counting the comment line. That line is the
    // event expected below.
    write_bytes(folder / "log.txt", "# flight\n2024-05-07 09:04:45.5 0\n2024-05-07 09:04:45.6 1\n");
    const auto [status, out] = run_program(
        {cli_program(), "--list", "--record-time=utc", "-f", folder / "log.txt", folder / "f.obs"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\n1," + folder / "log.txt" +
                       ",3,valid,2024-05-07 09:04:45.6000000,"
                       "2024-05-07 09:05:03.6000000,2024-05-07 09:05:03.6000000,"
                       "2024-05-07 09:05:04.0000000,"),
              std::string::npos)
        << out;
    // Listing must not write the CSV that a normal run makes from a flight record.
    EXPECT_FALSE(exists(folder / "log.csv"));
    // There is no -f either, but the complaint has to be about the value that cannot be read.
    const cli_result bad = run_cli_with({"--record-time", "cet", folder / "f.obs"});
    EXPECT_EQ(bad.status, cli_usage);
    EXPECT_NE(bad.err.find("record time must be gps, utc, utc+HH:MM or utc-HH:MM, not 'cet'"),
              std::string::npos)
        << bad.err;
}

TEST(Cli, TheProgramWithTheExampleMrk) {
    temp_folder folder;
    for (const char* name : {"rtk_0612.obs", "rtk_0612_Timestamp.MRK"})
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/" + name,
                                   folder / name);
    const auto [status, out] = run_program(
        {cli_program(), "-f", folder / "rtk_0612_Timestamp.MRK", folder / "rtk_0612.obs"});
    EXPECT_EQ(status, 0) << out;
    // The observation file has no marks of its own, so the report counts none as replaced while
    // all five photos of the record are placed.
    EXPECT_EQ(out, "processing started\n loading DJI Flight Record file, please be patient\n"
                   " loading RINEX file, please be patient\ntime marks replaced, valid: 5\n"
                   "time marks of the observation file, valid: 0, invalid: 0: replaced by the "
                   "flight record's events\n"
                   "moving events: 100%\nwriting output file\nprocessing finished\n");
    // The input with its comment lines and each photo in front of the first later epoch.
    std::string expected = read_bytes(folder / "rtk_0612.obs");
    // The first "ROVER" marks the place where the two comment lines go in, so it must not occur
    // earlier in the example.
    const std::size_t fourth_line = expected.find("ROVER");
    expected.insert(fourth_line, "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   "
                                 "COMMENT\nevent replacement: rtk_0612_Timestamp.MRK           "
                                 "        COMMENT\n");
    // Each pair holds the event line to be inserted and the epoch it has to precede: the photo at
    // 0.7123450 goes before the epoch at 0.8. The event lines pad the month with a space, "2024
    // 6", where the file's epochs have "2024 06".
    for (const auto& [photo, epoch] : std::vector<std::pair<std::string, std::string>>{
             {"> 2024  6 12 10 20  0.7123450  5  0", "> 2024 06 12 10 20  0.8000000"},
             {"> 2024  6 12 10 20  1.9051230  5  0", "> 2024 06 12 10 20  2.0000000"},
             {"> 2024  6 12 10 20  3.1044400  5  0", "> 2024 06 12 10 20  3.2000000"},
             {"> 2024  6 12 10 20  4.3880210  5  0", "> 2024 06 12 10 20  4.4000000"},
             {"> 2024  6 12 10 20  5.5013770  5  0", "> 2024 06 12 10 20  5.6000000"}}) {
        // Searched from the start each time, because every insertion shifts what follows. Lines
        // already inserted cannot match, as their month is written differently.
        const std::size_t at = expected.find(epoch);
        ASSERT_NE(at, std::string::npos) << epoch;
        expected.insert(at, photo + "\n");
    }
    // The expected text above holds a fixed stamp, so the time of this run is replaced by the same
    // one.
    const std::string written =
        std::regex_replace(read_bytes(folder / "rtk_0612_tm_replaced .obs"),
                           std::regex("offset, \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"),
                           "offset, 2024-05-07 12:00:00");
    EXPECT_EQ(written, native_text(expected));
}

#ifdef _WIN32
namespace {

// The files a report of several runs names, in its order.
std::vector<std::string> reported_files(const std::string& out) {
    std::vector<std::string> files;
    // Multiline makes the anchors match at every line, so each heading in the report is found. The
    // first group is the path alone.
    const std::regex heading("^==> (.*) <==$", std::regex::multiline);
    for (std::sregex_iterator at(out.begin(), out.end(), heading), end; at != end; ++at)
        files.push_back((*at)[1]);
    return files;
}

// The files a --list table names in its source column, each once, in order.
std::vector<std::string> listed_files(const std::string& out) {
    std::vector<std::string> files;
    // Only rows beginning with a mark number match, which leaves out the header and any messages.
    // The path ends at the next comma, so the test's paths must not contain one.
    const std::regex row("^[0-9]+,([^,]*),", std::regex::multiline);
    // Comparing with the last name alone is enough to drop repeats, since the rows of one file
    // stand together. A file listed again later would show up twice.
    for (std::sregex_iterator at(out.begin(), out.end(), row), end; at != end; ++at)
        if (files.empty() || files.back() != (*at)[1]) files.push_back((*at)[1]);
    return files;
}

} // namespace

TEST(Cli, WildcardsInAPathsLastPartRunEveryMatchingFileInNameOrder) {
    // cmd hands "*" and "?" to the program, which must expand them itself.
    temp_folder folder;
    // Name order compares capitals, as NTFS lists a folder: "FIGHT" before "F_A".
    const std::vector<std::string> in_order = {"fight", "f_a", "F_B", "f_c", "F_D", "f_e", "f_f"};
    for (const std::string& name : in_order)
        write_bytes(folder / name + ".obs", one_mark_file);
    // Names that "f*.obs" must leave alone. They hold the same valid content as the others, so
    // running one by mistake would produce extra files.
    std::vector<std::string> others = {"other.obs", "flight_x.obsx", "f_y.txt", "nodot"};
    for (const std::string& name : others)
        write_bytes(folder / name, one_mark_file);
    // A folder whose name fits the pattern, to show that only files are taken.
    std::filesystem::create_directory(path_of(folder / "f_z.obs"));

    // Each is run, in name order; "flight_x.obsx" matches "f*.obs" through its
    // short name "FLIGHT~1.OBS", but the long name decides; the folder "f_z.obs" is not run.
    auto [status, out] = run_program({cli_program(), "-t", "50", folder / "f*.obs"});
    EXPECT_EQ(status, cli_finished) << out;
    // The near misses are expected to stay as they are, without outputs or backups, so they start
    // the list of files expected afterwards.
    std::vector<std::string> expected, written = others;
    for (const std::string& name : in_order) {
        expected.push_back(folder / name + ".obs");
        // Each matching file ends up as three: itself, the output and the backup.
        for (const char* ending : {".obs", "_50ms_offset.obs", "_backup.obs"})
            written.push_back(name + ending);
    }
    EXPECT_EQ(reported_files(out), expected);
    written.push_back("f_z.obs");
    // Brought into plain string order for the comparison with the folder listing, because the
    // names above are in the order that ignores capitals.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(files_in(folder.path()), written);

    // '?' is one character; the folder part stays as typed, here with forward slashes.
    std::string typed_folder = folder / "";
    std::replace(typed_folder.begin(), typed_folder.end(), '\\', '/');
    std::tie(status, out) = run_program({cli_program(), "--list", typed_folder + "?_?.obs"});
    EXPECT_EQ(status, cli_finished) << out;
    expected.clear();
    // Of the matching names only "fight" is not of the form "?_?". The outputs and backups of the
    // first run are too long for it, and the folder "f_z.obs" fits but is again passed over.
    for (const std::string& name : in_order)
        if (name.size() == 3) expected.push_back(typed_folder + name + ".obs");
    EXPECT_EQ(listed_files(out), expected);

    // What matches nothing reaches the run as typed; "*.*" also takes names without a dot.
    std::tie(status, out) =
        run_program({cli_program(), "--list", folder / "none*.obs", folder / "nodot*.*"});
    // The pattern without a match fails like any missing file, yet the other argument is still
    // listed.
    EXPECT_EQ(status, cli_failed) << out;
    EXPECT_EQ(listed_files(out), (std::vector<std::string>{folder / "nodot"}));
    EXPECT_NE(out.find("error: " + folder / "none*.obs" + ": cannot read " + folder / "none*.obs"),
              std::string::npos)
        << out;
}
#endif

TEST(Cli, OptionsThatWouldDoNothingAreBadUsageThatSaysWhy) {
    temp_folder folder;
    write_bytes(folder / "f.obs", one_mark_file);
    // Each case pairs a command line with a part of the explanation it must give.
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--record-time", "utc", folder / "f.obs"},
         "--record-time gives the time scale of a flight record: it goes with -f FILE"},
        {{"--list", "--record-time", "gps", folder / "f.obs"}, "it goes with -f FILE"},
        {{"--record-time", "utc", "-f", folder / "f_Timestamp.MRK", folder / "f.obs"},
         "--record-time does not go with an MRK record: its times are GPS time"},
        {{"-f", folder / "x.mrk", "--record-time=utc+02:00", folder / "f.obs"},
         "does not go with an MRK record"},
        // A forgotten offset takes the file's name.
        {{"-t", folder / "f.obs"},
         "the offset '" + folder / "f.obs" +
             "' does not read as milliseconds (is the number after -t missing?), and no "
             "observation file is given"},
    };
    // The MRK records named above do not exist in the folder. The usage message has to come all
    // the same, so the kind of record is judged by its name before anything is read.
    for (const auto& c : cases) {
        const cli_result result = run_cli_with(c.args);
        EXPECT_EQ(result.status, cli_usage) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // The observation file is valid, so any run that had started would have left an output or a
    // backup here.
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"f.obs"});
    // A forgotten file after a good offset is still just that.
    EXPECT_NE(run_cli_with({"-t", "250"}).err.find("no observation file given"), std::string::npos);
}

TEST(Cli, AnObsEndingInCapitalsGetsTheNamePiecesInFrontOfIt) {
    temp_folder folder;
    // Capitals throughout, and a mixture, since the comparison of the ending must not depend on
    // one spelling.
    for (const char* name : {"flight.OBS", "other.Obs"}) {
        write_bytes(folder / name, one_mark_file);
        const cli_result result = run_cli_with({"-t", "50", folder / name});
        EXPECT_EQ(result.status, cli_finished) << result.err;
    }
    // The pieces stand before the ending, and the ending keeps its own spelling: "other.Obs" gives
    // "other_50ms_offset.Obs".
    EXPECT_EQ(files_in(folder.path()),
              (std::vector<std::string>{"flight.OBS", "flight_50ms_offset.OBS", "flight_backup.OBS",
                                        "other.Obs", "other_50ms_offset.Obs", "other_backup.Obs"}));
    EXPECT_EQ(read_bytes(folder / "flight_backup.OBS"), one_mark_file);
    // Every other name keeps its pieces where they were.
    write_bytes(folder / "a.obs.OBS", one_mark_file);
    // With no -t the offset is 0, and the output name says so. In a name with two endings the
    // piece goes in front of the first ".obs", not the last.
    EXPECT_EQ(run_cli_with({folder / "a.obs.OBS"}).status, cli_finished);
    EXPECT_TRUE(exists(folder / "a_0ms_offset.obs.OBS"));
}
