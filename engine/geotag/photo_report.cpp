/*
 * Matches a folder's photos with the camera marks of a run and words the outcome as a CSV table,
 * pane lines and a summary. Marks come from the flight record or the observation file, the
 * matching fills a photo_report, and the text functions only read that report. Photo rows of the
 * matching count only the photos it saw, so they reach the photo list through the report's
 * readable indices. A mark's last decimals travel as text beside its time, because the time holds
 * whole microseconds.
 */
#include "photo_report.hpp"

#include "atomic_file.hpp"
#include "derived_paths.hpp"
#include "input_file.hpp"
#include "line_ends.hpp"
#include "match_rows.hpp"
#include "photo_folder.hpp"
#include "photo_shots.hpp"
#include "text_util.hpp"

#include <cstdio>

namespace tessivane::geotag {

using namespace std::chrono;

namespace {

// A number of up to 15 digits, nothing else.
std::optional<long long> number_of(std::string_view text) {
    // Fifteen digits stay far below the limit of long long, so the sum cannot overflow. Empty text
    // gives no number rather than 0.
    if (text.empty() || text.size() > 15) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The fifth and sixth decimals of a mark's seconds as microseconds; the seventh, a tenth of a
// microsecond, is beyond the clock (1.5 um at 15 m/s) and is kept only in the text.
microseconds microseconds_beyond(std::string_view tail) {
    // The caller must pass at least two characters, as both are read without a length check. A
    // tail of "257" gives 25 microseconds; one with a non-digit in either place adds nothing.
    if (tail[0] < '0' || tail[0] > '9' || tail[1] < '0' || tail[1] > '9') return {};
    return microseconds((tail[0] - '0') * 10 + (tail[1] - '0'));
}

// For each photo, its row of the matching; none for a photo without a time.
std::vector<const matching::photo_match_row*> rows_by_photo(const photo_report& report) {
    // With readable {0, 2}, the row for photo 1 lands at index 2 and index 1 stays null. The
    // pointers lead into report.match.photos, so the report must outlive them and its rows must
    // not change meanwhile.
    std::vector<const matching::photo_match_row*> row_of(report.photos.size(), nullptr);
    for (const matching::photo_match_row& row : report.match.photos)
        row_of[report.readable[row.photo]] = &row;
    return row_of;
}

// The decimals beyond the fourth of each mark, by mark number.
std::map<int, std::string> decimals_by_mark(const photo_report& report) {
    std::map<int, std::string> by_number;
    for (const matching::camera_mark& mark : report.marks)
        by_number[mark.number] = mark.decimals_beyond;
    return by_number;
}

// "1.234 s", a clock rate's seconds in an hour.
std::string rate_text(microseconds per_hour) {
    // The sign is dropped here because the caller writes "gaining" or "losing". Parts of a
    // millisecond are cut, not rounded: -1234567 microseconds give "1.234 s".
    const long long ms = duration_cast<milliseconds>(abs(per_hour)).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld s", ms / 1000, ms % 1000);
    return text;
}

// What a row says beyond its status: which tag gave the time, why there is none, or why it is
// not decided.
std::string photo_note(const metadata::photo_time& photo, const matching::photo_match_row* row) {
    // Without a time there was nothing to match, so the reading problem is the whole note and the
    // row is not consulted.
    if (!photo.time) return photo.problem;
    std::string note;
    if (photo.tag != "DateTimeOriginal") note = "time from " + photo.tag;
    if (row && row->status == matching::match_status::ambiguous)
        note += std::string(note.empty() ? "" : "; ") +
                (row->why.empty() ? "another pairing fits as well" : row->why) +
                ": check this photo by hand";
    return note;
}

} // namespace

std::vector<matching::camera_mark> camera_marks_of(const mark_account& account) {
    std::vector<matching::camera_mark> marks;
    // A flight record takes precedence: when there is one, its events alone become marks and the
    // observation file is not opened.
    if (!account.record_path.empty()) {
        for (std::size_t i = 0; i < account.record_events.size(); ++i) {
            const record_event& event = account.record_events[i];
            marks.push_back(
                {int(i + 1), event.time + milliseconds(account.offset_ms), number_of(event.photo)});
        }
        return marks;
    }
    // The marks are read again from the file: the run keeps no more of them than where they are.
    const input_file observation(account.observation_path);
    for (std::size_t i = 0; i < account.marks.size(); ++i) {
        const time_mark& mark = account.marks[i];
        // Skipped marks still use up their number: if the second of three is invalid, the result
        // holds marks 1 and 3. This keeps the numbers in step with the account.
        if (!mark.valid) continue;
        // The offset is applied to the line's text before it is parsed, so the time and the tail
        // both come from the shifted line and agree with each other.
        const std::string shifted =
            shift_event_line(observation.line_at(mark.offset), account.offset_ms);
        const epoch_key key = epoch_key_of(shifted);
        // A tail of another length is replaced, since microseconds_beyond needs two digits and
        // mark_time_text appends three.
        const std::string tail = key.tail.size() == 3 ? key.tail : "000";
        marks.push_back({int(i + 1), key.time + microseconds_beyond(tail), {}, tail});
    }
    return marks;
}

photo_report match_photos_with_marks(std::vector<metadata::photo_time> photos,
                                     std::vector<matching::camera_mark> marks) {
    photo_report report;
    report.photos = std::move(photos);
    report.marks = std::move(marks);
    // The photos must already be in the report, because readable holds indices into that list. It
    // starts empty and is handed to photo_shots_of to be filled; without it no row could be traced
    // back to its photo.
    report.match =
        matching::match_photos(photo_shots_of(report.photos, report.readable), report.marks);
    return report;
}

std::string photo_table_text(const photo_report& report) {
    std::string text = "photo,photo_time,mark,mark_time,residual_seconds,status,note\n";
    const std::vector<const matching::photo_match_row*> row_of = rows_by_photo(report);
    const std::map<int, std::string> decimals = decimals_by_mark(report);
    for (std::size_t i = 0; i < report.photos.size(); ++i) {
        const metadata::photo_time& photo = report.photos[i];
        const matching::photo_match_row* row = row_of[i];
        // A photo the matching never saw has no row and is reported as unreadable.
        const matching::match_status status =
            row ? row->status : matching::match_status::unreadable;
        // Missing values leave their field empty but keep the comma, so that each row has the
        // header's seven columns. Looking up the decimals with at() throws if a row names a mark
        // that is not in report.marks.
        text += csv_field(photo.file_name) + ',' + (photo.time ? iso_time_text(*photo.time) : "") +
                ',' + (row && row->mark ? std::to_string(*row->mark) : "") + ',' +
                (row && row->mark_time ? mark_time_text(*row->mark_time, decimals.at(*row->mark))
                                       : "") +
                ',' + (row && row->residual ? residual_seconds_text(*row->residual) : "") + ',' +
                std::string(matching::match_status_text(status)) + ',' +
                csv_field(photo_note(photo, row)) + '\n';
    }
    // Photo, photo time, residual and note stay empty here, as in ",,7,TIME,,no photo,".
    for (const matching::mark_match_row& mark : report.match.marks)
        text += ",," + std::to_string(mark.mark) + ',' +
                mark_time_text(mark.time, decimals.at(mark.mark)) + ",," +
                std::string(match_status_text(mark.status)) + ",\n";
    return text;
}

std::string photo_pane_line(const photo_report& report) {
    const matching::match_summary& s = report.match.summary;
    // Photos without a mark are what remains after the other two counts, so unreadable ones are
    // among them: 20 photos with 17 matched and 2 ambiguous leave 1.
    return "photos: " + std::to_string(report.photos.size()) +
           ", matched: " + std::to_string(s.matched) +
           ", ambiguous: " + std::to_string(s.ambiguous_photos) + ", without mark: " +
           std::to_string(report.photos.size() - s.matched - s.ambiguous_photos) +
           ", marks without photo: " + std::to_string(s.no_photo + s.double_marks);
}

std::string photo_summary_text(const photo_report& report, std::string_view mark_name) {
    const matching::match_summary& s = report.match.summary;
    std::string text = photo_pane_line(report) + "\n" + subfolders_line(report.photos) +
                       camera_clock_line(report) + "\n";
    const std::map<int, std::string> decimals = decimals_by_mark(report);
    for (const std::string& line : photo_status_lines(report))
        if (!line.empty()) text += line + "\n";
    for (const matching::mark_match_row& mark : report.match.marks)
        text += std::string(mark_name) + " " + std::to_string(mark.mark) + " at " +
                mark_time_text(mark.time, decimals.at(mark.mark)) + ": " +
                std::string(match_status_text(mark.status)) + "\n";
    for (const std::string& note : s.notes)
        text += note + "\n";
    return text;
}

std::string subfolders_line(const std::vector<metadata::photo_time>& photos) {
    const std::vector<std::string> subfolders = metadata::photo_subfolders(photos);
    // Copies are looked for only when a subfolder was read, so a folder without subfolders adds
    // nothing to the pane or the summary.
    if (subfolders.empty()) return {};
    std::string line = "photos read from subfolders: ";
    for (std::size_t i = 0; i < subfolders.size(); ++i)
        line += (i > 0 ? ", " : "") + subfolders[i];
    const std::string copies = copies_line(photos);
    return line + "\n" + (copies.empty() ? "" : copies + "\n");
}

std::string copies_line(const std::vector<metadata::photo_time>& photos) {
    std::string line;
    // The first folder opens the line and later ones follow after "; ", while the advice is added
    // once at the end.
    for (const metadata::copies_folder& folder : metadata::folders_of_copies(photos))
        line += (line.empty() ? "photos read twice: " : "; ") + folder.subfolder + " holds " +
                std::to_string(folder.photos) +
                " photos of the same name and time as photos of "
                "the folder (copies of an earlier run?)";
    return line.empty() ? line : line + ": keep copies out of the photos folder";
}

std::string camera_clock_line(const photo_report& report) {
    const matching::match_summary& s = report.match.summary;
    // The clock rate is mentioned only when it is not zero; the offset is then the one at the
    // first mark, since it changes over the flight.
    if (s.offset_found)
        return "camera clock: GPS time " + matching::offset_text(s.clock_offset) +
               (s.clock_rate_per_hour == microseconds(0)
                    ? std::string()
                    : std::string(" at the first mark, ") +
                          (s.clock_rate_per_hour > microseconds(0) ? "gaining " : "losing ") +
                          rate_text(s.clock_rate_per_hour) + " an hour") +
               " (residuals: median " + residual_seconds_text(s.median_residual) + " s, largest " +
               residual_seconds_text(s.max_residual) + " s)";
    return "camera clock: no offset from GPS time fits the photos to the marks";
}

std::vector<std::string> photo_status_lines(const photo_report& report) {
    const std::vector<const matching::photo_match_row*> row_of = rows_by_photo(report);
    // Sized up front so that an index here is the photo's index in the report. Matched photos keep
    // their empty string, and callers that print the lines have to skip those.
    std::vector<std::string> lines(report.photos.size());
    for (std::size_t i = 0; i < report.photos.size(); ++i) {
        const matching::match_status status =
            row_of[i] ? row_of[i]->status : matching::match_status::unreadable;
        if (status == matching::match_status::matched) continue;
        lines[i] = "photo " + report.photos[i].file_name + ": " +
                   std::string(matching::match_status_text(status));
        if (const std::string note = photo_note(report.photos[i], row_of[i]); !note.empty())
            lines[i] += " (" + note + ")";
    }
    return lines;
}

bool everything_matched(const photo_report& report) {
    const std::size_t matched = report.match.summary.matched;
    return matched == report.photos.size() && matched == report.marks.size();
}

photos_of_marks photos_by_mark(const photo_report& report) {
    // Photo rows go in first. The emplace at the end leaves existing keys alone, so a mark's own
    // row cannot wipe out a photo name already entered.
    photos_of_marks by_mark;
    // The files of one shot share their mark: each is named, in the order of the photos. Of two
    // shots given one mark (ambiguous rows), the later is named.
    std::map<std::size_t, std::string> shot_of_mark;
    for (const matching::photo_match_row& row : report.match.photos) {
        if (!row.mark) continue;
        const std::string& name = report.photos[report.readable[row.photo]].file_name;
        const std::string shot = shot_of(name);
        auto& [names, status] = by_mark[std::size_t(*row.mark)];
        std::string& shot_named = shot_of_mark[std::size_t(*row.mark)];
        // The test for an empty name tells a mark seen for the first time from one whose shot is
        // equal. A file of the same shot is appended and keeps the first file's status; a
        // different shot replaces name, status and shot together.
        if (!names.empty() && shot_named == shot) {
            names += "; " + name;
            continue;
        }
        names = name;
        status = std::string(match_status_text(row.status));
        shot_named = shot;
    }
    // A mark without a photo says so, as the photo table does.
    for (const matching::mark_match_row& mark : report.match.marks)
        by_mark.emplace(std::size_t(mark.mark),
                        std::pair{std::string(), std::string(match_status_text(mark.status))});
    return by_mark;
}

std::string photo_table_path(const std::string& observation_path) {
    const std::string beside = beside_observation_file(observation_path, "_photos");
    const std::string_view name = file_name_of(beside);
    const auto dot = name.rfind('.');
    // The dot is sought in the file name alone, so one in a folder name does no harm. For
    // "/data.v2/flight_photos.21o", 26 characters with a name of 17 and its dot at 13, keep is 26
    // - 17 + 13 = 22, which leaves "/data.v2/flight_photos". A name without a dot is kept whole.
    const std::size_t keep =
        beside.size() - name.size() + (dot == std::string_view::npos ? name.size() : dot);
    return beside.substr(0, keep) + ".csv";
}

void report_photos(status_pane& pane, bool write_files, photo_report* result,
                   const mark_account& account, std::vector<metadata::photo_time> photos) {
    photo_report report = match_photos_with_marks(std::move(photos), camera_marks_of(account));
    // The table comes before the pane line and the result: if writing it throws, neither the line
    // nor the report is handed out.
    if (write_files) {
        atomic_file table(photo_table_path(account.observation_path));
        table.write(native_line_ends(photo_table_text(report)));
        table.commit([&] { pane.pump(); });
    }
    pane.append(photo_pane_line(report) + "\n" + subfolders_line(report.photos));
    pane.show_end();
    // Moved last, because the pane line above still reads the report.
    if (result) *result = std::move(report);
}

std::string mark_time_text(date_time time, const std::string& decimals_beyond) {
    const std::string text = iso_time_text(time);
    // With "000" the fifth and sixth decimals stay as the time itself holds them. Otherwise the
    // last two digits give way to the tail: a time ending in 12.345625 with "257" becomes
    // 12.3456257, not 12.345625257.
    if (decimals_beyond == "000") return text + "0";
    return text.substr(0, text.size() - 2) + decimals_beyond;
}

std::string residual_seconds_text(std::chrono::microseconds value) {
    const long long us = value.count();
    const long long magnitude = us < 0 ? -us : us;
    char text[40];
    // The sign is written apart from the digits, because whole seconds of 0 would lose it: -250000
    // microseconds give "-0.250000".
    std::snprintf(text, sizeof text, "%s%lld.%06lld", us < 0 ? "-" : "", magnitude / 1000000,
                  magnitude % 1000000);
    return text;
}

} // namespace tessivane::geotag
