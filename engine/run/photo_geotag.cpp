/*
 * Poses the position rows as marks, has the photos matched with them, then carries each matched
 * row back to its photo.
 */
#include "photo_geotag.hpp"

namespace tessivane {

geotag_result geotag_photos(std::vector<photo_time> photos, const std::vector<position_row>& rows) {
    std::vector<camera_mark> marks;
    for (std::size_t i = 0; i < rows.size(); ++i)
        marks.push_back({int(i + 1), rows[i].time, {}});
    geotag_result result;
    result.report = match_photos_with_marks(std::move(photos), std::move(marks));
    // Unmatched photos keep this empty entry, so indices equal the report's.
    for (const photo_time& photo : result.report.photos)
        result.positions.push_back({photo.file_name, std::nullopt});
    for (const photo_match_row& row : result.report.match.photos) {
        if (row.status != match_status::matched || !row.mark) continue;
        // Mark numbers start at 1: mark 3 takes rows[2].
        result.positions[result.report.readable[row.photo]].position =
            rows[std::size_t(*row.mark) - 1];
        ++result.placed;
    }
    return result;
}

} // namespace tessivane
