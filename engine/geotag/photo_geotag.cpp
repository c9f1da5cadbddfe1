/*
 * Gives photos their positions from a positioning result, which holds either one row per time mark
 * or a trajectory of regular epochs. read_mark_positions reads the rows once and decides which
 * kind it is, geotag_photos hands the positions to the matched photos, and the two text functions
 * report what happened or why to stop. Positions are tied to marks by index, so the marks given to
 * read_mark_positions must be those of the report, in the same order.
 */
#include "photo_geotag.hpp"

#include "epoch_time.hpp"
#include "trajectory_sampler.hpp"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace tessivane::geotag {

using namespace std::chrono;

namespace {

// Seconds with as many decimals as a whole number of milliseconds needs, at least one: "0.2",
// "1.0", "0.125".
std::string interval_text(microseconds interval) {
    // Adding half a millisecond before the cast rounds to the nearest one: 199,600 microseconds
    // become 200 ms, then "0.200", and at last "0.2".
    const long long ms = duration_cast<milliseconds>(interval + microseconds(500)).count();
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
    std::string shown = text;
    // A zero directly after the point stays, so "1.000" ends as "1.0" and the loop cannot run past
    // the point.
    while (shown.back() == '0' && shown[shown.size() - 2] != '.')
        shown.pop_back();
    return shown;
}

// The interval at which the rows follow each other, if nine in ten do, or a whole number of
// such intervals (a trajectory leaves out the epochs it cannot solve).
std::optional<microseconds> fixed_interval_of(const std::vector<date_time>& times) {
    // Two rows give a single interval, which says nothing about regularity.
    if (times.size() < 3) return std::nullopt;
    std::vector<microseconds> intervals;
    intervals.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    // Finds the median without a full sort. It leaves the intervals in another order, which the
    // count below does not mind.
    std::nth_element(intervals.begin(), intervals.begin() + std::ptrdiff_t(intervals.size() / 2),
                     intervals.end());
    const microseconds median = intervals[intervals.size() / 2];
    // With an interval no longer than the tolerance, nearly any gap would pass as a multiple of
    // it. This also keeps zero out of the division below.
    if (median <= row_tolerance) return std::nullopt;
    const auto regular = std::count_if(intervals.begin(), intervals.end(), [&](microseconds d) {
        // Rounds to the nearest number of intervals: with a median of 200,000 microseconds, a gap
        // of 600,000 gives 3 steps. Repeated or backward times give less than 1 and count as
        // irregular.
        const long long steps = (d + median / 2) / median;
        return steps >= 1 && abs(d - steps * median) <= row_tolerance;
    });
    // Nine in ten in whole numbers: of 20 intervals, 18 regular ones are enough (180 against 180)
    // and 17 are not.
    if (std::size_t(regular) * 10 < intervals.size() * 9) return std::nullopt;
    return median;
}

} // namespace

// Collects evidence for both kinds of result in one pass: each row is tried against its nearest
// mark and also fed to the sampler. Which of the two fills at_mark is settled after the last row,
// when the number of rows and their interval are known.
mark_positions read_mark_positions(const std::string& path,
                                   const std::vector<matching::camera_mark>& marks) {
    // The marks in time order, to find each row's nearest mark by bisection.
    std::vector<std::size_t> by_time(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        by_time[i] = i;
    std::stable_sort(by_time.begin(), by_time.end(),
                     [&](std::size_t a, std::size_t b) { return marks[a].time < marks[b].time; });

    mark_positions found;
    found.at_mark.resize(marks.size());
    std::vector<microseconds> distance(marks.size(), microseconds::max());
    std::vector<std::size_t> line_at_mark(marks.size(), 0);
    std::vector<date_time> times; // eight bytes a row, for the interval
    std::vector<date_time> mark_times;
    for (const matching::camera_mark& mark : marks)
        mark_times.push_back(mark.time);
    // The sampler gets the mark times in the order of marks, not of by_time, so that its results
    // can be read by mark index below.
    positions::trajectory_sampler sampler(mark_times);
    // Only the first max_named rows are kept by name, while the count goes on, so a long
    // trajectory does not fill memory with them.
    const auto unexplained = [&](date_time time, std::size_t line) {
        if (found.unexplained.size() < mark_positions::max_named)
            found.unexplained.push_back({time, line});
        ++found.unexplained_count;
    };
    // Records, not rows: an ECEF row's geodesy is computed only for the rows kept.
    positions::read_position_records(
        path, [&](const positions::position_record& record, std::size_t line) {
            const positions::position_row& row = record.row; // its time only, until kept
            ++found.rows;
            times.push_back(row.time);
            // The count before and after the add shows whether this row is the first one out of
            // order, whose line geotag_stop_reason names.
            const std::size_t out_of_order = sampler.rows_out_of_order();
            sampler.add(record);
            if (out_of_order == 0 && sampler.rows_out_of_order() > 0)
                found.first_out_of_order_line = line;
            if (!found.first || row.time < *found.first) found.first = row.time;
            if (!found.last || row.time > *found.last) found.last = row.time;
            // Finds the first mark no earlier than the row. The nearest mark is either this one or
            // the one before it, so two candidates are enough.
            const auto after = std::lower_bound(
                by_time.begin(), by_time.end(), row.time,
                [&](std::size_t mark, date_time time) { return marks[mark].time < time; });
            std::optional<std::size_t> nearest;
            // One microsecond above the tolerance, so that with the strict comparison below a
            // distance of exactly row_tolerance still counts.
            microseconds best = row_tolerance + microseconds(1);
            // by_time.end() stands for a missing neighbour, before the first mark or after the
            // last. The later mark is tried first, so a row midway between two marks goes to the
            // later one.
            for (auto it : {after, after == by_time.begin() ? by_time.end() : after - 1}) {
                if (it == by_time.end()) continue;
                const microseconds d = abs(marks[*it].time - row.time);
                if (d < best) {
                    best = d;
                    nearest = *it;
                }
            }
            if (!nearest) return unexplained(row.time, line);
            // Two rows at one mark: the nearer is the mark's, the other is explained by none.
            if (found.at_mark[*nearest]) {
                // At equal distance the row read first keeps the mark.
                if (distance[*nearest] <= best) return unexplained(row.time, line);
                // The row that held the mark is displaced and reported in its turn. The count
                // drops by one here and rises again below, so rows_at_marks counts marks with a
                // row, not rows near marks.
                unexplained(found.at_mark[*nearest]->time, line_at_mark[*nearest]);
                --found.rows_at_marks;
            }
            found.at_mark[*nearest] = positions::completed(record);
            distance[*nearest] = best;
            line_at_mark[*nearest] = line;
            ++found.rows_at_marks;
        });
    // Has to be set before looks_like_trajectory, which reads it.
    found.fixed_interval = fixed_interval_of(times);
    if (looks_like_trajectory(found)) {
        found.trajectory = true;
        found.interval = sampler.interval();
        found.rows_out_of_order = sampler.rows_out_of_order();
        found.at_exposure = sampler.finish();
        // For a trajectory the sampler's positions replace the rows matched directly, and a mark
        // in a gap loses any row it had. rows_at_marks keeps the count of the direct matching.
        for (std::size_t i = 0; i < marks.size(); ++i) {
            const auto& position = found.at_exposure[i].position;
            found.at_mark[i] = position ? std::optional(position->row) : std::nullopt;
        }
        // Rows between the marks are normal in a trajectory, so they are not reported as lying at
        // no mark.
        found.unexplained.clear();
        found.unexplained_count = 0;
    }
    return found;
}

// Regular rows alone do not decide, since photos taken at a steady pace give regular rows too.
// With 100 marks, 300 regular rows are a trajectory (300 > 200), and so are 150 of which 60 lie at
// marks (120 < 150); 100 rows with 95 at marks are not.
bool looks_like_trajectory(const mark_positions& positions) {
    return positions.rows >= 10 && positions.fixed_interval &&
           (positions.rows > 2 * positions.at_mark.size() ||
            positions.rows_at_marks * 2 < positions.rows);
}

// Makes one entry for each photo of the report, in its order, and fills in those matched with a
// mark. A matched photo whose mark has no position gets a line in unsolved; photos that were not
// matched get none here, as photo_summary_text accounts for the matching.
geotag_result geotag_photos(const photo_report& report, const mark_positions& positions) {
    std::unordered_map<int, std::size_t> index_of_mark;
    for (std::size_t i = 0; i < report.marks.size(); ++i)
        index_of_mark[report.marks[i].number] = i;
    geotag_result result;
    for (const metadata::photo_time& photo : report.photos)
        result.positions.push_back({photo.file_name, std::nullopt});
    for (const matching::photo_match_row& row : report.match.photos) {
        if (row.status != matching::match_status::matched || !row.mark) continue;
        const auto mark = index_of_mark.find(*row.mark);
        // Skips a mark number the report does not list and a mark beyond the positions read, which
        // would otherwise be an access out of range.
        if (mark == index_of_mark.end() || mark->second >= positions.at_mark.size()) continue;
        photo_position& photo = result.positions[report.readable[row.photo]];
        photo.position = positions.at_mark[mark->second];
        // Set even when the mark has no position, so the photo still leads to its mark.
        photo.mark_index = mark->second;
        if (photo.position) {
            ++result.placed;
        } else if (positions.trajectory) {
            ++result.in_gap;
            result.unsolved.push_back(
                photo.name + ": its mark " + std::to_string(*row.mark) + " at " +
                mark_time_text(report.marks[mark->second].time,
                               report.marks[mark->second].decimals_beyond) +
                " lies in a gap of the trajectory: " +
                positions::trajectory_gap_text(positions.at_exposure[mark->second].gap,
                                               positions.interval));
        } else {
            result.unsolved.push_back(photo.name + ": its mark " + std::to_string(*row.mark) +
                                      " at " +
                                      mark_time_text(report.marks[mark->second].time,
                                                     report.marks[mark->second].decimals_beyond) +
                                      " was not solved");
        }
    }
    return result;
}

std::string geotag_summary_text(const photo_report& report, const geotag_result& result,
                                const mark_positions& positions,
                                const std::string& positions_name) {
    std::string text = photo_summary_text(report);
    for (const std::string& line : result.unsolved)
        text += line + "\n";
    // A line number of 0 stands for no line and is left out of the text.
    for (const unexplained_row& row : positions.unexplained)
        text += positions_name + (row.line ? ", line " + std::to_string(row.line) : std::string()) +
                ": the row at " + iso_time_text(row.time) + " lies at no time mark\n";
    if (positions.unexplained_count > positions.unexplained.size())
        text += positions_name + ": " +
                std::to_string(positions.unexplained_count - positions.unexplained.size()) +
                " more rows lie at no time mark\n";
    if (positions.trajectory)
        text += positions_name + ": a trajectory of " + std::to_string(positions.rows) +
                " rows, one every " + interval_text(positions.interval) +
                " s: " + std::to_string(result.placed) + " photos placed between its epochs, " +
                std::to_string(result.in_gap) + " in its gaps\n";
    // result.positions has an entry for unreadable and unmatched photos too, so the total is every
    // photo of the report.
    text += "positions given: " + std::to_string(result.placed) + " of " +
            std::to_string(result.positions.size()) + " photos\n";
    return text;
}

// Returns the first reason that applies, or an empty text when there is none. The order of the
// tests matters: an empty result is ruled out first because later texts read positions.first and
// positions.last, which are set only once a row has been read.
std::string geotag_stop_reason(const photo_report& report, const geotag_result& result,
                               const mark_positions& positions, const std::string& positions_name,
                               const std::string& observation_name) {
    if (positions.rows == 0) return positions_name + " holds no position rows: nothing to place";
    // Tested even when photos were placed, since a trajectory whose rows run backwards is refused
    // as a whole.
    if (positions.trajectory && positions.rows_out_of_order > 0)
        return positions_name + ": " + std::to_string(positions.rows_out_of_order) +
               " rows of its trajectory lie no later than the row before them (the first at line " +
               std::to_string(positions.first_out_of_order_line) +
               "): the rows must "
               "follow each other in time (rnx2rtkp forward, or with -c, not -b)";
    if (result.placed == 0 && result.unwritable > 0)
        return "no photo got a position: " + result.unsolved.front() +
               (result.unwritable > 1 ? " (and " + std::to_string(result.unwritable - 1) + " more)"
                                      : std::string());
    if (positions.trajectory && result.placed == 0)
        return positions_name + " holds a trajectory of " + std::to_string(positions.rows) +
               " rows, one every " + interval_text(positions.interval) + " s (" +
               iso_time_text(*positions.first) + " to " + iso_time_text(*positions.last) +
               "), and no photo matched with a time mark between two of its epochs";
    // A trajectory that gets here has placed photos. It must not reach the next test, because its
    // epochs may all miss the marks, leaving rows_at_marks at 0 although the positions between
    // them are good.
    if (positions.trajectory) return {};
    if (positions.rows_at_marks == 0) {
        std::string text = positions_name + ": none of its " + std::to_string(positions.rows) +
                           " rows (" + iso_time_text(*positions.first) + " to " +
                           iso_time_text(*positions.last) + ") lies at a time mark of " +
                           observation_name;
        // Without marks there is no time range to show, and the iterators below could not be read.
        if (!report.marks.empty()) {
            const auto [earliest, latest] =
                std::minmax_element(report.marks.begin(), report.marks.end(),
                                    [](const matching::camera_mark& a,
                                       const matching::camera_mark& b) { return a.time < b.time; });
            text +=
                " (" + iso_time_text(earliest->time) + " to " + iso_time_text(latest->time) + ")";
        }
        return text + ": is it the positioning of this file?";
    }
    if (result.placed > 0) return {};
    // Photos that fit a mark, only not one alone: the matching's notes say why.
    const matching::match_summary& s = report.match.summary;
    // Ambiguity is given as the reason only when no photo matched at all. If some did, their marks
    // lack rows, and the last text says so.
    if (s.matched == 0 && s.ambiguous_photos > 0) {
        std::string text = "no photo got a position: the photos are ambiguous (" +
                           std::to_string(s.ambiguous_photos) + " of " +
                           std::to_string(report.photos.size()) +
                           "), none matched with a time mark alone";
        for (std::size_t i = 0; i < s.notes.size(); ++i)
            text += (i == 0 ? ": " : "; ") + s.notes[i];
        return text;
    }
    return "no photo got a position: none of the photos matched with a time mark whose row " +
           positions_name + " holds";
}

} // namespace tessivane::geotag
