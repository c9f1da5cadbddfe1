/*
 * Runs the command line program on paths with blanks and non-ASCII characters, and checks that
 * outputs are replaced as a whole. The tests work in a temporary folder below unicode_folder and
 * compare the bytes of the files left there. The atomic_file test calls the classes directly,
 * while the other two start the program as a separate process and judge it by its exit status and
 * files.
 */
#include "atomic_file.hpp"
#include "converter.hpp"
#include "native_path.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

std::string cli_program() {
    return program_folder() + "/tessivane-cli";
}

// A folder like "C:\Daten\Flug Müller" inside a fresh temporary folder.
std::string unicode_folder(const temp_folder& folder) {
    // The two escaped bytes are the UTF-8 form of the umlaut, so paths stay UTF-8 strings here and
    // go through path_of before std::filesystem sees them.
    const std::string path = folder / "Daten" + "/Flug M\xc3\xbcller";
    std::filesystem::create_directories(path_of(path));
    return path;
}

} // namespace

TEST(UnicodePaths, TheCommandLineRunsOnBlankAndNonAsciiNames) {
    temp_folder folder;
    const std::string here = unicode_folder(folder);
    // The file name itself holds a blank, an umlaut and characters of no European code page.
    const std::string name = "\xc3\x9c"
                             "berflug \xe6\x9d\xb1\xe4\xba\xac";
    write_bytes(here + "/" + name + ".obs", one_mark_file);
    write_bytes(here + "/" + name + ".txt", "2024-05-07 09:05:03.15 1\n");
    auto [status, out] = run_program({cli_program(), "-t", "50", here + "/" + name + ".obs"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_bytes(here + "/" + name + "_backup.obs"), one_mark_file);
    const std::string shifted = read_bytes(here + "/" + name + "_50ms_offset.obs");
    // The seconds expected here, 3.1730000, already include the 50 ms given with -t.
    EXPECT_NE(shifted.find(native_text("G05 1\n> 2024  5  7  9  5  3.1730000  5  0\n")),
              std::string::npos)
        << shifted;

    // The flight log goes through the converter, whose arguments carry the same names.
    std::tie(status, out) =
        run_program({cli_program(), "-f", here + "/" + name + ".txt", here + "/" + name + ".obs"});
    EXPECT_EQ(status, 0) << out;
    // The log's "03.15" is written out to six decimals, and its trailing 1 becomes the source
    // line. The row ends there, without the three position columns of the header.
    EXPECT_EQ(read_bytes(here + "/" + name + ".csv"),
              native_text("time_stamp,is_photo,source_line,latitude,longitude,height\n"
                          "2024/05/07 09:05:03.150000,Yes,1\n"));
    const std::string replaced = read_bytes(here + "/" + name + "_tm_replaced .obs");
    EXPECT_NE(replaced.find(native_text("event replacement: " + name + ".csv")), std::string::npos)
        << replaced;
    // In this mode the mark takes the log's time, 3.15 s, and no offset is added.
    EXPECT_NE(replaced.find(native_text("G05 1\n> 2024  5  7  9  5  3.1500000  5  0\n")),
              std::string::npos)
        << replaced;
}

TEST(AtomicReplace, AnExistingOutputIsReplacedWholeOrKept) {
    temp_folder folder;
    const std::string here = unicode_folder(folder);
    const std::string target = here + "/out put.obs";
    // Longer than "new\n", so that writing over the old bytes without cutting the file would leave
    // a tail and fail the later comparison.
    write_bytes(target, "older output, longer than the new one\r\n");
    {
        // Leaving this scope without commit() must discard what was written and keep the target.
        atomic_file dropped(target);
        dropped.write("never committed\n");
    }
    EXPECT_EQ(read_bytes(target), "older output, longer than the new one\r\n");
    {
        atomic_file out(target);
        out.write("new\n");
        out.commit();
    }
    EXPECT_EQ(read_bytes(target), "new\n");
    // A CR LF, a lone LF and a byte that is not valid UTF-8 show that the copy translates nothing.
    write_bytes(here + "/source.obs", "byte\r\nexact\n\xff");
    copy_file_atomically(here + "/source.obs", target, [] {});
    EXPECT_EQ(read_bytes(target), "byte\r\nexact\n\xff");
    // No part file is left beside the target.
    EXPECT_EQ(files_in(path_of(here)), (std::vector<std::string>{"out put.obs", "source.obs"}));
}

TEST(AtomicReplace, ARunReplacesItsEarlierOutputAndBackup) {
    temp_folder folder;
    const std::string here = unicode_folder(folder);
    write_bytes(here + "/f.obs", one_mark_file);
    // Both names this run writes to are already taken, so the run has to replace them rather than
    // fail or choose other names.
    write_bytes(here + "/f_backup.obs", "an older backup");
    write_bytes(here + "/f_50ms_offset.obs", "an older output");
    const auto [status, out] = run_program({cli_program(), "-t", "50", here + "/f.obs"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_bytes(here + "/f_backup.obs"), one_mark_file);
    EXPECT_NE(read_bytes(here + "/f_50ms_offset.obs").find("3.1730000  5  0"), std::string::npos);
    EXPECT_EQ(files_in(path_of(here)),
              (std::vector<std::string>{"f.obs", "f_50ms_offset.obs", "f_backup.obs"}));
}
