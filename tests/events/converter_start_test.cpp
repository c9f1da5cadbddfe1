#include "converter.hpp"
#include "native_path.hpp"
#include "test_support.hpp"
#include "windows_command_line.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "windows_text.hpp"

#include <windows.h>

#include <shellapi.h>
#endif

using namespace tessivane;
using namespace tessivane::testing;

namespace {

#ifdef _WIN32
constexpr const char* program_suffix = ".exe";
#else
constexpr const char* program_suffix = "";
#endif

// Paths that a shell or a careless command line would split or change.
const std::vector<std::string> hostile_paths = {
    "C:\\Daten\\Flug M\xc3\xbcller\\f.txt",
    "quote\"inside.txt",
    "\"quoted whole\"",
    "trailing backslash\\",
    "trailing blank and backslashes \\\\",
    "\\\\server\\share\\x y\\",
    "back\\\"slash quote",
    "tab\there",
    "\xe6\x9d\xb1\xe4\xba\xac photo $HOME %PATH% ;&|<>",
    "",
};

} // namespace

TEST(WindowsCommandLine, QuotesByTheRulesCommandLineToArgvWReads) {
    // Backslashes count as escapes only in front of a quote. So the one ending "C:\a b\" is
    // doubled before the closing quote, the one in a\"b c becomes three (doubled, plus one for the
    // quote itself), and the two in a\\b c stay two.
    const struct {
        std::string argument, quoted;
    } cases[] = {
        {"plain", "plain"},
        {"C:\\no\\blanks\\", "C:\\no\\blanks\\"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\a b\\", "\"C:\\a b\\\\\""},
        {"a\\\"b c", "\"a\\\\\\\"b c\""},
        {"a\\\\b c", "\"a\\\\b c\""},
        {"tab\there", "\"tab\there\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(windows_command_line({"C:\\Program Files\\t.exe", "x", "a b"}),
              "\"C:\\Program Files\\t.exe\" x \"a b\"");
}

#ifdef _WIN32
TEST(WindowsCommandLine, CommandLineToArgvWReadsEachArgumentBack) {
    std::vector<std::string> line = {"C:\\Program Files\\prog.exe"};
    // The hostile paths follow an ordinary program path because CommandLineToArgvW reads the first
    // argument by simpler rules, without backslash escapes.
    line.insert(line.end(), hostile_paths.begin(), hostile_paths.end());
    int count = 0;
    wchar_t** read = CommandLineToArgvW(wide_from_utf8(windows_command_line(line)).c_str(), &count);
    ASSERT_NE(read, nullptr);
    std::vector<std::string> back;
    for (int i = 0; i < count; ++i)
        back.push_back(utf8_from_wide(read[i]));
    // The array and its strings are one block, so it is freed only after every argument has been
    // copied into back.
    LocalFree(read);
    EXPECT_EQ(back, line);
}
#endif

TEST(ConverterStart, HostilePathsReachTheConverterWhole) {
    // The stand-in converter lies in a folder with a blank and a non-ASCII letter, as it would
    // under "C:\Program Files".
    temp_folder folder;
    const std::string script_path = folder / "Programme M\xc3\xbcller";
    std::filesystem::create_directories(path_of(script_path));
    std::filesystem::copy_file(path_of(program_folder() + "/argv_echo" + program_suffix),
                               path_of(script_path + "/TXTlogToCSVtool" + program_suffix));
    // The paths are taken in pairs, as log and CSV: 0 with 1, 2 with 3 and so on. The list needs
    // an even length, or its last path would go untested.
    for (std::size_t i = 0; i + 1 < hostile_paths.size(); i += 2) {
        const std::string& txt = hostile_paths[i];
        const std::string& csv = hostile_paths[i + 1];
        // Without this, a converter that never started would leave the previous pair's record to
        // be read.
        std::filesystem::remove(path_of(script_path + "/arguments.txt"));
        run_converter(script_path, txt, csv, [] {});
        EXPECT_EQ(read_bytes(script_path + "/arguments.txt"), txt + "\n" + csv + "\n") << txt;
    }
}
