/*
 * Pairs photos with marks as the work of one camera clock and explains the outcome in notes. Both
 * lists are put in time order, then paired by time; that comes first because its pair count is
 * what a pairing by photo numbers has to reach. The numbers are used if they fit and pair no fewer
 * photos, with time filling in the rest. Otherwise the time pairing makes the rows, after photos
 * beside a lost one have been put in doubt. Notes gather along the way and enter the summary just
 * before the result is returned.
 */
#include "one_clock_matching.hpp"

#include "mark_pairing.hpp"
#include "match_rows.hpp"
#include "photo_numbers.hpp"
#include "photo_order.hpp"
#include "time_pairing.hpp"

#include <algorithm>
#include <numeric>
#include <optional>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

// The photos arrive ordered; the marks are sorted through a list of indices, so that each mark's
// time, number and photo number land at the same place in three lists.
sorted_photos_and_marks sorted_input(const ordered_photos& ordered,
                                     const std::vector<camera_mark>& marks) {
    sorted_photos_and_marks in;
    in.photos = ordered.photos;
    in.photo_index = ordered.index;
    in.photo_numbers = ordered.numbers;
    std::vector<std::size_t> order(marks.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Marks with equal times keep the caller's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return marks[a].time < marks[b].time; });
    for (std::size_t i : order) {
        in.marks.push_back(marks[i].time);
        in.mark_numbers.push_back(marks[i].number);
        in.mark_photo_numbers.push_back(marks[i].photo_number);
    }
    return in;
}

// How far a mark may lie from its photo when the MRK photo numbers make the pairs: an eighth of
// the usual time between marks, within 20 ms and 250 ms for trigger delays.
microseconds number_tolerance(const mark_times& marks) {
    if (marks.size() < 2) return milliseconds(250);
    // Marks 0.4 s apart allow 50 ms; at 0.1 s an eighth would be 12.5 ms and is raised to 20 ms,
    // and from 2 s on the limit is 250 ms, the value also used when there is no gap to measure.
    return std::clamp<microseconds>(usual_mark_gap(marks) / 8, milliseconds(20), milliseconds(250));
}

pairing_plan finished_plan(const sorted_photos_and_marks& in, microseconds offset,
                           mark_choice choice, microseconds tolerance) {
    pairing_plan plan{offset, std::move(choice), 0, 0, {}};
    // A whole-second photo whose shifted mark falls inside its second has a residual of zero and
    // so counts as close.
    for (const auto& [photo, mark] : pairs_of(plan.choice)) {
        ++plan.pairs;
        if (abs(photo_residual(in.photos[photo], in.marks[mark], offset)) <= tolerance / 2)
            ++plan.close_pairs;
    }
    plan.median = median_residual(in.photos, in.marks, plan.choice, offset);
    return plan;
}

// The pairs the photo numbers make, the rest paired by time under the same offset.
pairing_plan number_plan(const sorted_photos_and_marks& in, const number_pairing& numbers,
                         microseconds tolerance, std::vector<bool>& fixed_photo) {
    // The caller passes fixed_photo with one false entry per photo; it comes back with the photos
    // paired by number set, which match_rows then keeps out of doubt.
    std::vector<bool> fixed_mark(in.marks.size());
    for (const auto& [photo, mark] : numbers.pairs) {
        fixed_photo[photo] = true;
        fixed_mark[mark] = true;
    }
    // The flags keep numbered photos and marks out of the pairing by time, so their entries come
    // back empty and can be filled in afterwards without displacing a pair.
    mark_choice choice =
        pair_in_time_order(in.photos, in.marks, numbers.offset, tolerance, fixed_photo, fixed_mark);
    for (const auto& [photo, mark] : numbers.pairs)
        choice[photo] = mark;
    return finished_plan(in, numbers.offset, std::move(choice), tolerance);
}

// A camera that shoots bursts (two photos in one second where the marks lie more than a second
// and a bit apart): a whole-second photo right after one it did not save may be a burst shot
// whose trigger was lost, its second's mark the unsaved photo's; so may one right before it, the
// unsaved photo its burst's next shot. Nothing in the times tells the two apart, so such photos
// are not decided.
void doubt_after_lost_photos(const ordered_photos& ordered, const mark_times& marks,
                             time_pairing& by_time) {
    const std::vector<dated_photo>& photos = ordered.photos;
    // With a tolerance of 250 ms the usual gap must be at least 1.5 s. That is the length of a
    // whole-second photo's window, so at shorter gaps two marks could often serve two photos of
    // one second, which would then be no sign of a burst.
    if (marks.size() < 3 || usual_mark_gap(marks) < seconds(1) + 2 * by_time.tolerance) return;
    bool bursts = false;
    // Photos are in time order, so two with the same second are neighbours.
    for (std::size_t p = 1; p < photos.size() && !bursts; ++p)
        bursts = photos[p].whole_second && photos[p].time == photos[p - 1].time;
    if (!bursts) return;
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const std::optional<std::size_t>& mark = by_time.best.choice[p];
        // Both sides of a gap in the numbering count: for photos 11, 12, 14 and 15 the flag is on
        // 14, and 12 is found through the flag of the photo after it.
        const bool beside_skipped = ordered.after_missing_number[p] ||
                                    (p + 1 < photos.size() && ordered.after_missing_number[p + 1]);
        // A photo already in doubt keeps its first reason, and one without a mark has no pair to
        // question.
        if (!photos[p].whole_second || !beside_skipped || !mark || by_time.photo_doubt[p]) continue;
        by_time.photo_doubt[p] = true;
        by_time.photo_why[p].what = doubt_reason::kind::after_skipped;
        by_time.mark_doubt[*mark] = true;
    }
}

photo_match_result unpaired_rows(const sorted_photos_and_marks& in, std::string note) {
    photo_match_result result;
    result.photos.resize(in.photos.size());
    // No row holds anything taken from a photo, so the caller's order can be filled in directly;
    // the marks are listed in time order.
    for (std::size_t p = 0; p < in.photos.size(); ++p)
        result.photos[p].photo = p;
    for (std::size_t m = 0; m < in.marks.size(); ++m)
        result.marks.push_back({in.mark_numbers[m], in.marks[m], match_status::no_photo});
    // These counts are set by hand, as no counting over the rows takes place on this path.
    result.summary.no_mark = in.photos.size();
    result.summary.no_photo = in.marks.size();
    result.summary.notes.push_back(std::move(note));
    return result;
}

// What the user is told about the rows the data do not decide: how many, and why, the most
// common reasons first.
std::vector<std::string> ambiguity_notes(const std::vector<microseconds>& offsets,
                                         const photo_match_result& result) {
    const match_summary& summary = result.summary;
    std::vector<std::string> notes;
    if (summary.ambiguous_photos + summary.ambiguous_marks == 0) return notes;
    // A single offset leaves nothing to compare, so only the counts and reasons follow.
    if (offsets.size() > 1) {
        std::string note = "the data fit " + std::to_string(offsets.size()) +
                           " clock offsets equally well (" + offset_text(offsets.front());
        // At most eight offsets are written out, the front one and seven more; the number at the
        // start of the note still covers them all.
        for (std::size_t k = 1; k < offsets.size() && k < 8; ++k)
            note += ", " + offset_text(offsets[k]);
        notes.push_back(note + (offsets.size() > 8 ? ", ..." : "") +
                        "); the rows on which their pairings differ are ambiguous");
    }
    notes.push_back(std::to_string(summary.ambiguous_photos) + " photos and " +
                    std::to_string(summary.ambiguous_marks) +
                    " marks are ambiguous; they are not placed:");
    // Grouped by the text itself, so photos share a line only if their reasons read the same.
    // Order of first appearance is kept here and, for equal counts, by the stable sort.
    std::vector<std::pair<std::string, std::size_t>> reasons;
    for (const photo_match_row& row : result.photos) {
        if (row.status != match_status::ambiguous) continue;
        auto same = std::find_if(reasons.begin(), reasons.end(),
                                 [&](const auto& r) { return r.first == row.why; });
        if (same == reasons.end())
            reasons.emplace_back(row.why, 1);
        else
            ++same->second;
    }
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // With eight different reasons, six get a line and the photos of the last two are added up in
    // one closing line.
    constexpr std::size_t shown = 6;
    std::size_t others = 0;
    for (std::size_t k = 0; k < reasons.size(); ++k)
        if (k < shown)
            notes.push_back("  " + std::to_string(reasons[k].second) +
                            " ambiguous: " + reasons[k].first);
        else
            others += reasons[k].second;
    if (others > 0)
        notes.push_back("  " + std::to_string(others) +
                        " ambiguous for other reasons (see the "
                        "photo table)");
    return notes;
}

// "1.234 s", a rate's seconds with milliseconds.
std::string rate_text(microseconds per_hour) {
    const long long ms = duration_cast<milliseconds>(abs(per_hour)).count();
    // Adding 1000 and dropping the first digit keeps leading zeros: 2005 ms leaves 5, then "1005",
    // then "005", and reads "2.005 s".
    return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 + 1000).substr(1) + " s";
}

// One mark with a number is enough for the pairing by number to be tried.
bool marks_have_photo_numbers(const sorted_photos_and_marks& in) {
    return std::any_of(in.mark_photo_numbers.begin(), in.mark_photo_numbers.end(),
                       [](const auto& n) { return n.has_value(); });
}

} // namespace

photo_match_result match_on_one_clock(const std::vector<photo_shot>& photos,
                                      const std::vector<camera_mark>& marks) {
    const ordered_photos ordered = order_photos(photos);
    const sorted_photos_and_marks in = sorted_input(ordered, marks);
    // Returning here means the steps below can rely on at least one photo and one mark.
    if (in.photos.empty() || in.marks.empty())
        return unpaired_rows(in, in.photos.empty() ? "no photos to pair" : "no marks to pair");
    std::vector<std::string> notes;
    if (ordered.subseconds_say_nothing)
        notes.push_back("the photos' sub-seconds take one value (or one per second) and say "
                        "nothing of the time: the times are read as whole seconds");
    time_pairing by_time = pair_by_time(in.photos, ordered.tie_group, in.marks);

    if (marks_have_photo_numbers(in)) {
        const microseconds tolerance = number_tolerance(in.marks);
        const number_pairing numbers =
            pair_by_number(in.photos, in.photo_numbers, in.marks, in.mark_photo_numbers, tolerance);
        // Declared ahead of the branches because number_plan fills it inside the second condition
        // and the last branch reads it. That condition is evaluated only when the numbers fit, and
        // its plan stays in scope in the last branch.
        std::vector<bool> fixed_photo(in.photos.size());
        if (!numbers.fits) {
            notes.push_back(
                "the MRK photo numbers do not fit the photo names (" +
                std::to_string(numbers.agreeing) + " of " + std::to_string(numbers.numbered) +
                " numbered pairs agree in time under one clock offset); paired by time");
        } else if (const pairing_plan plan = number_plan(in, numbers, tolerance, fixed_photo);
                   by_time.found && plan.pairs < by_time.pairs) {
            // Numbers off by one agree within every regular stretch; the times pair more.
            notes.push_back("the MRK photo numbers pair fewer photos (" +
                            std::to_string(plan.pairs) + ") than their times do (" +
                            std::to_string(by_time.pairs) + "); paired by time");
        } else {
            // Reached when the numbers pair at least as many photos as the times, so a tie goes to
            // the numbers, or when the times gave no offset at all. No rivals are passed, so doubt
            // can come only from free marks near photos paired by time.
            photo_match_result result = match_rows(in, plan, {}, fixed_photo, tolerance);
            result.summary.by_photo_number = true;
            notes.push_back(std::to_string(numbers.agreeing) +
                            " marks paired with photos by their MRK photo number");
            if (numbers.agreeing < numbers.numbered)
                notes.push_back(std::to_string(numbers.numbered - numbers.agreeing) +
                                " MRK photo numbers disagree with the photo times; those photos "
                                "were paired by time");
            // With one offset in the list, the note about several equally good offsets cannot
            // appear.
            for (std::string& note : ambiguity_notes({plan.offset}, result))
                notes.push_back(std::move(note));
            result.summary.notes = notes;
            return result;
        }
    }
    if (!by_time.found) {
        photo_match_result result =
            unpaired_rows(in, "no clock offset up to a day either way brings a photo near a mark");
        // The result already holds the note on the failed search; earlier notes go in front to
        // keep the order in which things were found.
        result.summary.notes.insert(result.summary.notes.begin(), notes.begin(), notes.end());
        return result;
    }
    // Has to come before the rows are made, since they take their status and reason from these
    // flags.
    doubt_after_lost_photos(ordered, in.marks, by_time);
    photo_match_result result =
        rows_from_doubts(in, by_time.clock_marks, by_time.best, by_time.photo_doubt,
                         by_time.mark_doubt, by_time.photo_why, by_time.losses);
    result.summary.clock_rate_per_hour = by_time.rate_per_hour;
    // The sign goes into the verb, because rate_text writes only the size: -1.5 s reads "loses
    // 1.500 s an hour".
    if (by_time.rate_per_hour != microseconds(0))
        notes.push_back(std::string("the camera clock ") +
                        (by_time.rate_per_hour > microseconds(0) ? "gains " : "loses ") +
                        rate_text(by_time.rate_per_hour) +
                        " an hour on GPS time; its offset is given at the first mark");
    // These come after the clock notes, so the reasons for ambiguous rows close the list.
    for (std::string& note : ambiguity_notes(by_time.offsets, result))
        notes.push_back(std::move(note));
    result.summary.notes = notes;
    return result;
}

} // namespace tessivane::matching
