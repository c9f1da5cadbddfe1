/*
 * Drives the command line tool in two ways and checks exit status, printed text and written files.
 * Most tests call run_cli inside the test process through run_cli_with, which catches both output
 * streams in temporary files; the last two start the built tessivane-cli through a shell. Tests
 * that need input write small observation files or copy the examples into a temp_folder, so the
 * files a run leaves can be checked by name and content.
 */
#include "cli_main.hpp"
#include "converter.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// One time mark, the record with flag 5 at 03.123 s, stands between observation epochs at 03.0 s
// and 03.2 s. The tests count on exactly one valid mark and no invalid one.
const std::string valid_file = "header 1\nheader 2\nheader 3\n"
                               "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                               "> 2024 05 07 09 05 03.1230000  5  0\n"
                               "> 2024 05 07 09 05 03.2000000  0  1\nG05 2\n";
// Its only event record ends in 1 where the valid one ends in 0, and no observation epochs
// surround it. Runs on it must end with a warning, not a failure.
const std::string invalid_only = "header 1\nheader 2\nheader 3\n"
                                 "> 2024 05 07 09 05 03.1230000  5  1\n";

std::string contents_of(std::FILE* file) {
    std::string text;
    // The run leaves the stream at its end after writing. The C library also requires a
    // repositioning call between writing to a stream and reading from it.
    std::rewind(file);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

struct cli_result {
    int status;
    std::string out, err;
};

cli_result run_cli_with(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run_cli(args, out, err, false);
    // Both streams are read before fclose, because a file from tmpfile is deleted once it is
    // closed.
    cli_result result{status, contents_of(out), contents_of(err)};
    std::fclose(out);
    std::fclose(err);
    return result;
}

} // namespace

TEST(Cli, BadUsageExits64) {
    // No arguments, an offset without a file, an unknown long option beside a file, -t with no
    // value after it, and an unknown short option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"-t", "5"}, {"--bogus", "a.obs"}, {"a.obs", "-t"}, {"-x"}}) {
        const cli_result result = run_cli_with(args);
        EXPECT_EQ(result.status, cli_usage);
        EXPECT_NE(result.err.find("usage: tessivane-cli"), std::string::npos);
    }
    EXPECT_EQ(run_cli_with({"--help"}).status, cli_finished);
    EXPECT_NE(run_cli_with({"--version"}).out.find("tessivane-cli "), std::string::npos);
}

TEST(Cli, OffsetSpellingsAndThePaneOnStdout) {
    // In the first two spellings the value is an argument of its own that starts with a dash, so
    // it must be taken as the offset and not as another option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"-t", "-120"}, {"--offset", "-120"}, {"--offset=-120"}, {"-t-120"}}) {
        // Each spelling gets a fresh folder; otherwise the output file of an earlier spelling
        // would satisfy the exists check below.
        temp_folder folder;
        write_bytes(folder / "a.obs", valid_file);
        std::vector<std::string> full = args;
        full.push_back(folder / "a.obs");
        const cli_result result = run_cli_with(full);
        EXPECT_EQ(result.status, cli_finished) << result.err;
        EXPECT_EQ(result.out, "processing started\n loading RINEX file, please be patient\n"
                              "time marks, valid: 1, invalid: 0\ntime offset [ms]: -120\n"
                              "moving events: 100%\nwriting output file\nprocessing finished\n");
        EXPECT_TRUE(exists(folder / "a_-120ms_offset.obs"));
    }
}

TEST(Cli, TheWorstRunDecidesTheExitStatus) {
    temp_folder folder;
    write_bytes(folder / "good.obs", valid_file);
    write_bytes(folder / "bad.obs", invalid_only);
    // The good file comes first, so the warning has to raise a status that was already fine. The
    // exact match on err below also shows that the good file adds no message.
    cli_result result = run_cli_with({folder / "good.obs", folder / "bad.obs"});
    EXPECT_EQ(result.status, cli_warning);
    EXPECT_EQ(result.err,
              "warning: " + folder / "bad.obs" + ": no valid events found in observation file\n");

    // Here the failing file comes first: the later success and warning must not lower the status,
    // and the files after a failure must still be processed.
    result = run_cli_with({folder / "missing.obs", folder / "good.obs", folder / "bad.obs"});
    EXPECT_EQ(result.status, cli_failed);
    EXPECT_NE(result.err.find("error: " + folder / "missing.obs" + ": cannot read " +
                              folder / "missing.obs"),
              std::string::npos);
    EXPECT_NE(result.out.find("run failed: cannot read"), std::string::npos);
    EXPECT_NE(result.out.find("processing finished"), std::string::npos);
}

TEST(Cli, APathWithALineBreakIsBadUsage) {
    // Runs drop line breaks from paths, so "a\nb.obs" would quietly be "ab.obs".
    temp_folder folder;
    // This is the file a run would find if the break were dropped from the first two paths, so a
    // missing check would show up as a successful run.
    write_bytes(folder / "ab.obs", valid_file);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {folder / "a\nb.obs"}, {folder / "a\rb.obs"}, {"-f", "r\n.csv", folder / "ab.obs"}}) {
        const cli_result result = run_cli_with(args);
        EXPECT_EQ(result.status, cli_usage);
        EXPECT_NE(result.err.find("holds a line break"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Nothing was written beside the input: the arguments are refused before any file is
    // processed.
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"ab.obs"});
}

TEST(Cli, WithSeveralFilesEachReportAndMessageNamesItsFile) {
    temp_folder folder;
    write_bytes(folder / "a.obs", valid_file);
    write_bytes(folder / "novalid.obs", invalid_only);
    write_bytes(folder / "b.obs", valid_file);
    const std::string a = folder / "a.obs", novalid = folder / "novalid.obs",
                      missing = folder / "missing.obs", b = folder / "b.obs";
    // The order finished, warning, failed, finished puts each kind of ending between others, and
    // the one -t applies to all four files.
    const cli_result result = run_cli_with({"-t", "50", a, novalid, missing, b});
    EXPECT_EQ(result.status, cli_failed);
    const std::string finished = "processing started\n loading RINEX file, please be patient\n"
                                 "time marks, valid: 1, invalid: 0\ntime offset [ms]: 50\n"
                                 "moving events: 100%\nwriting output file\nprocessing finished\n";
    const std::string cannot_read = "cannot read " + missing + ": No such file or directory";
    // A blank line precedes each heading except the first. The file without valid events stops
    // after the loading line, and the unreadable one before it.
    EXPECT_EQ(result.out, "==> " + a + " <==\n" + finished + "\n==> " + novalid +
                              " <==\nprocessing started\n loading RINEX file, please be patient\n"
                              "\n==> " +
                              missing + " <==\nprocessing started\nrun failed: " + cannot_read +
                              "\n\n==> " + b + " <==\n" + finished);
    EXPECT_EQ(result.err, "warning: " + novalid +
                              ": no valid events found in observation file\n"
                              "error: " +
                              missing + ": " + cannot_read + "\n");
}

TEST(Cli, TheProgramOnTheExampleFile) {
    temp_folder folder;
    const std::string example = std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs";
    // The program writes its output and backup next to its input, so it works on a copy and the
    // examples folder stays unchanged.
    std::filesystem::copy_file(example, folder / "flight_0507.obs");
    const auto [status, out] = run_command(program_folder() + "/tessivane-cli -t 250 '" +
                                           (folder / "flight_0507.obs") + "'");
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "processing started\n loading RINEX file, please be patient\n"
                   "time marks, valid: 4, invalid: 2\ntime offset [ms]: 250\n"
                   "moving events: 100%\nwriting output file\nprocessing finished\n");
    const std::string expected =
        read_bytes(std::string(TESSIVANE_SOURCE_DIR) + "/tests/data/flight_0507_250ms_offset.obs");
    // The output holds the time of its writing after "offset, ". That stamp is replaced by the
    // fixed one in the stored file, so all other bytes can be compared exactly.
    const std::string written =
        std::regex_replace(read_bytes(folder / "flight_0507_250ms_offset.obs"),
                           std::regex("offset, \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"),
                           "offset, 2024-05-07 12:00:00");
    EXPECT_EQ(written, expected);
    // The backup must hold the input's bytes as they were before the run.
    EXPECT_EQ(read_bytes(folder / "flight_0507_backup.obs"), read_bytes(example));
}

TEST(Cli, TheProgramWithTheExampleFlightRecord) {
    temp_folder folder;
    // The example CSV is left out of the copy, so the one compared below must come from this run.
    for (const char* name : {"flight_0507.obs", "flight_0507.txt"})
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/" + name,
                                   folder / name);
    const auto [status, out] =
        run_command(program_folder() + "/tessivane-cli -f '" + (folder / "flight_0507.txt") +
                    "' '" + (folder / "flight_0507.obs") + "'");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("time marks replaced, valid: 4\n"), std::string::npos) << out;
    EXPECT_EQ(read_bytes(folder / "flight_0507.csv"),
              read_bytes(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.csv"));
    // The blank before .obs belongs to the expected file name.
    EXPECT_TRUE(exists(folder / "flight_0507_tm_replaced .obs"));
}
