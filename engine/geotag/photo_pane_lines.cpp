#include "photo_pane_lines.hpp"

#include "derived_paths.hpp"
#include "photo_report.hpp"

#include <algorithm>

namespace tessivane::geotag {

std::string photo_pane_lines(const photo_report& report, const std::string& table_path) {
    std::string lines;
    if (!table_path.empty())
        lines += "photo table written: " + std::string(file_name_of(table_path)) + "\n";
    // An ambiguous mark may have a photo in another pairing: only the marks the photo line counts.
    std::vector<matching::mark_match_row> without_photo;
    for (const matching::mark_match_row& mark : report.match.marks)
        if (mark.status != matching::match_status::ambiguous) without_photo.push_back(mark);
    if (!without_photo.empty()) {
        lines += "no photo for marks: ";
        const std::size_t named = std::min(without_photo.size(), marks_named_in_pane);
        for (std::size_t i = 0; i < named; ++i)
            lines += (i > 0 ? ", " : "") + std::to_string(without_photo[i].mark);
        if (without_photo.size() > named)
            lines += " and " + std::to_string(without_photo.size() - named) + " more";
        lines += "\n";
    }
    // Why photos are ambiguous, grouped as the summary groups them.
    for (const std::string& note : report.match.summary.notes)
        if (note.find(" are ambiguous; they are not placed:") != std::string::npos ||
            note.find(" ambiguous: ") != std::string::npos ||
            note.find(" ambiguous for other reasons") != std::string::npos)
            lines += note + "\n";
    // Photos of another flight, or a camera clock more than a day off: not one pair fits. An
    // ambiguous photo did fit a mark, only not one alone.
    const matching::match_summary& s = report.match.summary;
    if (!report.photos.empty() && s.matched == 0 && s.ambiguous_photos == 0)
        lines += "WARNING: no photo matched a time mark: are the photos of this flight?\n";
    return lines;
}

void report_photos_in_pane(status_pane& pane, bool write_files, photo_report* result,
                           const mark_account& account, std::vector<metadata::photo_time> photos) {
    // The report stays where the caller wants it, if anywhere; otherwise it is kept here.
    photo_report own;
    if (!result) result = &own;
    report_photos(pane, write_files, result, account, std::move(photos));
    const std::string table =
        write_files ? photo_table_path(account.observation_path) : std::string();
    pane.append(photo_pane_lines(*result, table));
    pane.show_end();
}

} // namespace tessivane::geotag
