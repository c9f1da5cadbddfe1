/*
 * Matches photos that may come from several cameras or hold several files of one shot, by running
 * the one-clock matching once for each camera and joining the results. Each run sees one row per
 * shot and the full list of marks. Its photo rows are then spread over the files of each shot and
 * put at their index in the photo list, while leftover marks survive only if no run paired them.
 * Status counts and notes are made once all runs are joined. A plain list, one camera with one
 * file a shot, skips all of this.
 */
#include "photo_matching.hpp"

#include "match_rows.hpp"
#include "one_clock_matching.hpp"
#include "shot_groups.hpp"

#include <algorithm>
#include <map>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

// Every file of a shot gets the shot's row.
std::vector<photo_match_row> rows_by_file(const camera_shots& camera,
                                          const photo_match_result& result) {
    std::vector<photo_match_row> rows;
    // In a camera's result `photo` counts its shots, and `files` turns that into indices of the
    // caller's photo list, so a shot of two files yields two rows alike but for `photo`.
    for (const photo_match_row& row : result.photos)
        for (std::size_t file : camera.files[row.photo]) {
            rows.push_back(row);
            rows.back().photo = file;
        }
    return rows;
}

// Of the leftover marks of every camera, those no camera paired; ambiguous where some camera
// doubts them, a double mark where some camera takes it for one.
std::vector<mark_match_row> marks_no_camera_paired(const std::vector<photo_match_result>& results) {
    // A mark missing from one camera's leftovers was paired there, so its count stays below the
    // number of cameras: left by two of three cameras, it is dropped.
    std::map<int, std::pair<mark_match_row, std::size_t>> left; // and how many cameras left it
    for (const photo_match_result& result : results)
        for (const mark_match_row& row : result.marks) {
            // The count starts at 0 and is raised for the first camera too; try_emplace leaves a
            // row already there as it is.
            auto [at, added] = left.try_emplace(row.mark, row, 0);
            ++at->second.second;
            match_status& status = at->second.first.status;
            // Ambiguous replaces any status and double_mark replaces only no_photo, so the outcome
            // does not depend on the order of the cameras.
            if (row.status == match_status::ambiguous ||
                (row.status == match_status::double_mark && status == match_status::no_photo))
                status = row.status;
        }
    std::vector<mark_match_row> marks;
    for (const auto& [number, row_and_count] : left)
        if (row_and_count.second == results.size()) marks.push_back(row_and_count.first);
    // The map yields marks by number, and the stable sort keeps that order among marks of equal
    // time.
    std::stable_sort(
        marks.begin(), marks.end(),
        [](const mark_match_row& a, const mark_match_row& b) { return a.time < b.time; });
    return marks;
}

std::string camera_line(const camera_clock& camera) {
    std::string line = camera.camera + ": " + std::to_string(camera.photos) + " photos, " +
                       std::to_string(camera.matched) + " matched, ";
    if (!camera.offset_found) return line + "no clock offset found";
    line += "clock GPS time " + offset_text(camera.clock_offset);
    if (camera.clock_rate_per_hour != microseconds(0))
        line += ", drifting " + offset_text(camera.clock_rate_per_hour) + " an hour";
    return line;
}

} // namespace

photo_match_result match_photos(const std::vector<photo_shot>& photos,
                                const std::vector<camera_mark>& marks) {
    if (one_camera_one_file_a_shot(photos)) return match_on_one_clock(photos, marks);
    const std::vector<camera_shots> cameras = shots_by_camera(photos);
    std::size_t shots = 0;
    for (const camera_shots& camera : cameras)
        shots += camera.shots.size();

    std::vector<photo_match_result> results;
    photo_match_result merged;
    // Sized before the loop because rows arrive camera by camera and are stored by file index,
    // which restores the order of the photo list.
    merged.photos.resize(photos.size());
    std::size_t most_photos = 0;
    for (const camera_shots& camera : cameras) {
        // Marks are not used up between cameras: one mark may be paired once by each of them.
        results.push_back(match_on_one_clock(camera.shots, marks));
        // Valid only within this pass, as the next push_back may move the results.
        const photo_match_result& result = results.back();
        camera_clock clock{camera.camera,
                           0,
                           0,
                           result.summary.offset_found,
                           result.summary.clock_offset,
                           result.summary.clock_rate_per_hour};
        for (photo_match_row& row : rows_by_file(camera, result)) {
            // Counts files, not shots: 10 shots of two files each make 20.
            ++clock.photos;
            clock.matched += row.status == match_status::matched;
            merged.photos[row.photo] = std::move(row);
        }
        if (clock.photos > most_photos) {
            most_photos = clock.photos;
            merged.summary = result.summary;
        }
        merged.summary.cameras.push_back(std::move(clock));
    }
    merged.marks = marks_no_camera_paired(results);
    // The summary taken over brought one camera's notes along; they are added again below, after
    // the general ones.
    merged.summary.notes.clear();
    if (shots < photos.size())
        merged.summary.notes.push_back(
            std::to_string(photos.size() - shots) +
            " files are further files of a shot (a raw file beside its JPEG, or a copy): each "
            "file of a shot gets the shot's mark");
    if (cameras.size() > 1) {
        merged.summary.notes.push_back("the photos come from " + std::to_string(cameras.size()) +
                                       " cameras, each matched on its own clock:");
        for (const camera_clock& camera : merged.summary.cameras)
            merged.summary.notes.push_back("  " + camera_line(camera));
        for (std::size_t c = 0; c < cameras.size(); ++c)
            for (const std::string& note : results[c].summary.notes)
                merged.summary.notes.push_back(cameras[c].camera + ": " + note);
        // True as soon as one camera was paired by photo numbers, whichever camera the other
        // figures describe.
        merged.summary.by_photo_number =
            std::any_of(results.begin(), results.end(),
                        [](const photo_match_result& r) { return r.summary.by_photo_number; });
    } else {
        merged.summary.cameras.clear();
        for (const std::string& note : results.front().summary.notes)
            merged.summary.notes.push_back(note);
    }
    // Comes last, when the photo rows and the leftover marks are both complete.
    count_statuses(merged);
    return merged;
}

std::string_view match_status_text(match_status status) {
    switch (status) {
    case match_status::matched:
        return "matched";
    case match_status::no_mark:
        return "no mark";
    case match_status::ambiguous:
        return "ambiguous";
    case match_status::unreadable:
        return "unreadable";
    case match_status::no_photo:
        return "no photo";
    case match_status::double_mark:
        return "double mark";
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // warn when a new status is not handled above.
    return "unknown";
}

} // namespace tessivane::matching
