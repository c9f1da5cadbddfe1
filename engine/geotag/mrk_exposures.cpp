/*
 * Turns the events of an MRK file into camera marks and camera offsets, then matches the photos of
 * a folder with those marks. Marks and offsets are tied by index alone, so both have to keep the
 * file's order. Events that go back in time stop the matching before the folder is read.
 */
#include "mrk_exposures.hpp"

#include "derived_paths.hpp"
#include "event_range.hpp"
#include "mark_account.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "photo_folder.hpp"
#include "photo_report.hpp"

namespace tessivane::geotag {

mrk_exposures read_mrk_exposures(const std::string& path) {
    mrk_exposures exposures;
    mark_account account;
    account.record_path = path;
    for (mrk_event& e : read_mrk_file(path, nullptr)) {
        record_event event;
        event.time = event.read_time = e.time;
        event.line = e.line;
        event.photo = std::move(e.photo);
        account.record_events.push_back(std::move(event));
        // An event without an offset still adds an empty entry; skipping it would give every later
        // mark the offset of another event.
        if (e.offset)
            exposures.offsets.push_back(positions::ned_vector{
                e.offset->north_mm / 1000, e.offset->east_mm / 1000, e.offset->down_mm / 1000});
        else
            exposures.offsets.emplace_back();
    }
    exposures.warning = backwards_warning("the MRK file's events", account.record_events, path);
    // The marks as a run's MRK pairing makes them: no offset, numbered in file order.
    exposures.marks = camera_marks_of(account);
    return exposures;
}

std::string match_photos_with_mrk(const std::string& mrk_path, const std::string& photos_folder,
                                  photo_report& report,
                                  std::vector<std::optional<positions::ned_vector>>* offsets) {
    mrk_exposures exposures = read_mrk_exposures(mrk_path);
    // Returns before report and offsets are touched, so a caller has to test the returned text
    // before using either.
    if (exposures.warning) return *exposures.warning;
    report = match_photos_with_marks(
        metadata::read_photo_folder(path_of(without_line_breaks(photos_folder))),
        std::move(exposures.marks));
    if (offsets) *offsets = std::move(exposures.offsets);
    return {};
}

} // namespace tessivane::geotag
