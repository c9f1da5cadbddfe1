/*
 * Runs the photo step by handing each part to the function that does it. The photos wait in
 * photos_ from read_photos until report, so the folder has to be read first.
 */
#include "photos_after_run.hpp"

#include "derived_paths.hpp"
#include "native_path.hpp"
#include "photo_folder.hpp"
#include "photo_pane_lines.hpp"
#include "photo_report.hpp"
#include "photo_table_target.hpp"

#include <utility>

namespace tessivane::geotag {

photos_after_run::photos_after_run(std::string folder, photo_report* result)
    : folder_(std::move(folder)), result_(result) {}

void photos_after_run::read_photos() {
    photos_ = metadata::read_photo_folder(path_of(without_line_breaks(folder_)));
}

void photos_after_run::refuse_table_over(const std::string& observation_path,
                                         const std::vector<run_file>& files) {
    refuse_photo_table_over(photo_table_path(observation_path), files);
}

void photos_after_run::report(status_pane& pane, bool write_files, const mark_account& account) {
    // The photos are moved out, so another report would need read_photos again.
    report_photos_in_pane(pane, write_files, result_, account, std::move(photos_));
}

} // namespace tessivane::geotag
