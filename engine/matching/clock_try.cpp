#include "clock_try.hpp"

#include "clock_rate.hpp"
#include "pairing_analysis.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

search_space space_for(const std::vector<dated_photo>& photos, const mark_times& marks,
                       long long rate, long long tolerance) {
    search_space s;
    s.tolerance = tolerance;
    // A whole second from the origin is a whole second of photo time.
    const date_time origin = floor<seconds>(marks.front());
    for (const dated_photo& p : photos) {
        s.photo_start.push_back((p.time - origin).count());
        s.photo_width.push_back(p.whole_second ? one_second : 0);
        s.after_missing_number.push_back(p.after_missing_number);
    }
    s.numbers_run_with_time = !photos.empty() && photos.front().numbers_run_with_time;
    for (date_time m : marks) {
        const long long since = (m - origin).count();
        s.mark.push_back(since + since * rate / one_hour);
    }
    return s;
}

// The most marks in a row without a turn between them: a gap of more than four usual intervals
// and six seconds (a few lost triggers leave shorter gaps).
std::size_t longest_straight_run(const std::vector<long long>& marks) {
    if (marks.size() < 3) return marks.size();
    std::vector<long long> gaps;
    for (std::size_t m = 1; m < marks.size(); ++m)
        gaps.push_back(marks[m] - marks[m - 1]);
    const long long turn = std::max(4 * median_of(gaps), 6 * one_second);
    std::size_t longest = 1, run = 1;
    for (std::size_t m = 1; m < marks.size(); ++m) {
        run = marks[m] - marks[m - 1] > turn ? 1 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Where one best pairing runs: its first and last paired photo and mark, and how many pairs.
struct pairing_extent {
    std::size_t first = 0, last = 0, pairs = 0;
    long long first_mark = -1, last_mark = -1;
    std::size_t photo_span() const { return last - first + 1; }
    std::size_t mark_span() const { return std::size_t(last_mark - first_mark + 1); }
};

pairing_extent extent_of(const std::vector<long long>& choice) {
    pairing_extent e;
    e.first = choice.size();
    for (std::size_t p = 0; p < choice.size(); ++p) {
        if (choice[p] < 0) continue;
        if (e.first == choice.size()) e.first = p, e.first_mark = choice[p];
        e.last = p;
        e.last_mark = choice[p];
        ++e.pairs;
    }
    return e;
}

// Whether two marks follow each other within half the usual time between marks: a trigger
// logged twice, or a burst, either of which a pairing may give a photo of its neighbour's.
bool has_double_marks(const std::vector<long long>& marks) {
    if (marks.size() < 3) return false;
    std::vector<long long> gaps;
    for (std::size_t m = 1; m < marks.size(); ++m)
        gaps.push_back(marks[m] - marks[m - 1]);
    const long long half_usual = median_of(gaps) / 2;
    return std::any_of(gaps.begin(), gaps.end(), [&](long long gap) { return gap < half_usual; });
}

loss_evidence evidence_of_loss(const pairing_extent& e, const search_space& space,
                               bool crowded_seconds) {
    if (e.pairs == 0) return {1, 1, true};
    // Photo numbers the camera skipped are photos lost, whatever the pairing makes of them.
    std::size_t skipped = 0;
    for (std::size_t p = e.first + 1; p <= e.last; ++p)
        skipped += space.after_missing_number[p];
    return {std::max(e.mark_span() - e.pairs, skipped), e.photo_span() - e.pairs,
            crowded_seconds && (!space.numbers_run_with_time || has_double_marks(space.mark))};
}

// How many pairs short of the best a rival may be. Where photos and triggers are lost, a pairing
// one shot off can make pairs the truth does not, one for each lost photo next to a lost trigger;
// whole seconds take in the neighbour's mark near their edges, and sub-seconds cannot tell a
// shot off where the trigger's interval varies less than the tolerance. So the more shots the
// best pairing leaves unexplained, the closer a rival must come: within one pair (sub-seconds:
// none) when under 1.5 % of the photos and marks in the flight are, more where more are.
// Whole seconds wider than the time between shots hold two marks along whole stretches, where a
// lost photo and a lost trigger several shots apart let a pairing a shot off between them gain a
// pair: two pairs at least.
std::size_t rival_slack(clock_try& t, bool whole_seconds, bool crowded_seconds) {
    const pairing_extent e = extent_of(one_best_pairing(t.space, middle_offset(t)));
    t.losses = evidence_of_loss(e, t.space, crowded_seconds);
    // A rival needs a photo without a trigger and a trigger without a photo more than the best
    // pairing for each pair it is short: where the flight shows no such losses, it is no rival.
    if (!t.losses.any()) return 0;
    const std::size_t pairs = e.pairs;
    if (pairs == 0) return whole_seconds ? 1 : 0;
    const std::size_t shots = e.photo_span() + e.mark_span();
    const double unexplained = double(shots - 2 * pairs) / double(shots);
    if (!whole_seconds && unexplained < 0.015) return 0;
    std::size_t slack = crowded_seconds ? 2 : 1;
    for (double chance = unexplained * unexplained; chance > 1e-3 && slack < 6; ++slack)
        chance *= unexplained;
    // A pairing a shot off gains a pair at each lost photo beside a lost trigger and loses one
    // at each kept photo beside a lost trigger: a walk whose spread grows with the stretch it
    // holds over: a few strips (the trigger's phase in the camera's second moves on at every
    // turn), the whole straight run where there are no turns. Rivals within four spreads of the
    // best are rivals still (two and a half left a straight run of 1,058 shots paired a shot off).
    const double photo_span = double(e.photo_span());
    const double mark_span = double(e.mark_span());
    const double photos_lost = std::clamp(1.0 - double(pairs) / mark_span, 0.0, 1.0);
    const double marks_lost = std::clamp(1.0 - double(pairs) / photo_span, 0.0, 1.0);
    const double straight = double(longest_straight_run(t.space.mark));
    const double stretch = std::min({photo_span, mark_span, std::max(150.0, straight)});
    const double spread =
        std::sqrt(2 * photos_lost * (1 - photos_lost) * marks_lost * (1 - marks_lost) * stretch);
    return std::max(slack, std::size_t(std::ceil(4 * spread)));
}

} // namespace

// An eighth of the usual time between marks, so a neighbouring mark never fits, within 20 ms and
// 250 ms.
long long first_subsecond_tolerance(const mark_times& marks) {
    if (marks.size() < 2) return 250'000;
    return std::clamp<long long>(usual_mark_gap(marks).count() / 8, 20'000, 250'000);
}

clock_try try_clock(const std::vector<dated_photo>& photos, const mark_times& marks, long long rate,
                    long long tolerance, bool crowded_seconds) {
    clock_try t{rate, space_for(photos, marks, rate, tolerance), {}, {}};
    const bool all_whole = std::all_of(t.space.photo_width.begin(), t.space.photo_width.end(),
                                       [](long long w) { return w > 0; });
    const std::size_t first_slack = all_whole ? 1 : 0;
    t.found = search_offsets(t.space, largest_offset, first_slack);
    if (t.found.offsets.empty()) return t;
    const std::size_t slack = rival_slack(t, all_whole, crowded_seconds);
    if (slack > first_slack) t.found = search_offsets(t.space, largest_offset, slack);
    if (slack == 0) t.found.near_offsets.clear();
    return t;
}

long long middle_offset(const clock_try& t) {
    return t.found.offsets[t.found.offsets.size() / 2];
}

// How many pairs a pairing under an offset near the best may gain on the truth by trading a lost
// photo and a lost trigger for a pair along stretches where each second holds two marks: the
// photos whose seconds hold two marks under the best offset, times the share of photos or marks
// (the fewer) that one best pairing leaves unpaired from its first pair to its last, and two and
// a half spreads of that.
std::size_t crowded_trade(const clock_try& t) {
    const long long offset = middle_offset(t);
    const pairing_extent e = extent_of(one_best_pairing(t.space, offset));
    if (e.pairs == 0) return 1;
    std::size_t two_marks = 0;
    for (std::size_t p = 0; p < t.space.photo_start.size(); ++p) {
        const long long low = t.space.photo_start[p] - t.space.tolerance - offset;
        const long long high = low + t.space.photo_width[p] + 2 * t.space.tolerance;
        const auto in = std::lower_bound(t.space.mark.begin(), t.space.mark.end(), low);
        if (in != t.space.mark.end() && in + 1 != t.space.mark.end() && *(in + 1) <= high)
            ++two_marks;
    }
    const std::size_t span = std::min(e.photo_span(), e.mark_span());
    const double gain = double(two_marks) * double(span - e.pairs + 1) / double(span);
    return std::size_t(std::ceil(gain + 2.5 * std::sqrt(gain)));
}

} // namespace tessivane::matching
