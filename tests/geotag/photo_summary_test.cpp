// The photo summary tells the truth: ambiguous photos apart from photos without a mark, marks
// without a photo only where no pairing gives them one, mark times as the file writes them.

#include "match_rows.hpp"
#include "photo_geotag.hpp"
#include "photo_report.hpp"

#include <gtest/gtest.h>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::matching;
using namespace std::chrono;

namespace {

// A flight every 2 s without turns whose first photo is missing: shifting every pair by one shot
// fits as well, so no photo is decided.
photo_report regular_flight_without_its_first_photo() {
    const date_time start = make_date_time(2024, 5, 7, 9, 0, 0, 250'000);
    std::vector<metadata::photo_time> photos;
    std::vector<camera_mark> marks;
    for (int k = 0; k < 12; ++k) {
        const date_time trigger = start + seconds(2 * k);
        marks.push_back({k + 1, trigger, {}, "123"});
        if (k == 0) continue;
        metadata::photo_time p;
        p.file_name = "IMG_" + std::to_string(k) + ".JPG";
        p.time = floor<seconds>(trigger + hours(2));
        p.tag = "DateTimeOriginal";
        photos.push_back(p);
    }
    return match_photos_with_marks(std::move(photos), std::move(marks));
}

TEST(PhotoSummary, AmbiguousPhotosAreNeitherMatchedNorWithoutMark) {
    const photo_report report = regular_flight_without_its_first_photo();
    EXPECT_EQ(photo_pane_line(report),
              "photos: 11, matched: 0, ambiguous: 11, without mark: 0, marks without photo: 0");
    const std::string summary = photo_summary_text(report);
    EXPECT_NE(summary.find("ambiguous"), std::string::npos);
    EXPECT_NE(summary.find("clock offsets equally well (+1 h 59 min"), std::string::npos)
        << summary;
}

TEST(PhotoSummary, AGeotagOfOnlyAmbiguousPhotosStopsSayingSoAndWhy) {
    // Every mark solved: the photos get no position because they are ambiguous, which the
    // warning says with the matching's reason, not that the positioning result lacks rows.
    const photo_report report = regular_flight_without_its_first_photo();
    mark_positions positions;
    for (const camera_mark& mark : report.marks) {
        positions::position_row row;
        row.time = mark.time;
        positions.at_mark.push_back(row);
    }
    positions.rows = positions.rows_at_marks = report.marks.size();
    positions.first = report.marks.front().time;
    positions.last = report.marks.back().time;
    const geotag_result result = geotag_photos(report, positions);
    ASSERT_EQ(result.placed, 0u);
    const std::string warning =
        geotag_stop_reason(report, result, positions, "flight_events.pos", "flight.obs");
    EXPECT_TRUE(warning.starts_with("no photo got a position: the photos are ambiguous (11 of "
                                    "11), none matched with a time mark alone: "))
        << warning;
    ASSERT_FALSE(report.match.summary.notes.empty());
    for (const std::string& note : report.match.summary.notes)
        EXPECT_NE(warning.find(note), std::string::npos) << warning;
    EXPECT_EQ(warning.find("flight_events.pos"), std::string::npos) << warning;
}

TEST(PhotoSummary, MarkTimesKeepTheSevenDecimalsOfTheFile) {
    const std::string table = photo_table_text(regular_flight_without_its_first_photo());
    // Mark 2 at 09:00:02.25 with the decimals beyond the fourth "123".
    EXPECT_NE(table.find(",2024-05-07 09:00:02.2500123,"), std::string::npos) << table;
}

TEST(PhotoSummary, EveryClockOffsetInOneFormat) {
    EXPECT_EQ(matching::offset_text(-(hours(3) + seconds(18) + milliseconds(5))),
              "-3 h 0 min 18.005 s");
    EXPECT_EQ(matching::offset_text(seconds(42)), "+42 s");
}

} // namespace
