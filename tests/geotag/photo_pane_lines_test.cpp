// The pane's lines after a photo run's photo line: the table written, the marks without a photo
// (the first few) and the warning when not one photo fits a mark.

#include "photo_pane_lines.hpp"
#include "photo_report.hpp"
#include "photos_after_run.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

// Twenty marks at uneven intervals of about two seconds, and a photo for each but those left
// out, the camera clock camera_offset ahead of GPS time.
photo_report flight(const std::set<int>& without_photo, microseconds camera_offset) {
    const date_time start = make_date_time(2024, 9, 12, 10, 0, 0, 0);
    std::vector<matching::camera_mark> marks;
    std::vector<metadata::photo_time> photos;
    microseconds at{};
    for (int mark = 1; mark <= 20; ++mark) {
        at += milliseconds(1900 + 70 * (mark % 4) + 13 * (mark % 3));
        marks.push_back({mark, start + at, {}});
        if (without_photo.count(mark)) continue;
        metadata::photo_time photo;
        photo.file_name = "DJI_" + std::to_string(1000 + mark) + ".JPG";
        photo.time = start + at + camera_offset + milliseconds(3);
        photo.has_subseconds = true;
        photo.tag = "DateTimeOriginal";
        photos.push_back(photo);
    }
    return match_photos_with_marks(std::move(photos), std::move(marks));
}

} // namespace

TEST(PhotoPaneLines, NameTheTableTheFirstMarksWithoutPhotoAndWarnWhenNothingFits) {
    const microseconds two_hours = hours(2);
    const struct {
        const char* what;
        std::set<int> without_photo;
        microseconds camera_offset;
        std::string table;
        std::string lines;
    } cases[] = {
        {"every mark has its photo",
         {},
         two_hours,
         "/f/a_photos.csv",
         "photo table written: a_photos.csv\n"},
        {"nothing to say without a table", {}, two_hours, "", ""},
        {"two marks without a photo",
         {1, 20},
         two_hours,
         "/f/a_photos.csv",
         "photo table written: a_photos.csv\nno photo for marks: 1, 20\n"},
        {"five are named, the rest counted",
         {3, 8, 9, 10, 11, 12, 15},
         two_hours,
         "",
         "no photo for marks: 3, 8, 9, 10, 11 and 2 more\n"},
        // Photos of a flight three days later: no camera clock offset fits them.
        {"photos of another flight",
         {},
         hours(24 * 3),
         "/f/a_photos.csv",
         "photo table written: a_photos.csv\n"
         "no photo for marks: 1, 2, 3, 4, 5 and 15 more\n"
         "WARNING: no photo matched a time mark: are the photos of this flight?\n"},
    };
    for (const auto& c : cases) {
        const photo_report report = flight(c.without_photo, c.camera_offset);
        EXPECT_EQ(photo_pane_lines(report, c.table), c.lines) << c.what;
    }
}

// An ambiguous mark may yet have a photo: the line names only the marks the photo line counts.
TEST(PhotoPaneLines, NameOnlyTheMarksCountedWithoutPhoto) {
    photo_report report = flight({4, 9, 15}, hours(2));
    ASSERT_EQ(report.match.marks.size(), 3u);
    report.match.marks[1].status = matching::match_status::ambiguous;
    --report.match.summary.no_photo;
    ++report.match.summary.ambiguous_marks;
    EXPECT_EQ(photo_pane_lines(report, ""), "no photo for marks: 4, 15\n");
    for (matching::mark_match_row& mark : report.match.marks)
        mark.status = matching::match_status::ambiguous;
    EXPECT_EQ(photo_pane_lines(report, ""), "");
}

TEST(PhotoPaneLines, FollowTheRunsPhotoLineAndKeepTheReportForTheCaller) {
    temp_folder folder;
    const std::filesystem::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    std::filesystem::copy(examples / "photo_flight_photos", folder.path() / "photos");
    // The example's photos with an observation file of another day.
    std::filesystem::copy_file(examples / "flight_0507.obs", folder.path() / "other_day.obs");
    recording_view view;
    view.observation = folder / "other_day.obs";
    run_context context = test_context();
    photo_report kept;
    context.photos = std::make_shared<photos_after_run>(folder / "photos", &kept);
    ASSERT_EQ(process(view, context), run_outcome::finished);
    EXPECT_TRUE(view.pane.ends_with("processing finished\n"
                                    "photos: 99, matched: 0, ambiguous: 0, without mark: 99, "
                                    "marks without photo: 4\n"
                                    "photo table written: other_day_photos.csv\n"
                                    "no photo for marks: 1, 2, 4, 5\n"
                                    "WARNING: no photo matched a time mark: are the photos of "
                                    "this flight?\n"))
        << view.pane;
    EXPECT_EQ(kept.photos.size(), 99u);
    EXPECT_TRUE(exists(folder / "other_day_photos.csv"));
    EXPECT_EQ(view.warnings, std::vector<std::string>{}); // the outputs stand: no warning box
}

// Two shots a third of a second apart in one whole second, their names without numbers: nothing
// tells which photo took which mark, and the pane says so as the summary does.
TEST(PhotoPaneLines, SayWhyPhotosAreAmbiguous) {
    const date_time start = make_date_time(2024, 9, 12, 10, 0, 0, 0);
    std::vector<matching::camera_mark> marks;
    std::vector<metadata::photo_time> photos;
    microseconds at{};
    for (int mark = 1; mark <= 12; ++mark) {
        at += mark == 7 ? milliseconds(300) : milliseconds(2100 + 90 * (mark % 3));
        marks.push_back({mark, start + at + milliseconds(400), {}});
        metadata::photo_time photo;
        photo.file_name = std::string("shot_") + char('a' + mark) + ".JPG";
        photo.time = floor<seconds>(start + at + milliseconds(400) + hours(1));
        photo.tag = "DateTimeOriginal";
        photos.push_back(photo);
    }
    const photo_report report = match_photos_with_marks(std::move(photos), std::move(marks));
    ASSERT_EQ(report.match.summary.ambiguous_photos, 2u);
    const std::string lines = photo_pane_lines(report, "");
    EXPECT_NE(lines.find("2 photos and 0 marks are ambiguous; they are not placed:\n"
                         "  2 ambiguous: other photos have its time and nothing tells their order "
                         "(no sub-seconds, no numbers running with time)\n"),
              std::string::npos)
        << lines;
}

// Photos read from a subfolder: the pane names it after the photo line, and the table written
// names each photo with it.
TEST(PhotoPaneLines, NameTheSubfoldersTheRunReadThePhotosFrom) {
    temp_folder folder;
    const std::filesystem::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    std::filesystem::create_directory(folder.path() / "photos");
    std::filesystem::copy(examples / "photo_flight_photos", folder.path() / "photos/100MEDIA");
    std::filesystem::copy_file(examples / "flight_0507.obs", folder.path() / "other_day.obs");
    recording_view view;
    view.observation = folder / "other_day.obs";
    run_context context = test_context();
    context.photos = std::make_shared<photos_after_run>(folder / "photos", nullptr);
    ASSERT_EQ(process(view, context), run_outcome::finished);
    EXPECT_TRUE(view.pane.ends_with("processing finished\n"
                                    "photos: 99, matched: 0, ambiguous: 0, without mark: 99, "
                                    "marks without photo: 4\n"
                                    "photos read from subfolders: 100MEDIA\n"
                                    "photo table written: other_day_photos.csv\n"
                                    "no photo for marks: 1, 2, 4, 5\n"
                                    "WARNING: no photo matched a time mark: are the photos of "
                                    "this flight?\n"))
        << view.pane;
    const std::string table = read_bytes(folder / "other_day_photos.csv");
    EXPECT_NE(table.find("\n100MEDIA/DJI_0001.JPG,"), std::string::npos) << table.substr(0, 300);
    EXPECT_EQ(table.find("\nDJI_0001.JPG,"), std::string::npos);
}
