// A run with a photos folder: after it has finished it matches the photos with its events, writes
// NAME_photos.csv beside the output and says so in the pane; a folder that cannot be read
// fails the run before anything is written.

#include "line_ends.hpp"
#include "photo_report.hpp"
#include "photos_after_run.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::testing;

TEST(PhotoRun, TheExampleFlightWritesItsPhotoTableAndOnePaneLine) {
    temp_folder folder;
    const std::filesystem::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    std::filesystem::copy_file(examples / "photo_flight.obs", folder.path() / "photo_flight.obs");
    std::filesystem::copy(examples / "photo_flight_photos", folder.path() / "photos");
    recording_view view;
    view.observation = folder / "photo_flight.obs";
    run_context context = test_context();
    ASSERT_EQ(process(view, context), run_outcome::finished);
    const std::string pane_without_photos = view.pane;

    context.photos = std::make_shared<photos_after_run>(folder / "photos");
    ASSERT_EQ(process(view, context), run_outcome::finished);
    EXPECT_EQ(view.pane, pane_without_photos +
                             "photos: 99, matched: 99, ambiguous: 0, without mark: 0, "
                             "marks without photo: 2\n"
                             "photo table written: photo_flight_photos.csv\n"
                             "no photo for marks: 1, 50\n");
    const std::string table = read_bytes(folder / "photo_flight_photos.csv");
    // Its lines end as every other output's do on the platform.
    EXPECT_TRUE(table.starts_with(
        native_line_ends("photo,photo_time,mark,mark_time,residual_seconds,status,note\n"
                         "DJI_0001.JPG,2024-09-12 12:28:34.790000,2,")))
        << table;
    EXPECT_NE(table.find(native_line_ends("\n,,50,2024-09-12 10:30:40.2007670,,no photo,\n")),
              std::string::npos);

    // A folder that is not there: the run fails at once, and no file is written.
    std::filesystem::remove(folder / "photo_flight_photos.csv");
    std::filesystem::remove(folder / "photo_flight_0ms_offset.obs");
    std::filesystem::remove(folder / "photo_flight_backup.obs");
    context.photos = std::make_shared<photos_after_run>(folder / "none");
    EXPECT_NE(run_failure(view, context).find(folder / "none"), std::string::npos);
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"photo_flight.obs", "photos"}));
}

// A mark's whole time, to the microsecond, places its photo: the decimals beyond the fourth are
// no mere text (at 15 m/s the fifth and sixth are 1.5 mm along the track).
TEST(PhotoRun, MarksOfTheObservationFileKeepTheirWholeTime) {
    temp_folder folder;
    const std::string mark_line = "> 2024 05 07 09 05 03.1234567  5  0\n";
    const std::string head = "header 1\nheader 2\nheader 3\n"
                             "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n";
    write_bytes(folder / "flight.obs", head + mark_line + "> 2024 05 07 09 05 04.0000000  0  1\n");
    const struct {
        long long offset_ms;
        int second;             // the mark's second after the offset
        long long microseconds; // and its microseconds
        const char* text;
    } cases[] = {{0, 3, 123456, "2024-05-07 09:05:03.1234567"},
                 {250, 3, 373456, "2024-05-07 09:05:03.3734567"},
                 {-124, 2, 999456, "2024-05-07 09:05:02.9994567"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset_ms);
        mark_account account;
        account.observation_path = folder / "flight.obs";
        account.offset_ms = c.offset_ms;
        time_mark mark{};
        mark.offset = head.size();
        mark.line = 6;
        mark.valid = 1;
        account.marks.push_back(mark);
        const std::vector<matching::camera_mark> marks = camera_marks_of(account);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(marks[0].time, make_date_time(2024, 5, 7, 9, 5, c.second, c.microseconds));
        EXPECT_EQ(mark_time_text(marks[0].time, marks[0].decimals_beyond), c.text);
    }
}
