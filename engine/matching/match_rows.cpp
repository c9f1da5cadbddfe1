/*
 * Turns a chosen pairing of photos and marks into the rows and counts that are shown. One entry
 * collects the doubts itself, first from rival pairings and then from free marks near a photo, and
 * passes them to the second, which a caller with doubts of its own can use directly. There the
 * choice is turned round, mark to photo, so that the marks left over can be classed as well.
 * Indices follow time order until a row is written, where they become the caller's index and mark
 * number. Counting comes last, as it reads the finished rows.
 */
#include "match_rows.hpp"

#include <algorithm>
#include <cstdio>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

// Photo and why are indexed by sorted photo, mark by sorted mark. An entry of why has a meaning
// only where the photo flag is set.
struct doubts {
    std::vector<bool> photo;
    std::vector<bool> mark;
    std::vector<doubt_reason> why;
};

// Rows on which a rival pairing disagrees with the best one.
void doubt_where_rivals_differ(const pairing_plan& best, const std::vector<pairing_plan>& rivals,
                               const std::vector<bool>& fixed_photo, doubts& d) {
    for (const pairing_plan& rival : rivals)
        for (std::size_t p = 0; p < best.choice.size(); ++p) {
            // A rival that leaves the photo unpaired differs as well, since an empty choice equals
            // no mark.
            if (fixed_photo[p] || rival.choice[p] == best.choice[p]) continue;
            d.photo[p] = true;
            // Where several rivals differ on a photo, the last in the list gives the reason.
            d.why[p].what = doubt_reason::kind::rival_offset;
            d.why[p].offset = (rival.offset - best.offset).count();
            // This mark may be paired with another photo in the best plan; the flag then changes
            // no row, because only unpaired marks get a row of their own.
            if (rival.choice[p]) d.mark[*rival.choice[p]] = true;
            if (best.choice[p]) d.mark[*best.choice[p]] = true;
        }
}

// Paired photos whose window holds a free mark that fits about as well as theirs.
void doubt_close_marks(const sorted_photos_and_marks& in, const pairing_plan& best,
                       const std::vector<std::optional<std::size_t>>& photo_of_mark,
                       const std::vector<bool>& fixed_photo, microseconds tolerance, doubts& d) {
    // Residuals closer than a fifth of the tolerance (trigger delays vary by tens of
    // milliseconds) or twice the median residual do not tell two marks apart.
    const microseconds margin = std::max(2 * best.median, tolerance / 5);
    for (std::size_t p = 0; p < in.photos.size(); ++p) {
        if (!best.choice[p] || fixed_photo[p]) continue;
        const microseconds own =
            abs(photo_residual(in.photos[p], in.marks[*best.choice[p]], best.offset));
        const auto [first, last] = mark_window(in.photos[p], best.offset, tolerance);
        for (auto m = std::size_t(std::lower_bound(in.marks.begin(), in.marks.end(), first) -
                                  in.marks.begin());
             m < in.marks.size() && in.marks[m] <= last; ++m) {
            if (photo_of_mark[m]) continue;
            const microseconds other = abs(photo_residual(in.photos[p], in.marks[m], best.offset));
            // With a tolerance of 250 ms and a median of 10 ms the margin is 50 ms: beside an own
            // residual of 5 ms, a free mark at 40 ms raises a doubt and one at 60 ms does not. A
            // free mark that fits better gives a negative difference and raises one too.
            if (other - own > margin) continue;
            // A reason set by a rival pairing is kept, so the flag has to be tested before it is
            // set.
            if (!d.photo[p]) d.why[p].what = doubt_reason::kind::free_mark;
            d.photo[p] = true;
            d.mark[m] = true;
        }
    }
}

// The shortest time between marks that follow each other and both have a photo.
microseconds shortest_paired_gap(const mark_times& marks,
                                 const std::vector<std::optional<std::size_t>>& photo_of_mark) {
    // Stays at the maximum with fewer than two paired marks; half of it still exceeds real gaps,
    // so a free mark right beside the only paired one counts as double.
    microseconds shortest = microseconds::max();
    std::optional<std::size_t> previous;
    for (std::size_t m = 0; m < marks.size(); ++m) {
        if (!photo_of_mark[m]) continue;
        if (previous) shortest = std::min(shortest, marks[m] - marks[*previous]);
        previous = m;
    }
    return shortest;
}

// Only direct neighbours count: of two free marks after a paired one, the second is measured
// against the first, which has no photo, and then against the mark that follows.
bool next_to_paired_mark(const mark_times& marks,
                         const std::vector<std::optional<std::size_t>>& photo_of_mark,
                         std::size_t m, microseconds closer_than) {
    if (m > 0 && photo_of_mark[m - 1] && marks[m] - marks[m - 1] < closer_than) return true;
    return m + 1 < marks.size() && photo_of_mark[m + 1] && marks[m + 1] - marks[m] < closer_than;
}

// Ambiguous photos may carry a residual too, but only matched ones enter the median and the
// maximum. With none matched, both figures are left as they were.
void count_rows(photo_match_result& result) {
    count_statuses(result);
    std::vector<microseconds> residuals;
    for (const photo_match_row& row : result.photos)
        if (row.status == match_status::matched) residuals.push_back(abs(*row.residual));
    match_summary& s = result.summary;
    if (residuals.empty()) return;
    std::sort(residuals.begin(), residuals.end());
    // The upper of two middles: of four residuals, the third smallest.
    s.median_residual = residuals[residuals.size() / 2];
    s.max_residual = residuals.back();
}

} // namespace

void count_statuses(photo_match_result& result) {
    match_summary& s = result.summary;
    // Starting from zero lets the counts be taken again after rows have changed status.
    s.matched = s.no_mark = s.ambiguous_photos = s.no_photo = s.double_marks = s.ambiguous_marks =
        0;
    for (const photo_match_row& row : result.photos) {
        s.matched += row.status == match_status::matched;
        s.no_mark += row.status == match_status::no_mark;
        s.ambiguous_photos += row.status == match_status::ambiguous;
    }
    for (const mark_match_row& row : result.marks) {
        s.no_photo += row.status == match_status::no_photo;
        s.double_marks += row.status == match_status::double_mark;
        s.ambiguous_marks += row.status == match_status::ambiguous;
    }
}

photo_match_result match_rows(const sorted_photos_and_marks& in, const pairing_plan& best,
                              const std::vector<pairing_plan>& rivals,
                              const std::vector<bool>& fixed_photo, microseconds tolerance) {
    std::vector<std::optional<std::size_t>> photo_of_mark(in.marks.size());
    for (std::size_t p = 0; p < best.choice.size(); ++p)
        if (best.choice[p]) photo_of_mark[*best.choice[p]] = p;
    doubts d{std::vector<bool>(in.photos.size()), std::vector<bool>(in.marks.size()),
             std::vector<doubt_reason>(in.photos.size())};
    // Rivals go first, so that their reason wins where a free mark lies near as well.
    doubt_where_rivals_differ(best, rivals, fixed_photo, d);
    doubt_close_marks(in, best, photo_of_mark, fixed_photo, tolerance, d);
    // The marks stand in for their own camera clock times here, so the residuals allow for an
    // offset but no clock rate.
    return rows_from_doubts(in, in.marks, best, d.photo, d.mark, d.why, {});
}

photo_match_result rows_from_doubts(const sorted_photos_and_marks& in,
                                    const mark_times& clock_marks, const pairing_plan& best,
                                    const std::vector<bool>& photo_doubt,
                                    const std::vector<bool>& mark_doubt,
                                    const std::vector<doubt_reason>& photo_why,
                                    const shown_losses& losses) {
    std::vector<std::optional<std::size_t>> photo_of_mark(in.marks.size());
    for (std::size_t p = 0; p < best.choice.size(); ++p)
        if (best.choice[p]) photo_of_mark[*best.choice[p]] = p;
    photo_match_result result;
    result.summary.offset_found = true;
    result.summary.clock_offset = best.offset;
    result.photos.resize(in.photos.size());
    for (std::size_t p = 0; p < in.photos.size(); ++p) {
        // Results go back to the caller's order: if the third photo in time was the caller's
        // tenth, photo_index[2] is 9 and row 9 is filled.
        photo_match_row& row = result.photos[in.photo_index[p]];
        row.photo = in.photo_index[p];
        row.status = photo_doubt[p] ? match_status::ambiguous : match_status::no_mark;
        if (photo_doubt[p]) row.why = doubt_text(photo_why[p], losses);
        if (!best.choice[p]) continue;
        const std::size_t m = *best.choice[p];
        row.mark = in.mark_numbers[m];
        // The time shown is the mark's own, while the residual is taken against its camera clock
        // time. A doubtful photo keeps both, though its status stays ambiguous.
        row.mark_time = in.marks[m];
        row.residual = photo_residual(in.photos[p], clock_marks[m], best.offset);
        if (!photo_doubt[p]) row.status = match_status::matched;
    }
    // Half the shortest paired gap: a mark of a lost photo in a regular flight lies a whole
    // interval from its neighbours, a second trigger far less.
    const microseconds double_within = shortest_paired_gap(in.marks, photo_of_mark) / 2;
    // With paired marks at 0, 2 and 4 s the limit is 1 s: a free mark at 2.3 s is a double, one at
    // 6 s has no photo. Doubt is asked first, so a doubtful mark close to a paired one is
    // ambiguous instead.
    for (std::size_t m = 0; m < in.marks.size(); ++m) {
        if (photo_of_mark[m]) continue;
        match_status status = match_status::no_photo;
        if (mark_doubt[m])
            status = match_status::ambiguous;
        else if (next_to_paired_mark(in.marks, photo_of_mark, m, double_within))
            status = match_status::double_mark;
        result.marks.push_back({in.mark_numbers[m], in.marks[m], status});
    }
    count_rows(result);
    return result;
}

std::string offset_text(microseconds offset) {
    // Anything below a millisecond is cut off, while the sign comes from the full value: -400
    // microseconds reads "-0 s".
    const long long total_ms = duration_cast<milliseconds>(abs(offset)).count();
    const long long days = total_ms / 86'400'000, hours = total_ms / 3'600'000 % 24,
                    minutes = total_ms / 60'000 % 60, secs = total_ms / 1000 % 60,
                    ms = total_ms % 1000;
    std::string text(1, offset < microseconds(0) ? '-' : '+');
    // Once a larger unit is shown the smaller ones follow even when zero: 3,600,500 ms reads "+1 h
    // 0 min 0.500 s".
    if (days > 0) text += std::to_string(days) + " d ";
    if (days > 0 || hours > 0) text += std::to_string(hours) + " h ";
    if (days > 0 || hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
    char second_text[24];
    if (ms > 0)
        std::snprintf(second_text, sizeof second_text, "%lld.%03lld s", secs, ms);
    else
        std::snprintf(second_text, sizeof second_text, "%lld s", secs);
    return text + second_text;
}

} // namespace tessivane::matching
