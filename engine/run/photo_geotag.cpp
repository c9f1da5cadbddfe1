#include "photo_geotag.hpp"

namespace tessivane {

geotag_result geotag_photos(std::vector<photo_time> photos, const std::vector<position_row>& rows) {
    geotag_result result;
    result.report.photos = std::move(photos);
    for (std::size_t i = 0; i < rows.size(); ++i)
        result.report.marks.push_back({int(i + 1), rows[i].time, {}});
    std::vector<photo_shot> shots;
    for (std::size_t i = 0; i < result.report.photos.size(); ++i) {
        const photo_time& photo = result.report.photos[i];
        result.positions.push_back({photo.file_name, std::nullopt});
        if (!photo.time) continue;
        result.report.readable.push_back(i);
        shots.push_back({*photo.time, photo.has_subseconds, photo_number_of(photo.file_name)});
    }
    result.report.match = match_photos(shots, result.report.marks);
    for (const photo_match_row& row : result.report.match.photos) {
        if (row.status != match_status::matched || !row.mark) continue;
        result.positions[result.report.readable[row.photo]].position =
            rows[std::size_t(*row.mark) - 1];
        ++result.placed;
    }
    return result;
}

} // namespace tessivane
