// The pane's guidance after a photo run and after a geotagging: what to position next with the
// camera clock found, and why each photo got no position, in the command line's words.

#include "photo_guidance.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::matching;
using namespace std::chrono;

namespace {

// Twelve marks at uneven intervals; the photos with sub-seconds 2 h and 5 ms after them, the
// first photo missing where lost is set.
photo_report flight(bool lost) {
    const date_time start = make_date_time(2024, 5, 7, 9, 0, 0, 250'000);
    std::vector<metadata::photo_time> photos;
    std::vector<camera_mark> marks;
    date_time trigger = start;
    for (int k = 0; k < 12; ++k) {
        trigger += lost ? seconds(2) : seconds(2) + milliseconds(137 * (k % 5));
        marks.push_back({k + 1, trigger, {}, "000"});
        if (lost && k == 0) continue;
        metadata::photo_time p;
        p.file_name = "IMG_" + std::to_string(k) + ".JPG";
        p.time = lost ? floor<seconds>(trigger + hours(2)) : trigger + hours(2) + milliseconds(5);
        p.has_subseconds = !lost;
        p.tag = "DateTimeOriginal";
        photos.push_back(p);
    }
    return match_photos_with_marks(std::move(photos), std::move(marks));
}

} // namespace

TEST(PhotoGuidance, AfterARunTheOutputToPositionTheCameraClockAndTheNextStep) {
    const photo_report report = flight(false);
    ASSERT_TRUE(camera_clock_line(report).starts_with("camera clock: GPS time +2 h"))
        << camera_clock_line(report);
    EXPECT_EQ(photo_next_step_lines(report, "flights/photo_flight_0ms_offset.obs"),
              camera_clock_line(report) +
                  "\nnext: position photo_flight_0ms_offset.obs with RTKLIB (a whole "
                  "trajectory, or photo_flight_0ms_offset_events.pos from its demo5 builds), then "
                  "choose that .pos in the geotag row and press Geotag\n");
    EXPECT_EQ(photo_next_step_lines(report, ""), "");
    // Where no photo matched, there is no clock to give and nothing to geotag.
    photo_report unmatched = report;
    unmatched.match.summary.matched = 0;
    EXPECT_EQ(photo_next_step_lines(unmatched, "photo_flight_0ms_offset.obs"), "");
    // The camera clock line is the summary's own.
    EXPECT_NE(photo_summary_text(report).find(camera_clock_line(report) + "\n"), std::string::npos);
}

TEST(PhotoGuidance, AfterAnMrkRunTheDronesOwnObservationFileIsPositioned) {
    const photo_report report = flight(false);
    EXPECT_EQ(mrk_next_step_lines(report, "flights/rtk_0612.obs"),
              camera_clock_line(report) +
                  "\nnext: position rtk_0612.obs, the drone's own observation file, with RTKLIB "
                  "into a whole trajectory, then choose that .pos in the geotag row and press "
                  "Geotag: the MRK's exposures and camera offsets place the photos\n");
    EXPECT_EQ(mrk_next_step_lines(report, ""), "");
    photo_report unmatched = report;
    unmatched.match.summary.matched = 0;
    EXPECT_EQ(mrk_next_step_lines(unmatched, "rtk_0612.obs"), "");
}

TEST(PhotoGuidance, AfterAGeotaggingWhyEachPhotoGotNoPositionAsTheSummarySaysIt) {
    const photo_report report = flight(true);
    geotag_result result;
    result.unsolved = {"IMG_9.JPG: its mark 10 at 2024-05-07 09:00:20.2500000 was not solved"};
    const std::vector<std::string> lines = unplaced_photo_lines(report, result);
    ASSERT_EQ(report.match.summary.ambiguous_photos, 11u);
    ASSERT_EQ(lines.size(), 11 + 1 + report.match.summary.notes.size());
    const std::string summary = photo_summary_text(report);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_TRUE(lines[i].starts_with("photo " + report.photos[i].file_name + ": ambiguous ("))
            << lines[i];
        EXPECT_NE(summary.find(lines[i] + "\n"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[11], result.unsolved[0]);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.end()),
              report.match.summary.notes);
}
