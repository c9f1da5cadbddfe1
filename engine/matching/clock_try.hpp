#pragma once

#include "match_window.hpp"
#include "offset_search.hpp"
#include "search_space.hpp"

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// The time pairing's tries of a camera clock: one rate, the search space it gives and the best
// offsets found in it.

// Offsets up to a day either way, rates up to 2 s an hour either way.
constexpr long long largest_offset = 24LL * 3600 * one_second + one_second;
constexpr long long largest_rate = 2 * one_second; // per hour
// A camera that writes whole seconds writes the second a little after the trigger, or just
// before it: shutter and timer jitter.
constexpr long long whole_second_tolerance = 80'000;

// How far a mark may lie from a photo with sub-seconds before the residuals are known.
long long first_subsecond_tolerance(const mark_times& marks);

// What one best pairing shows of lost photos and lost triggers, from its first pair to its last.
// A rival pairing a pair short of it needs one more photo without a trigger and one more trigger
// without a photo than it does, both at places of the rival's choosing.
struct loss_evidence {
    double both_at_one_place = 1; // the chance of a lost trigger beside a lost photo at one place
    double both_anywhere = 1;     // how many such pairs of losses the flight may hide
};

// A rival needing both losses at one place is believed above this chance...
constexpr double believed_at_one_place = 1e-3;
// ... and a pairing that trades them anywhere (where seconds hold two marks) above this many.
constexpr double believed_anywhere = 0.02;

struct clock_try {
    long long rate = 0;
    search_space space;
    best_offsets found;
    loss_evidence losses;
};

// The best offsets of the photos against the marks under one rate, with the rivals' slack that
// the pairing found asks for.
clock_try try_clock(const std::vector<dated_photo>& photos, const mark_times& marks, long long rate,
                    long long tolerance, bool crowded_seconds);

// The middle one of a try's best offsets.
long long middle_offset(const clock_try& t);

// How many pairs a pairing near the best may gain on the truth where seconds hold two marks.
std::size_t crowded_trade(const clock_try& t);

} // namespace tessivane::matching
