#pragma once

#include "exif_reader.hpp"
#include "mark_account.hpp"
#include "status_pane.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

struct photo_report;

// How many marks without a photo the pane names; the table lists them all.
inline constexpr std::size_t marks_named_in_pane = 5;

// The pane's lines that follow the photo line: the table written (table_path, empty when none was
// written), the first marks that no pairing gives a photo, and a warning when no photo fits any
// mark at all. Each line ends in a line break; none for a run where every photo and mark found its
// partner and no table was written.
std::string photo_pane_lines(const photo_report& report, const std::string& table_path);

// A finished run's photo step in the pane: report_photos, then the lines above.
void report_photos_in_pane(status_pane& pane, bool write_files, photo_report* result,
                           const mark_account& account, std::vector<metadata::photo_time> photos);

} // namespace tessivane::geotag
