#include "time_pairing.hpp"

#include "clock_offset.hpp"
#include "clock_rate.hpp"
#include "clock_try.hpp"
#include "hidden_shots.hpp"
#include "offset_search.hpp"
#include "photo_order.hpp"
#include "residual_spread.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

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

// What the photos' times allow: whole seconds or sub-seconds, how far a mark may lie from a
// photo, the usual time between marks, and whether whole seconds hold two marks.
struct pairing_setup {
    bool all_whole = false;
    long long tolerance = 0;
    long long usual_gap = 0;
    bool crowded_seconds = false;
    // Whether the flight shows losses enough that a pairing may trade a lost photo and a lost
    // trigger for a pair the truth does not make: where it does not, no such rival is kept.
    bool trades_believed = true;
    bool crowded_rivals() const { return crowded_seconds && trades_believed; }
};

pairing_setup setup_for(const std::vector<dated_photo>& photos, const mark_times& marks) {
    pairing_setup setup;
    setup.all_whole = std::all_of(photos.begin(), photos.end(),
                                  [](const dated_photo& p) { return p.whole_second; });
    setup.tolerance = setup.all_whole ? whole_second_tolerance : first_subsecond_tolerance(marks);
    // Whole seconds wider than the usual time between marks hold a neighbour's mark.
    setup.usual_gap = marks.size() > 2 ? usual_mark_gap(marks).count() : 0;
    setup.crowded_seconds =
        setup.all_whole && marks.size() > 2 && setup.usual_gap < one_second + 2 * setup.tolerance;
    return setup;
}

// The camera clock's rate, and for sub-seconds the tolerance its residuals allow (narrowing
// setup.tolerance with it). The rate comes first from the offsets of stretches of the flight
// searched on their own, kept when it pairs more; then it is refined while the pairs say the
// clock drifts by more than a quarter of the tolerance over the flight and the refined rate
// pairs more.
clock_try clock_with_rate(const std::vector<dated_photo>& photos, const mark_times& marks,
                          clock_try chosen, pairing_setup& setup) {
    const long long span = span_of(marks);
    long long& tolerance = setup.tolerance;
    if (const long long rate =
            rate_from_stretches(chosen.space, middle_offset(chosen), largest_offset);
        std::abs(drift_over(rate, span)) >= tolerance / 4) {
        clock_try drifting = try_clock(photos, marks, std::clamp(rate, -largest_rate, largest_rate),
                                       tolerance, setup.crowded_seconds);
        if (drifting.found.pairs > chosen.found.pairs) chosen = std::move(drifting);
    }
    for (int round = 0; round < 4; ++round) {
        const long long correction = rate_from_pairs(chosen.space, middle_offset(chosen));
        if (std::abs(drift_over(correction, span)) < tolerance / 4) break;
        const long long rate = std::clamp(chosen.rate + correction, -largest_rate, largest_rate);
        if (rate == chosen.rate) break;
        clock_try refined = try_clock(photos, marks, rate, tolerance, setup.crowded_seconds);
        if (refined.found.pairs <= chosen.found.pairs) break;
        chosen = std::move(refined);
    }
    if (!setup.all_whole) {
        const long long tighter = residual_tolerance(chosen);
        if (tighter < tolerance) {
            clock_try tight = try_clock(photos, marks, chosen.rate, tighter, setup.crowded_seconds);
            if (tight.found.pairs * 100 >= chosen.found.pairs * 98) {
                chosen = std::move(tight);
                tolerance = tighter;
            }
        }
    }
    return chosen;
}

// The clocks as good as the chosen one, and those a few pairs short.
struct clock_tries {
    std::vector<clock_try> best;       // the clocks with the most pairs
    std::vector<clock_try> near_rates; // rates a few pairs short: rivals
    std::size_t most = 0;
};

// A drifting clock is known only so closely: rates a tolerance's drift over the flight either
// way are clocks the data may allow as well; where seconds hold two marks and the clock drifts
// by more than half a second an hour, rates up to half a second's drift over the flight either
// way. The chosen clock becomes one with the most pairs.
clock_tries clocks_near(const std::vector<dated_photo>& photos, const mark_times& marks,
                        clock_try& chosen, const pairing_setup& setup) {
    const long long tolerance = setup.tolerance;
    const bool crowded_seconds = setup.crowded_seconds;
    std::vector<clock_try> tries;
    if (chosen.rate != 0) {
        const long long step = std::max<long long>(1, tolerance * one_hour / span_of(marks));
        int neighbours = std::abs(chosen.rate) > one_second / 2 ? 2 : 1;
        if (crowded_seconds && std::abs(chosen.rate) > one_second / 2)
            neighbours = std::max(neighbours, int((one_second / 2 + tolerance - 1) / tolerance));
        for (int k = -neighbours; k <= neighbours; ++k) {
            if (k == 0) continue;
            const long long rate = chosen.rate + k * step;
            if (std::abs(rate) > largest_rate) continue;
            tries.push_back(try_clock(photos, marks, rate, tolerance, crowded_seconds));
        }
        // A clock that keeps time is the likeliest of all: where seconds hold two marks, one
        // within a few steps of the rate found is tried as well.
        if (setup.crowded_rivals() && neighbours < 3 && std::abs(chosen.rate) <= 3 * step)
            tries.push_back(try_clock(photos, marks, 0, tolerance, crowded_seconds));
    }
    std::size_t most = chosen.found.pairs;
    for (const clock_try& t : tries)
        most = std::max(most, t.found.pairs);
    tries.push_back(chosen);
    // Rates a pair short of the most are rivals, as offsets are: the rate is known only so well.
    // Where seconds hold two marks, rates as short as trades of lost photos for lost triggers
    // allow (a rate 63 ms an hour off paired a shot wrongly 2 hours into a 1 s flight).
    const std::size_t rate_slack =
        setup.crowded_rivals() ? std::max<std::size_t>(1, crowded_trade(chosen)) : 1;
    std::vector<clock_try> near_rates;
    for (clock_try& t : tries)
        if (t.found.pairs < most && t.found.pairs + rate_slack >= most)
            near_rates.push_back(std::move(t));
    std::erase_if(tries, [&](const clock_try& t) { return t.found.pairs != most; });
    if (chosen.found.pairs != most) chosen = tries.front();
    return {std::move(tries), std::move(near_rates), most};
}

// The fates of every photo and mark under the best pairings of every clock as good, and under
// their rivals: near offsets, offsets that trade lost photos for lost triggers where seconds hold
// two marks, and the rates a few pairs short. too_many is set where the best pairings were too
// many to follow.
pairing_fates fates_of(const clock_tries& clocks, const pairing_setup& setup,
                       std::size_t photo_count, long long found, bool& too_many) {
    using why = doubt_reason::kind;
    const std::vector<clock_try>& tries = clocks.best;
    const long long tolerance = setup.tolerance;
    // How widely the best pairings' sub-second residuals spread: the widest of them.
    const long long best_spread = setup.all_whole ? -1 : best_residual_spread(tries);

    pairing_fates fates;
    too_many = false;
    for (const clock_try& t : tries) {
        too_many = too_many || t.found.too_many;
        for (long long offset : undominated(t.space, t.found.offsets))
            add_fates_at(t.space, offset, found, setup.crowded_rivals(), fates);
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
            add_rival_at(t.space, offset, any_far, {why::rival_offset, offset - found, 0, 0},
                         clocks.most, fates);
        }
    }
    // Whole seconds wider than the time between marks: along stretches where each second holds
    // two marks, a pairing may trade a lost photo and a lost trigger several shots apart for a
    // pair the truth does not make. So offsets up to half a second from a best one are rivals
    // while they pair no fewer than such trades allow.
    if (setup.crowded_rivals())
        for (const std::vector<clock_try>* group : {&tries, &clocks.near_rates})
            for (const clock_try& t : *group) {
                const std::size_t trade = crowded_trade(t);
                for (const auto& [low, high] : offset_groups(t.found.offsets, one_second))
                    for (long long offset = low - one_second / 2 - tolerance;
                         offset <= high + one_second / 2 + tolerance; offset += 10'000)
                        if (most_pairs(t.space, offset, offset) + trade >= t.found.pairs)
                            add_rival_at(t.space, offset, false, {why::crowded_trade, 0, 0, 0},
                                         clocks.most, fates);
            }
    // Pairings a shot or two off whose residuals agree clearly more closely than the best's are
    // rivals however few pairs they make: the truth's residuals are the camera's alone.
    if (!setup.all_whole && setup.usual_gap > 0)
        for (const clock_try& t : tries)
            for (const long long shift : {-2, -1, 1, 2}) {
                const long long centre = middle_offset(t) + shift * setup.usual_gap;
                long long offset = centre, most_here = 0;
                for (long long o = centre - tolerance; o <= centre + tolerance;
                     o += std::max<long long>(1, tolerance / 8))
                    if (const long long here = (long long)(most_pairs(t.space, o, o));
                        here > most_here) {
                        most_here = here;
                        offset = o;
                    }
                if (spread_clearly_narrower(t.space, offset, best_spread))
                    add_rival_at(t.space, offset, true, {why::rival_offset, offset - found, 0, 0},
                                 clocks.most, fates);
            }
    for (const clock_try& t : clocks.near_rates)
        for (long long offset : undominated(t.space, t.found.offsets))
            if (!spread_too_wide(t.space, offset, best_spread))
                add_rival_at(t.space, offset, true, {why::rival_rate, offset - found, 0, t.rate},
                             clocks.most, fates);
    if (fates.photos.empty()) fates.photos.resize(photo_count);
    return fates;
}

// Photos of one time whose order nothing tells can swap their marks.
void doubt_ties(const std::vector<std::size_t>& tie_group, const mark_choice& choice,
                time_pairing& result) {
    for (std::size_t p = 0; p < tie_group.size(); ++p) {
        if (tie_group[p] == no_tie) continue;
        bool paired = false;
        for (std::size_t q = tie_group[p]; q < tie_group.size() && tie_group[q] == tie_group[p];
             ++q)
            paired = paired || choice[q].has_value() || result.photo_doubt[q];
        if (!paired) continue;
        result.photo_doubt[p] = true;
        if (choice[p]) result.mark_doubt[*choice[p]] = true;
    }
}

// Doubted photos without a reason yet get this one.
void give_new_doubts(time_pairing& result, doubt_reason::kind why) {
    for (std::size_t p = 0; p < result.photo_doubt.size(); ++p)
        if (result.photo_doubt[p] && result.photo_why[p].what == doubt_reason::kind::none)
            result.photo_why[p].what = why;
}

// The pairing the fates decide: each photo's mark where every pairing as good agrees, one best
// pairing's mark in doubt elsewhere, and the clock fitted to the decided pairs.
time_pairing decided_pairing(const std::vector<dated_photo>& photos,
                             const std::vector<std::size_t>& tie_group, const mark_times& marks,
                             const clock_try& chosen, const pairing_setup& setup, std::size_t most,
                             const pairing_fates& fates, bool too_many) {
    time_pairing result;
    result.found = true;
    result.pairs = most;
    result.tolerance = microseconds(setup.tolerance);
    result.rate_per_hour = microseconds(chosen.rate);
    for (long long g : chosen.space.mark)
        result.clock_marks.push_back(floor<seconds>(marks.front()) + microseconds(g));
    result.photo_doubt.assign(photos.size(), false);
    result.mark_doubt.assign(marks.size(), false);
    for (std::size_t m = 0; m < marks.size(); ++m)
        result.mark_doubt[m] = !fates.mark_user.empty() && fates.mark_in_doubt(m);
    mark_choice choice(photos.size());
    result.photo_why.resize(photos.size());
    const std::vector<long long> one = one_best_pairing(chosen.space, middle_offset(chosen));
    for (std::size_t p = 0; p < photos.size(); ++p) {
        const photo_fate& fate = fates.photos[p];
        if (too_many || fate.what == photo_fate::kind::undecided) {
            result.photo_doubt[p] = true;
            result.photo_why[p] =
                too_many ? doubt_reason{doubt_reason::kind::too_many, 0, 0, 0} : fate.why;
            if (one[p] >= 0) choice[p] = std::size_t(one[p]);
        } else if (fate.what == photo_fate::kind::mark)
            choice[p] = fate.mark;
    }
    if (too_many) result.mark_doubt.assign(marks.size(), true);
    if (setup.usual_gap > 0 && setup.trades_believed) {
        doubt_beside_gaps(chosen, setup.usual_gap, choice, result);
        give_new_doubts(result, doubt_reason::kind::hidden_shot);
    }
    doubt_ties(tie_group, choice, result);
    give_new_doubts(result, doubt_reason::kind::same_time);
    result.losses = {chosen.losses.photos, chosen.losses.triggers, microseconds(setup.usual_gap)};
    std::vector<std::pair<std::size_t, std::size_t>> decided;
    for (std::size_t p = 0; p < photos.size(); ++p)
        if (choice[p] && !result.photo_doubt[p]) decided.emplace_back(p, *choice[p]);
    const microseconds middle(middle_offset(chosen));
    result.best.offset =
        fitted_offset(photos, result.clock_marks, decided, middle, microseconds(setup.tolerance));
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

} // namespace

time_pairing pair_by_time(const std::vector<dated_photo>& photos,
                          const std::vector<std::size_t>& tie_group, const mark_times& marks) {
    pairing_setup setup = setup_for(photos, marks);
    clock_try chosen = try_clock(photos, marks, 0, setup.tolerance, setup.crowded_seconds);
    if (chosen.found.pairs == 0) return {};
    chosen = clock_with_rate(photos, marks, std::move(chosen), setup);
    setup.trades_believed = chosen.losses.any();
    clock_tries clocks = clocks_near(photos, marks, chosen, setup);
    if (!setup.trades_believed) clocks.near_rates.clear();
    bool too_many = false;
    const pairing_fates fates =
        fates_of(clocks, setup, photos.size(), middle_offset(chosen), too_many);
    return decided_pairing(photos, tie_group, marks, chosen, setup, clocks.most, fates, too_many);
}

} // namespace tessivane::matching
