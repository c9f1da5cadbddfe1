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
// without a photo than it does: two losses at places of the rival's choosing.
struct loss_evidence {
    std::size_t photos = 0;   // marks without a photo, or photo numbers the camera skipped
    std::size_t triggers = 0; // photos without a mark
    // Where seconds hold two marks, a lost photo (or a trigger logged twice) and a lost trigger a
    // few shots apart are traded for a pair anywhere along them and leave no sign but a missing
    // photo number: without numbers that run with time, or with marks logged twice, they are
    // always believed.
    bool hidden_trades = false;
    // Where the best pairing explains every photo and mark, the flight gives no sign of the
    // losses a rival needs, and no rival is believed.
    bool any() const { return photos + triggers > 0 || hidden_trades; }
};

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
