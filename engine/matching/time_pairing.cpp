#include "time_pairing.hpp"

#include "clock_offset.hpp"
#include "clock_rate.hpp"
#include "hidden_shots.hpp"
#include "offset_search.hpp"
#include "photo_order.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

constexpr long long largest_offset = 24LL * 3600 * one_second + one_second;
constexpr long long largest_rate = 2 * one_second; // per hour
// A camera that writes whole seconds writes the second a little after the trigger, or just
// before it: shutter and timer jitter.
constexpr long long whole_second_tolerance = 80'000;

// How far a mark may lie from a photo with sub-seconds before the residuals are known: an eighth
// of the usual time between marks, so a neighbouring mark never fits, within 20 ms and 250 ms.
long long first_subsecond_tolerance(const mark_times& marks) {
    if (marks.size() < 2) return 250'000;
    return std::clamp<long long>(usual_mark_gap(marks).count() / 8, 20'000, 250'000);
}

struct clock_try {
    long long rate = 0;
    search_space space;
    best_offsets found;
};

search_space space_for(const std::vector<dated_photo>& photos, const mark_times& marks,
                       long long rate, long long tolerance) {
    search_space s;
    s.tolerance = tolerance;
    // A whole second from the origin is a whole second of photo time.
    const date_time origin = floor<seconds>(marks.front());
    for (const dated_photo& p : photos) {
        s.photo_start.push_back((p.time - origin).count());
        s.photo_width.push_back(p.whole_second ? one_second : 0);
    }
    for (date_time m : marks) {
        const long long since = (m - origin).count();
        s.mark.push_back(since + since * rate / one_hour);
    }
    return s;
}

long long middle_offset(const clock_try& t);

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

// How many pairs short of the best a rival may be. Where photos and triggers are lost, a pairing
// one shot off can make pairs the truth does not, one for each lost photo next to a lost trigger;
// whole seconds take in the neighbour's mark near their edges, and sub-seconds cannot tell a
// shot off where the trigger's interval varies less than the tolerance. So the more shots the
// best pairing leaves unexplained, the closer a rival must come: within one pair (sub-seconds:
// none) when under 1.5 % of the photos and marks in the flight are, more where more are.
// Whole seconds wider than the time between shots hold two marks along whole stretches, where a
// lost photo and a lost trigger several shots apart let a pairing a shot off between them gain a
// pair: two pairs at least.
std::size_t rival_slack(const clock_try& t, bool whole_seconds, bool crowded_seconds) {
    const pairing_extent e = extent_of(one_best_pairing(t.space, middle_offset(t)));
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
    // turn), the whole straight run where there are no turns. Rivals within two and a half
    // spreads of the best are rivals still.
    const double photo_span = double(e.photo_span());
    const double mark_span = double(e.mark_span());
    const double photos_lost = std::clamp(1.0 - double(pairs) / mark_span, 0.0, 1.0);
    const double marks_lost = std::clamp(1.0 - double(pairs) / photo_span, 0.0, 1.0);
    const double straight = double(longest_straight_run(t.space.mark));
    const double stretch = std::min({photo_span, mark_span, std::max(150.0, straight)});
    const double spread =
        std::sqrt(2 * photos_lost * (1 - photos_lost) * marks_lost * (1 - marks_lost) * stretch);
    return std::max(slack, std::size_t(std::ceil(2.5 * spread)));
}

clock_try try_clock(const std::vector<dated_photo>& photos, const mark_times& marks, long long rate,
                    long long tolerance, bool crowded_seconds) {
    clock_try t{rate, space_for(photos, marks, rate, tolerance), {}};
    const bool all_whole = std::all_of(t.space.photo_width.begin(), t.space.photo_width.end(),
                                       [](long long w) { return w > 0; });
    const std::size_t first_slack = all_whole ? 1 : 0;
    t.found = search_offsets(t.space, largest_offset, first_slack);
    if (t.found.offsets.empty()) return t;
    const std::size_t slack = rival_slack(t, all_whole, crowded_seconds);
    if (slack > first_slack) t.found = search_offsets(t.space, largest_offset, slack);
    return t;
}

long long middle_offset(const clock_try& t) {
    return t.found.offsets[t.found.offsets.size() / 2];
}

// The spread of the residuals of sub-second pairs: the tolerance that keeps them and tells a
// bounce tens of milliseconds away from the true mark. Of several offsets that pair as many, the
// one whose pairs agree most closely gives it: a pairing a shot off pairs as many under a loose
// tolerance, but with residuals as wide as the trigger's interval varies.
long long residual_tolerance(const clock_try& t) {
    long long tightest = t.space.tolerance;
    const std::vector<long long>& offsets = t.found.offsets;
    const std::size_t step = std::max<std::size_t>(1, offsets.size() / 64);
    for (std::size_t k = 0; k < offsets.size(); k += step) {
        const long long offset = offsets[k];
        std::vector<long long> residuals;
        const std::vector<long long> choice = one_best_pairing(t.space, offset);
        for (std::size_t p = 0; p < choice.size(); ++p)
            if (choice[p] >= 0 && t.space.photo_width[p] == 0)
                residuals.push_back(t.space.photo_start[p] - t.space.mark[std::size_t(choice[p])] -
                                    offset);
        if (residuals.size() < 8) continue;
        const long long centre = median_of(residuals);
        for (long long& r : residuals)
            r = std::abs(r - centre);
        std::sort(residuals.begin(), residuals.end());
        const long long high = residuals[residuals.size() * 98 / 100];
        tightest = std::min(tightest, std::max<long long>(3 * high + 2'000, 4'000));
    }
    return tightest;
}

// The whole-second photos whose second also holds a shot without a mark are not decided, under
// the best offsets within a second of the middle one.
void doubt_beside_gaps(const clock_try& t, long long usual, const mark_choice& choice,
                       time_pairing& result) {
    const long long middle = middle_offset(t);
    long long low = middle, high = middle;
    for (long long offset : t.found.offsets)
        if (std::abs(offset - middle) <= one_second) {
            low = std::min(low, offset);
            high = std::max(high, offset);
        }
    doubt_beside_hidden_shots(t.space, low, high, usual, choice, result.photo_doubt,
                              result.mark_doubt);
}

// How widely the sub-second pairs' residuals under an offset spread: the median distance from
// their median, and how many pairs it rests on (none with fewer than eight).
struct residual_spread_of {
    long long median_distance = -1;
    std::size_t pairs = 0;
};

residual_spread_of residual_spread(const search_space& s, long long offset) {
    const std::vector<long long> choice = one_best_pairing(s, offset);
    std::vector<long long> residuals;
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p] >= 0 && s.photo_width[p] == 0)
            residuals.push_back(s.photo_start[p] - s.mark[std::size_t(choice[p])] - offset);
    if (residuals.size() < 8) return {};
    const long long centre = median_of(residuals);
    for (long long& r : residuals)
        r = std::abs(r - centre);
    return {median_of(residuals), residuals.size()};
}

// Whether a rival with fewer pairs than the best is no rival: its sub-second residuals spread
// clearly wider. A pairing a shot off adds the trigger's interval's variation to the camera's
// own, so the truth is never the wider one; where the interval varies less than the camera's
// times, the spreads agree and the rival stays. The median distance of n residuals is known to
// within about a ninth of itself at n = 100 (1/sqrt(n)): wider by six such steps (at most
// twice as wide) is clearly wider, plus half a millisecond for times written to the
// millisecond.
bool spread_too_wide(const search_space& s, long long offset, long long best_spread) {
    if (best_spread < 0) return false;
    const residual_spread_of rival = residual_spread(s, offset);
    if (rival.median_distance < 0) return false;
    const double factor = std::min(2.0, 1.0 + 6.0 / std::sqrt(double(rival.pairs)));
    return double(rival.median_distance) > factor * double(best_spread) + 500.0;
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

// Sorted offsets in groups that lie no more than `gap` apart: each group's first and last.
std::vector<std::pair<long long, long long>> offset_groups(const std::vector<long long>& offsets,
                                                           long long gap) {
    std::vector<std::pair<long long, long long>> groups;
    for (long long offset : offsets)
        if (groups.empty() || offset - groups.back().second > gap)
            groups.emplace_back(offset, offset);
        else
            groups.back().second = offset;
    return groups;
}

long long span_of(const mark_times& marks) {
    return std::max<long long>((marks.back() - marks.front()).count(), one_second);
}

} // namespace

time_pairing pair_by_time(const std::vector<dated_photo>& photos,
                          const std::vector<std::size_t>& tie_group, const mark_times& marks) {
    time_pairing result;
    const bool all_whole = std::all_of(photos.begin(), photos.end(),
                                       [](const dated_photo& p) { return p.whole_second; });
    long long tolerance = all_whole ? whole_second_tolerance : first_subsecond_tolerance(marks);
    // Whole seconds wider than the usual time between marks hold a neighbour's mark.
    const long long usual_gap = marks.size() > 2 ? usual_mark_gap(marks).count() : 0;
    const bool crowded_seconds =
        all_whole && marks.size() > 2 && usual_gap < one_second + 2 * tolerance;
    clock_try chosen = try_clock(photos, marks, 0, tolerance, crowded_seconds);
    if (chosen.found.pairs == 0) return result;
    const long long span = span_of(marks);

    // The rate: first from the offsets of stretches of the flight searched on their own, kept
    // when it pairs more; then refined while the pairs say the clock drifts by more than a
    // quarter of the tolerance over the flight and the refined rate pairs more.
    if (const long long rate =
            rate_from_stretches(chosen.space, middle_offset(chosen), largest_offset);
        std::abs(drift_over(rate, span)) >= tolerance / 4) {
        clock_try drifting = try_clock(photos, marks, std::clamp(rate, -largest_rate, largest_rate),
                                       tolerance, crowded_seconds);
        if (drifting.found.pairs > chosen.found.pairs) chosen = std::move(drifting);
    }
    for (int round = 0; round < 4; ++round) {
        const long long correction = rate_from_pairs(chosen.space, middle_offset(chosen));
        if (std::abs(drift_over(correction, span)) < tolerance / 4) break;
        const long long rate = std::clamp(chosen.rate + correction, -largest_rate, largest_rate);
        if (rate == chosen.rate) break;
        clock_try refined = try_clock(photos, marks, rate, tolerance, crowded_seconds);
        if (refined.found.pairs <= chosen.found.pairs) break;
        chosen = std::move(refined);
    }
    if (!all_whole) {
        const long long tighter = residual_tolerance(chosen);
        if (tighter < tolerance) {
            clock_try tight = try_clock(photos, marks, chosen.rate, tighter, crowded_seconds);
            if (tight.found.pairs * 100 >= chosen.found.pairs * 98) {
                chosen = std::move(tight);
                tolerance = tighter;
            }
        }
    }
    // A drifting clock is known only so closely: rates a tolerance's drift over the flight
    // either way are clocks the data may allow as well; where seconds hold two marks and the
    // clock drifts by more than half a second an hour, rates up to half a second's drift over
    // the flight either way.
    std::vector<clock_try> tries;
    if (chosen.rate != 0) {
        const long long step = std::max<long long>(1, tolerance * one_hour / span);
        int neighbours = std::abs(chosen.rate) > one_second / 2 ? 2 : 1;
        if (crowded_seconds && std::abs(chosen.rate) > one_second / 2)
            neighbours = std::max(neighbours, int((one_second / 2 + tolerance - 1) / tolerance));
        for (int k = -neighbours; k <= neighbours; ++k) {
            if (k == 0) continue;
            const long long rate = chosen.rate + k * step;
            if (std::abs(rate) > largest_rate) continue;
            tries.push_back(try_clock(photos, marks, rate, tolerance, crowded_seconds));
        }
    }
    std::size_t most = chosen.found.pairs;
    for (const clock_try& t : tries)
        most = std::max(most, t.found.pairs);
    tries.push_back(chosen);
    // Rates a pair short of the most are rivals, as offsets are: the rate is known only so well.
    // Where seconds hold two marks and the clock drifts by more than half a second an hour,
    // rates as short as trades of lost photos for lost triggers allow.
    const std::size_t rate_slack = crowded_seconds && std::abs(chosen.rate) > one_second / 2
                                       ? std::max<std::size_t>(1, crowded_trade(chosen))
                                       : 1;
    std::vector<clock_try> near_rates;
    for (clock_try& t : tries)
        if (t.found.pairs < most && t.found.pairs + rate_slack >= most)
            near_rates.push_back(std::move(t));
    std::erase_if(tries, [&](const clock_try& t) { return t.found.pairs != most; });
    if (chosen.found.pairs != most) chosen = tries.front();

    // How widely the best pairings' sub-second residuals spread: the widest of them.
    long long best_spread = -1;
    if (!all_whole)
        for (const clock_try& t : tries) {
            const std::vector<long long> best = undominated(t.space, t.found.offsets);
            const std::size_t step = std::max<std::size_t>(1, best.size() / 16);
            for (std::size_t k = 0; k < best.size(); k += step)
                best_spread =
                    std::max(best_spread, residual_spread(t.space, best[k]).median_distance);
        }

    pairing_fates fates;
    bool too_many = false;
    for (const clock_try& t : tries) {
        too_many = too_many || t.found.too_many;
        for (long long offset : undominated(t.space, t.found.offsets))
            add_fates_at(t.space, offset, crowded_seconds, fates);
    }
    for (const clock_try& t : tries) {
        // Near offsets within a quarter second of a best one are the same clock.
        const auto far = [&](long long offset) {
            const auto after =
                std::lower_bound(t.found.offsets.begin(), t.found.offsets.end(), offset);
            if (after != t.found.offsets.end() && *after - offset <= one_second / 4) return false;
            return after == t.found.offsets.begin() || offset - *(after - 1) > one_second / 4;
        };
        const std::vector<long long>& near = t.found.near_offsets;
        const std::vector<long long> kept = undominated(t.space, near);
        // A kept offset stands for the dominated ones before it: far if any of them is.
        std::size_t k = 0;
        for (long long offset : kept) {
            bool any_far = false;
            for (; k < near.size() && near[k] <= offset; ++k)
                any_far = any_far || far(near[k]);
            if (spread_too_wide(t.space, offset, best_spread)) continue;
            add_rival_at(t.space, offset, any_far, fates);
        }
    }
    // Whole seconds wider than the time between marks: along stretches where each second holds
    // two marks, a pairing may trade a lost photo and a lost trigger several shots apart for a
    // pair the truth does not make. So offsets up to half a second from a best one are rivals
    // while they pair no fewer than such trades allow.
    if (crowded_seconds)
        for (const std::vector<clock_try>* clocks : {&tries, &near_rates})
            for (const clock_try& t : *clocks) {
                const std::size_t trade = crowded_trade(t);
                for (const auto& [low, high] : offset_groups(t.found.offsets, one_second))
                    for (long long offset = low - one_second / 2 - tolerance;
                         offset <= high + one_second / 2 + tolerance; offset += 10'000)
                        if (most_pairs(t.space, offset, offset) + trade >= t.found.pairs)
                            add_rival_at(t.space, offset, false, fates);
            }
    for (const clock_try& t : near_rates)
        for (long long offset : undominated(t.space, t.found.offsets))
            if (!spread_too_wide(t.space, offset, best_spread))
                add_rival_at(t.space, offset, true, fates);
    if (fates.photos.empty()) fates.photos.resize(photos.size());

    result.found = true;
    result.pairs = most;
    result.tolerance = microseconds(tolerance);
    result.rate_per_hour = microseconds(chosen.rate);
    for (long long g : chosen.space.mark)
        result.clock_marks.push_back(floor<seconds>(marks.front()) + microseconds(g));
    result.photo_doubt.assign(photos.size(), false);
    result.mark_doubt.assign(marks.size(), false);
    for (std::size_t m = 0; m < marks.size(); ++m)
        result.mark_doubt[m] = !fates.mark_user.empty() && fates.mark_in_doubt(m);
    mark_choice choice(photos.size());
    const std::vector<long long> one = one_best_pairing(chosen.space, middle_offset(chosen));
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const photo_fate& fate = fates.photos[p];
        if (too_many || fate.what == photo_fate::kind::undecided) {
            result.photo_doubt[p] = true;
            if (one[p] >= 0) choice[p] = std::size_t(one[p]);
        } else if (fate.what == photo_fate::kind::mark)
            choice[p] = fate.mark;
    }
    if (too_many) result.mark_doubt.assign(marks.size(), true);
    if (usual_gap > 0) doubt_beside_gaps(chosen, usual_gap, choice, result);
    // Photos of one time whose order nothing tells can swap their marks.
    for (std::size_t p = 0; p < photos.size(); ++p) {
        if (tie_group[p] == no_tie) continue;
        bool paired = false;
        for (std::size_t q = tie_group[p]; q < photos.size() && tie_group[q] == tie_group[p]; ++q)
            paired = paired || choice[q].has_value() || result.photo_doubt[q];
        if (!paired) continue;
        result.photo_doubt[p] = true;
        if (choice[p]) result.mark_doubt[*choice[p]] = true;
    }
    std::vector<std::pair<std::size_t, std::size_t>> decided;
    for (std::size_t p = 0; p < photos.size(); ++p)
        if (choice[p] && !result.photo_doubt[p]) decided.emplace_back(p, *choice[p]);
    const microseconds middle(middle_offset(chosen));
    result.best.offset =
        fitted_offset(photos, result.clock_marks, decided, middle, microseconds(tolerance));
    result.best.choice = std::move(choice);
    result.best.pairs = most;
    // Offsets a quarter second apart and more belong to different pairings.
    long long previous = 0;
    for (long long offset : chosen.found.offsets) {
        if (result.offsets.empty() || offset - previous > one_second / 4)
            result.offsets.push_back(microseconds(offset));
        previous = offset;
    }
    return result;
}

} // namespace tessivane::matching
