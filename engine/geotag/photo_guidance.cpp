/*
 * Turns a finished matching or geotagging into the text a user reads next. The two next-step
 * functions put the camera clock line above an instruction that names a file, and return nothing
 * when there is no such file or no matched photo. The list of unplaced photos joins reasons from
 * the matching with those from the geotagging.
 */
#include "photo_guidance.hpp"

#include "derived_paths.hpp"
#include "native_path.hpp"

#include <filesystem>

namespace tessivane::geotag {

std::string photo_next_step_lines(const photo_report& report, const std::string& output_path) {
    if (output_path.empty() || report.match.summary.matched == 0) return {};
    const std::string name(file_name_of(output_path));
    // Only the last extension goes: an output named flight.obs gives flight_events.pos.
    const std::string events = text_of(path_of(name).stem()) + "_events.pos";
    return camera_clock_line(report) + "\n" + "next: position " + name +
           " with RTKLIB (a whole trajectory, or " + events +
           " from its demo5 builds), then choose that .pos in the geotag row and press Geotag\n";
}

std::string mrk_next_step_lines(const photo_report& report, const std::string& observation_path) {
    if (observation_path.empty() || report.match.summary.matched == 0) return {};
    return camera_clock_line(report) + "\n" + "next: position " +
           std::string(file_name_of(observation_path)) +
           ", the drone's own observation file, with RTKLIB into a whole trajectory, then choose "
           "that .pos in the geotag row and press Geotag: the MRK's exposures and camera offsets "
           "place the photos\n";
}

std::vector<std::string> unplaced_photo_lines(const photo_report& report,
                                              const geotag_result& result) {
    std::vector<std::string> lines;
    // The list holds an empty entry for each matched photo, which would otherwise come out as a
    // blank line.
    for (std::string& line : photo_status_lines(report))
        if (!line.empty()) lines.push_back(std::move(line));
    lines.insert(lines.end(), result.unsolved.begin(), result.unsolved.end());
    if (report.match.summary.ambiguous_photos > 0)
        lines.insert(lines.end(), report.match.summary.notes.begin(),
                     report.match.summary.notes.end());
    return lines;
}

} // namespace tessivane::geotag
