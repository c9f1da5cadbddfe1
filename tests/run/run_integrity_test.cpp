// Runs over files whose shape once broke the rewrite, and over files that change while they
// are read.

#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;

TEST(RunIntegrity, EarlyEpochAndALoneMarkFarIntoTheFile) {
    // An epoch among the first three lines, the only valid mark after the first megabytes and
    // earlier than that epoch, then a long stretch without marks.
    std::string bytes = "> 2024 05 07 09 05 04.0000000  0  1\nh2\nh3\n";
    for (int i = 0; i < 200000; ++i)
        bytes += "G05 1\n";
    bytes += "> 2024 05 07 09 05 03.0000000  5  0\n";
    for (int i = 0; i < 3000000; ++i)
        bytes += "G05 1\n";
    temp_folder folder;
    write_bytes(folder / "f.obs", bytes);
    recording_view view;
    view.observation = folder / "f.obs";
    ASSERT_EQ(process(view, test_context()), run_outcome::finished) << view.pane;
    const std::string out = read_bytes(folder / "f_0ms_offset.obs");
    EXPECT_TRUE(out.starts_with(native_text("> 2024  5  7  9  5  3.0000000  5  0\n"
                                            "> 2024 05 07 09 05 04.0000000  0  1\nh2\nh3\n"
                                            "event manipulation")));
    const std::string comment =
        "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   COMMENT\n";
    EXPECT_EQ(out.size(), native_text(bytes).size() + native_text(comment).size());
}

TEST(RunIntegrity, AFileThatChangesWhileItIsReadGivesNoOutput) {
    const std::string bytes = "h1\nh2\nh3\n> 2024 05 07 09 05 03.0000000  0  1\n"
                              "> 2024 05 07 09 05 03.1000000  5  0\n"
                              "> 2024 05 07 09 05 03.2000000  0  1\n";
    const struct {
        const char* name;
        std::string now;
    } changes[] = {{"grown", bytes + "G05 1\n"},
                   {"shrunk", bytes.substr(0, 40)},
                   {"same size, other bytes", std::string(bytes.size(), 'x')}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        temp_folder folder;
        write_bytes(folder / "f.obs", bytes);
        recording_view view;
        view.observation = folder / "f.obs";
        // The first event's progress comes while the output is being written.
        bool changed = false;
        view.on_pump = [&] {
            if (changed || view.pane.find("moving events") == std::string::npos) return;
            changed = true;
            write_bytes(folder / "f.obs", change.now);
            std::filesystem::last_write_time(folder / "f.obs",
                                             std::filesystem::last_write_time(folder / "f.obs") +
                                                 std::chrono::seconds(2));
        };
        try {
            process(view, test_context());
            ADD_FAILURE() << "the run finished";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), folder / "f.obs" + " changed while it was being read");
        }
        EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"f.obs", "f_backup.obs"}));
    }
}

TEST(RunIntegrity, TheBackupIsWholeOnceLoadingShowsAndACancelLeavesNoPart) {
    // Large enough that the backup, copied beside the first pass, takes several pumps.
    std::string bytes = "h1\nh2\nh3\n";
    const std::string epoch = "> 2024 05 07 09 05 03.0000000  0  1\n" + std::string(20000, 'x') +
                              "\n> 2024 05 07 09 05 03.1000000  5  0\n";
    while (bytes.size() < (std::size_t{70} << 20))
        bytes += epoch;
    // A later epoch for the marks to go before.
    bytes += "> 2024 05 07 09 05 03.2000000  0  1\n";
    temp_folder folder;
    write_bytes(folder / "f.obs", bytes);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        recording_view view;
        view.observation = folder / "f.obs";
        view.on_pump = [&] {
            if (view.pane.find("loading RINEX") != std::string::npos) {
                ASSERT_TRUE(std::filesystem::exists(folder / "f_backup.obs"));
                ASSERT_EQ(std::filesystem::file_size(folder / "f_backup.obs"), bytes.size());
            }
            // The first pump comes before the backup starts, the second while it is copied.
            if (cancel && view.pumps == 2) throw run_cancelled();
        };
        if (cancel) {
            std::filesystem::remove(folder / "f_backup.obs");
            std::filesystem::remove(folder / "f_0ms_offset.obs");
            EXPECT_THROW(process(view, test_context()), run_cancelled);
            // Either no backup, or the whole of it; never a part, never an output.
            const auto names = files_in(folder.path());
            EXPECT_TRUE(names == std::vector<std::string>{"f.obs"} ||
                        names == (std::vector<std::string>{"f.obs", "f_backup.obs"}));
            if (names.size() == 2) {
                EXPECT_EQ(read_bytes(folder / "f_backup.obs"), bytes);
            }
        } else {
            ASSERT_EQ(process(view, test_context()), run_outcome::finished) << view.pane;
            EXPECT_EQ(read_bytes(folder / "f_backup.obs"), bytes);
        }
    }
}
