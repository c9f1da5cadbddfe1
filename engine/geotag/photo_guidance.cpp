#include "photo_guidance.hpp"

#include "derived_paths.hpp"
#include "native_path.hpp"

#include <filesystem>

namespace tessivane::geotag {

std::string photo_next_step_lines(const photo_report& report, const std::string& output_path) {
    if (output_path.empty()) return {};
    const std::string name(file_name_of(output_path));
    const std::string events = text_of(path_of(name).stem()) + "_events.pos";
    return "output to position: " + name + "\n" + camera_clock_line(report) + "\n" +
           "next: position " + name + " with RTKLIB (its demo5 builds write " + events +
           "), then geotag the photos with that .pos (tessivane-cli --geotag)\n";
}

std::vector<std::string> unplaced_photo_lines(const photo_report& report,
                                              const geotag_result& result) {
    std::vector<std::string> lines;
    for (std::string& line : photo_status_lines(report))
        if (!line.empty()) lines.push_back(std::move(line));
    lines.insert(lines.end(), result.unsolved.begin(), result.unsolved.end());
    if (report.match.summary.ambiguous_photos > 0)
        lines.insert(lines.end(), report.match.summary.notes.begin(),
                     report.match.summary.notes.end());
    return lines;
}

} // namespace tessivane::geotag
