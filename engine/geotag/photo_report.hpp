#pragma once

#include "account_table.hpp"
#include "exif_reader.hpp"
#include "mark_account.hpp"
#include "photo_matching.hpp"
#include "status_pane.hpp"

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessivane::geotag {

// The photos of a folder matched with a run's events.
struct photo_report {
    std::vector<metadata::photo_time>
        photos; // as the folder gives them: in time order, unreadable last
    std::vector<matching::camera_mark> marks; // the run's events after the offset
    std::vector<std::size_t> readable;  // for each photo the matching saw, its index in photos
    matching::photo_match_result match; // its photo rows index readable
};

// The camera marks of a run: each valid time mark of the observation file, or each event of the
// flight record that replaced them, at its time after the offset, numbered as the account
// numbers it.
std::vector<matching::camera_mark> camera_marks_of(const mark_account& account);

// Matches photos read from a folder with marks: a run's events, or a positioning result's rows.
photo_report match_photos_with_marks(std::vector<metadata::photo_time> photos,
                                     std::vector<matching::camera_mark> marks);

// The matching as CSV, header row first: a row per photo, then a row per mark without a photo.
std::string photo_table_text(const photo_report& report);

// The pane's line: "photos: N, matched: M, ambiguous: A, without mark: B, marks without photo:
// C"; ambiguous photos are neither matched nor without a mark, and only marks that no pairing
// gives a photo are without one.
std::string photo_pane_line(const photo_report& report);

// "photos read from subfolders: 100MEDIA, 101MEDIA" with its line end, then the copies_line where
// there is one, or empty when every photo is of the folder itself.
std::string subfolders_line(const std::vector<metadata::photo_time>& photos);

// "photos read twice: geotagged holds 20 photos of the same name and time as photos of the
// folder (copies of an earlier run?): keep copies out of the photos folder", without a line end;
// empty when no subfolder repeats the photos.
std::string copies_line(const std::vector<metadata::photo_time>& photos);

// A short account for the user: counts, the subfolders read, the camera clock's offset from GPS
// time and its spread, every photo without a mark and every mark without a photo (named mark_name),
// the notes; one line each.
std::string photo_summary_text(const photo_report& report, std::string_view mark_name = "mark");

// The line of the camera clock found, as the summary gives it, without its line end: "camera
// clock: GPS time +1 h 59 min 42.003 s (residuals: ...)", or that no offset fits.
std::string camera_clock_line(const photo_report& report);

// For each photo, in the report's photo order, the summary's line of a photo not matched ("photo
// NAME: ambiguous (why)"), without its line end; empty for a matched photo.
std::vector<std::string> photo_status_lines(const photo_report& report);

// Whether every photo and every mark found its partner.
bool everything_matched(const photo_report& report);

// For each event's mark number in the account, the name and status of its photo (the names of
// the files of one shot joined by "; "); for a mark without a photo no name and its status ("no
// photo").
photos_of_marks photos_by_mark(const photo_report& report);

// Seconds with six decimals, as the photo table writes a residual.
std::string residual_seconds_text(std::chrono::microseconds value);

// A mark's time with the seven decimals of its file: the time's first four, then the three of
// decimals_beyond (the fifth and sixth of which the time holds as well).
std::string mark_time_text(date_time time, const std::string& decimals_beyond);

// Where a run writes its photo matching: NAME_photos.csv beside the observation file.
std::string photo_table_path(const std::string& observation_path);

// A finished run's last step with a photos folder: matches the photos with the run's events,
// writes NAME_photos.csv whole or not at all (when the run writes files), adds the pane's photo
// line and hands the report to result, if any.
void report_photos(status_pane& pane, bool write_files, photo_report* result,
                   const mark_account& account, std::vector<metadata::photo_time> photos);

} // namespace tessivane::geotag
