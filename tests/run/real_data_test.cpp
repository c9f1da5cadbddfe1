// Real receiver files with time marks put in by the test: every byte the run does not own must
// come out as it went in, and RTKLIB must read the same observations from input and output.

#include "converter.hpp"
#include "epoch_time.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace tessivane;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

std::string event_text(date_time t) {
    // The receiver writes zero-padded fields and seven decimals.
    const std::string blank_padded = make_event_line(t);
    std::string zero_padded = blank_padded;
    for (std::size_t i = 2; i + 1 < 28; ++i)
        if (zero_padded[i] == ' ' && zero_padded[i + 1] == ' ') zero_padded[i + 1] = '0';
    return zero_padded;
}

struct marked_file {
    std::string input;    // the real file with time marks put in, its own line ends kept
    std::string expected; // what the run must write for an offset of 250 ms
    std::size_t events = 0;
};

// Puts a valid time mark 300 ms before every 20th epoch (so +250 ms lands it 50 ms before that
// epoch) and an invalid one with its comment line before every 35th.
marked_file mark_real_file(const std::string& bytes) {
    const std::string line_end = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::vector<std::string> lines = lf_lines(bytes);
    marked_file file;
    std::size_t epoch_count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string own_end = line;
        if (own_end.ends_with("\n")) own_end.replace(own_end.size() - 1, 1, line_end);
        if (i == 3)
            file.expected +=
                "event manipulation: 0250 [ms] offset, " + std::string(fixed_time) + "   COMMENT\n";
        if (line.starts_with("> ") && line.size() > 35) {
            ++epoch_count;
            const date_time t = parse_epoch_time(line);
            if (epoch_count % 20 == 2) {
                file.input += event_text(t - milliseconds(300)) + line_end;
                file.expected += make_event_line(t - milliseconds(50)) + "\n";
                ++file.events;
            }
            if (epoch_count % 35 == 3)
                file.input += event_text(t - milliseconds(10)).replace(34, 1, "1") + line_end +
                              " Time mark is not valid" + std::string(37, ' ') + "COMMENT" +
                              std::string(13, ' ') + line_end;
        }
        file.input += own_end;
        file.expected += line;
    }
    return file;
}

std::string rtklib_body(const std::string& path) {
    const std::string out = path + ".rtklib";
    const std::string command =
        "convbin -r rinex -od -os -v 3.04 '" + path + "' -o '" + out + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "convbin failed";
    const std::string text = read_bytes(out);
    return text.substr(text.find("END OF HEADER"));
}

class RealData : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(RealData, OnlyTheRunsOwnLinesChange) {
    const auto folder_of_files = real_data_folder();
    if (folder_of_files.empty()) GTEST_SKIP() << "shared/realdata is absent";
    const std::string real = read_bytes((folder_of_files / GetParam()).string());
    const marked_file file = mark_real_file(real);
    ASSERT_GT(file.events, 0u);

    temp_folder folder;
    write_bytes(folder / "real.obs", file.input);
    recording_view view;
    view.observation = folder / "real.obs";
    view.offset = "250";
    ASSERT_EQ(process(view, test_context()), run_outcome::finished) << view.pane;
    const std::string output = read_bytes(folder / "real_250ms_offset.obs");
    EXPECT_TRUE(output == native_text(file.expected))
        << "output differs from the real file with its events";
    EXPECT_EQ(read_bytes(folder / "real_backup.obs"), file.input);
    EXPECT_NE(view.pane.find("time marks, valid: " + std::to_string(file.events)),
              std::string::npos);
}

// RTKLIB reads the same observations from the output as from the real file.
TEST_P(RealData, RtklibReadsTheSameObservations) {
#ifdef _WIN32
    GTEST_SKIP() << "RTKLIB's convbin is not run on Windows";
#endif
    if (std::system("command -v convbin >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "RTKLIB's convbin is not installed";
    const auto folder_of_files = real_data_folder();
    if (folder_of_files.empty()) GTEST_SKIP() << "shared/realdata is absent";
    const std::string real = read_bytes((folder_of_files / GetParam()).string());
    const marked_file file = mark_real_file(real);
    temp_folder folder;
    write_bytes(folder / "real.obs", file.input);
    recording_view view;
    view.observation = folder / "real.obs";
    view.offset = "250";
    ASSERT_EQ(process(view, test_context()), run_outcome::finished) << view.pane;
    write_bytes(folder / "plain.obs", real);
    const std::string plain = rtklib_body(folder / "plain.obs");
    ASSERT_NE(plain.find("\n> "), std::string::npos) << plain.substr(0, 200);
    EXPECT_TRUE(plain == rtklib_body(folder / "real_250ms_offset.obs"))
        << "RTKLIB reads other observations from the output";
}

INSTANTIATE_TEST_SUITE_P(Receivers, RealData,
                         ::testing::Values("ceda_polarx5_sbf2rin_303.rnx",
                                           "argonaut_ublox_demo5_303_crlf_10hz.rnx",
                                           "trimble_r8_302.14o", "leica_gr25_converto_302.rnx"));
