/*
 * Pairs photos with camera marks although the two clocks differ by an unknown offset. Both lists
 * are sorted by time, a tolerance is taken from the spacing of the marks, and likely offsets are
 * each turned into a full pairing plan. The best plan wins, and others that fit about as well are
 * kept as rivals, to show which rows are undecided. Photo numbers on the marks take precedence if
 * they fit and pair no fewer photos than the times do. The chosen plan becomes result rows, with
 * notes for the user.
 */
#include "photo_matching.hpp"

#include "clock_offset.hpp"
#include "mark_pairing.hpp"
#include "match_rows.hpp"
#include "photo_numbers.hpp"

#include <algorithm>
#include <numeric>
#include <optional>

namespace tessivane {

using namespace matching;

namespace {

using namespace std::chrono;

// Rival offsets that are paired out in full; more only repeat that the data do not decide.
constexpr std::size_t most_rivals = 16;
// A rival with as many pairs, as many of them close, and residuals within twice the best's (and
// this much) fits as well.
constexpr microseconds rival_slack = milliseconds(5);

// Sorts indices rather than the inputs, then fills parallel arrays in that order, so position k in
// each photo array means the same photo, and likewise for marks. Entries with equal times keep the
// order the caller gave them.
sorted_photos_and_marks sorted_input(const std::vector<photo_shot>& photos,
                                     const std::vector<camera_mark>& marks) {
    sorted_photos_and_marks in;
    std::vector<std::size_t> order(photos.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return photos[a].camera_time < photos[b].camera_time;
    });
    for (std::size_t i : order) {
        in.photos.push_back({photos[i].camera_time, !photos[i].has_subseconds});
        // Leads from a position in time order back to the caller's list.
        in.photo_index.push_back(i);
        in.photo_numbers.push_back(photos[i].number);
    }
    order.resize(marks.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return marks[a].time < marks[b].time; });
    for (std::size_t i : order) {
        in.marks.push_back(marks[i].time);
        in.mark_numbers.push_back(marks[i].number);
        in.mark_photo_numbers.push_back(marks[i].photo_number);
    }
    return in;
}

// How far a mark may lie outside the time its photo stands for: an eighth of the usual time
// between marks, so a neighbouring mark never fits, within 20 ms and 250 ms for trigger delays.
microseconds tolerance_for(const mark_times& marks) {
    std::vector<microseconds> gaps;
    for (std::size_t m = 1; m < marks.size(); ++m)
        gaps.push_back(marks[m] - marks[m - 1]);
    // A single mark has no gap to measure, so the widest tolerance applies.
    if (gaps.empty()) return milliseconds(250);
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    // Taking the median keeps a few long pauses from widening the tolerance. Marks 1 s apart give
    // 125 ms; 0.1 s apart would give 12.5 ms and is raised to 20 ms; 4 s apart would give 500 ms
    // and is cut to 250 ms. The marks must be sorted, or gaps could be negative.
    std::nth_element(gaps.begin(), middle, gaps.end());
    return std::clamp<microseconds>(*middle / 8, milliseconds(20), milliseconds(250));
}

// Adds the figures by which plans are ranked: the number of pairs, how many lie within half the
// tolerance, and the median residual. From here on the choice must be read from the plan, as it
// has been moved there.
pairing_plan finished_plan(const sorted_photos_and_marks& in, microseconds offset,
                           mark_choice choice, microseconds tolerance) {
    pairing_plan plan{offset, std::move(choice), 0, 0, {}};
    for (const auto& [photo, mark] : pairs_of(plan.choice)) {
        ++plan.pairs;
        if (abs(photo_residual(in.photos[photo], in.marks[mark], offset)) <= tolerance / 2)
            ++plan.close_pairs;
    }
    plan.median = median_residual(in.photos, in.marks, plan.choice, offset);
    return plan;
}

// Pairs under an offset, fits the offset to those pairs and the marks just outside the windows,
// and pairs again under the fitted one; twice, as a fitted offset can bring in further marks.
pairing_plan plan_for(const sorted_photos_and_marks& in, microseconds offset,
                      microseconds tolerance) {
    // All false: no photo or mark is fixed beforehand, so time alone decides.
    const std::vector<bool> none_photos(in.photos.size()), none_marks(in.marks.size());
    mark_choice choice =
        pair_in_time_order(in.photos, in.marks, offset, tolerance, none_photos, none_marks);
    for (int round = 0; round < 2; ++round) {
        offset =
            fitted_offset(in.photos, in.marks,
                          pairs_with_near_marks(in.photos, in.marks, choice, offset, tolerance),
                          offset, tolerance);
        // Pairing comes after fitting in each round, so the choice that is returned belongs to the
        // offset returned with it.
        choice =
            pair_in_time_order(in.photos, in.marks, offset, tolerance, none_photos, none_marks);
    }
    return finished_plan(in, offset, std::move(choice), tolerance);
}

// The pairs the photo numbers make, the rest paired by time under the same offset.
pairing_plan number_plan(const sorted_photos_and_marks& in, const number_pairing& numbers,
                         microseconds tolerance, std::vector<bool>& fixed_photo) {
    // The caller must pass fixed_photo with one false entry per photo; it is filled here and later
    // handed to match_rows.
    std::vector<bool> fixed_mark(in.marks.size());
    for (const auto& [photo, mark] : numbers.pairs) {
        fixed_photo[photo] = true;
        fixed_mark[mark] = true;
    }
    mark_choice choice =
        pair_in_time_order(in.photos, in.marks, numbers.offset, tolerance, fixed_photo, fixed_mark);
    // The time pairing has just produced the whole choice, so the numbered pairs are written in
    // afterwards. The offset stays the one found from the numbers and is not fitted again.
    for (const auto& [photo, mark] : numbers.pairs)
        choice[photo] = mark;
    return finished_plan(in, numbers.offset, std::move(choice), tolerance);
}

// The result when nothing can be paired: every photo and mark still gets a row, and the summary
// counts them all as unpaired. Either list may be empty.
photo_match_result unpaired_rows(const sorted_photos_and_marks& in, std::string note) {
    photo_match_result result;
    result.photos.resize(in.photos.size());
    for (std::size_t p = 0; p < in.photos.size(); ++p)
        result.photos[p].photo = p;
    for (std::size_t m = 0; m < in.marks.size(); ++m)
        result.marks.push_back({in.mark_numbers[m], in.marks[m], match_status::no_photo});
    result.summary.no_mark = in.photos.size();
    result.summary.no_photo = in.marks.size();
    result.summary.notes.push_back(std::move(note));
    return result;
}

// What the user is told about the rows the data do not decide: the clock offsets that fit as
// well (those within the tolerance of the best are one offset) and the ambiguous rows.
std::vector<std::string> ambiguity_notes(const pairing_plan& best,
                                         const std::vector<pairing_plan>& rivals,
                                         const match_summary& summary, microseconds tolerance) {
    std::vector<std::string> notes;
    // The best offset comes first, and a rival is added only if it is more than the tolerance from
    // every offset kept so far. With 250 ms, a best of 3.0 s and rivals at 3.1 s and 4.0 s, the
    // note names two offsets.
    std::vector<microseconds> offsets{best.offset};
    for (const pairing_plan& rival : rivals)
        if (std::none_of(offsets.begin(), offsets.end(),
                         [&](microseconds o) { return abs(o - rival.offset) <= tolerance; }))
            offsets.push_back(rival.offset);
    if (offsets.size() > 1) {
        std::string note = "the data fit " + std::to_string(offsets.size()) +
                           " clock offsets equally well (" + offset_text(offsets.front());
        for (std::size_t k = 1; k < offsets.size(); ++k)
            note += ", " + offset_text(offsets[k]);
        notes.push_back(note + "); the rows on which their pairings differ are ambiguous");
    }
    // Independent of the note above: rivals at nearly the same offset can still pair some rows
    // differently.
    if (summary.ambiguous_photos + summary.ambiguous_marks > 0)
        notes.push_back(std::to_string(summary.ambiguous_photos) + " photos and " +
                        std::to_string(summary.ambiguous_marks) +
                        " marks are ambiguous: another pairing fits them about as well; they "
                        "are not placed");
    return notes;
}

// The best pairing by time and the rivals that fit as well; no best when nothing pairs.
struct time_pairings {
    std::optional<pairing_plan> best;
    std::vector<pairing_plan> rivals;
};

// Tries several starting offsets, since the likeliest by votes need not give the most pairs once
// fitted. Without candidates, best stays empty and callers must check for it.
time_pairings pair_by_time(const sorted_photos_and_marks& in, microseconds tolerance) {
    time_pairings found;
    const std::vector<offset_candidate> candidates =
        likeliest_offsets(in.photos, in.marks, tolerance);
    if (candidates.empty()) return found;
    // Whole-second times spread the votes for one offset over a second, and the vote window can
    // take in the next shot's; half a second either way starts from the other side.
    const bool any_whole_second = std::any_of(in.photos.begin(), in.photos.end(),
                                              [](const dated_photo& p) { return p.whole_second; });
    std::vector<microseconds> starts;
    // The limit applies to candidates, not to starts: with a whole-second photo present, 16
    // candidates make 48 starts.
    for (std::size_t c = 0; c < candidates.size() && c < most_rivals; ++c) {
        starts.push_back(candidates[c].offset);
        if (!any_whole_second) continue;
        starts.push_back(candidates[c].offset - milliseconds(500));
        starts.push_back(candidates[c].offset + milliseconds(500));
    }
    std::vector<pairing_plan> plans;
    for (microseconds start : starts)
        plans.push_back(plan_for(in, start, tolerance));
    // More pairs win first, then more close ones, then the smaller median. On a full tie the
    // stable sort keeps the earlier start in front.
    std::stable_sort(plans.begin(), plans.end(), [](const pairing_plan& a, const pairing_plan& b) {
        if (a.pairs != b.pairs) return a.pairs > b.pairs;
        if (a.close_pairs != b.close_pairs) return a.close_pairs > b.close_pairs;
        return a.median < b.median;
    });
    const pairing_plan& best = plans.front();
    // A rival must equal the best in both counts and have a median of at most twice the best's
    // plus 5 ms: for 10 ms that is 25 ms, and for 0 it is still 5 ms. Different starts often
    // settle on the same pairing, so a choice equal to the best's or to a rival already kept is
    // dropped.
    for (std::size_t k = 1; k < plans.size(); ++k)
        if (plans[k].pairs == best.pairs && plans[k].close_pairs == best.close_pairs &&
            plans[k].median <= 2 * best.median + rival_slack && plans[k].choice != best.choice &&
            std::none_of(found.rivals.begin(), found.rivals.end(),
                         [&](const pairing_plan& r) { return r.choice == plans[k].choice; }))
            found.rivals.push_back(plans[k]);
    found.best = best;
    return found;
}

// One numbered mark is enough for pairing by number to be tried.
bool marks_have_photo_numbers(const sorted_photos_and_marks& in) {
    return std::any_of(in.mark_photo_numbers.begin(), in.mark_photo_numbers.end(),
                       [](const auto& n) { return n.has_value(); });
}

} // namespace

// Falls back step by step: photo numbers, then times, then rows without pairs. Notes gathered on
// the way explain why a step was given up.
photo_match_result match_photos(const std::vector<photo_shot>& photos,
                                const std::vector<camera_mark>& marks) {
    const sorted_photos_and_marks in = sorted_input(photos, marks);
    if (in.photos.empty() || in.marks.empty())
        return unpaired_rows(in, in.photos.empty() ? "no photos to pair" : "no marks to pair");
    const microseconds tolerance = tolerance_for(in.marks);
    // Done even when the marks have photo numbers, because the number of pairs found by time is
    // the measure the numbers are held to.
    const time_pairings by_time = pair_by_time(in, tolerance);
    std::vector<std::string> notes;

    if (marks_have_photo_numbers(in)) {
        const number_pairing numbers =
            pair_by_number(in.photos, in.photo_numbers, in.marks, in.mark_photo_numbers, tolerance);
        std::vector<bool> fixed_photo(in.photos.size());
        // Numbers that do not fit, or whose plan has fewer pairs than the best by time, leave only
        // a note, and control goes on below. Equal counts favour the numbers: 40 against 40 keeps
        // them, 39 against 40 does not. Without a plan by time, fitting numbers are used as they
        // are.
        if (!numbers.fits) {
            notes.push_back(
                "the MRK photo numbers do not fit the photo names (" +
                std::to_string(numbers.agreeing) + " of " + std::to_string(numbers.numbered) +
                " numbered pairs agree in time under one clock offset); paired by time");
        } else if (const pairing_plan plan = number_plan(in, numbers, tolerance, fixed_photo);
                   by_time.best && plan.pairs < by_time.best->pairs) {
            // Numbers off by one agree within every regular stretch; the times pair more.
            notes.push_back("the MRK photo numbers pair fewer photos (" +
                            std::to_string(plan.pairs) + ") than their times do (" +
                            std::to_string(by_time.best->pairs) + "); paired by time");
        } else {
            // No rivals are passed, as the numbers settle the offset.
            photo_match_result result = match_rows(in, plan, {}, fixed_photo, tolerance);
            result.summary.by_photo_number = true;
            notes.push_back(std::to_string(numbers.agreeing) +
                            " marks paired with photos by their MRK photo number");
            if (numbers.agreeing < numbers.numbered)
                notes.push_back(std::to_string(numbers.numbered - numbers.agreeing) +
                                " MRK photo numbers disagree with the photo times; those photos "
                                "were paired by time");
            for (std::string& note : ambiguity_notes(plan, {}, result.summary, tolerance))
                notes.push_back(std::move(note));
            // Replaces the notes in the summary, so whatever is to be shown must be in the local
            // list by now.
            result.summary.notes = notes;
            return result;
        }
    }
    if (!by_time.best) {
        photo_match_result result =
            unpaired_rows(in, "no clock offset up to a day either way brings a photo near a mark");
        // Put in front, so that the reason for giving up the numbers reads before the failure of
        // the times.
        result.summary.notes.insert(result.summary.notes.begin(), notes.begin(), notes.end());
        return result;
    }
    // No photo is fixed here: once the numbers are given up, none of their pairs is carried over.
    photo_match_result result = match_rows(in, *by_time.best, by_time.rivals,
                                           std::vector<bool>(in.photos.size()), tolerance);
    for (std::string& note :
         ambiguity_notes(*by_time.best, by_time.rivals, result.summary, tolerance))
        notes.push_back(std::move(note));
    result.summary.notes = notes;
    return result;
}

std::string_view match_status_text(match_status status) {
    switch (status) {
    case match_status::matched:
        return "matched";
    case match_status::no_mark:
        return "no mark";
    case match_status::ambiguous:
        return "ambiguous";
    case match_status::unreadable:
        return "unreadable";
    case match_status::no_photo:
        return "no photo";
    case match_status::double_mark:
        return "double mark";
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new status lacks its text.
    return "unknown";
}

} // namespace tessivane
