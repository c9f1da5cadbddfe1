#pragma once

// An independent judge of which photos a flight's data decide, by brute force: a full table of
// the most pairs in time order for every prefix and suffix, at every clock offset near a given
// one where some window starts to take in a mark. Slow (photos x marks per offset): for small
// flights only.

#include "photo_matching.hpp"

#include <chrono>
#include <vector>

namespace flight_truth {

struct judged_clock {
    std::chrono::microseconds offset{}; // camera minus GPS time at `origin`
    std::chrono::microseconds band{};   // offsets this far either way are looked at
    double seconds_per_hour = 0;        // the clock's rate
    tessivane::date_time origin;
};

// For each photo (in the given order) the number of the mark that every pairing with the most
// pairs under every offset looked at gives it, or 0. Photos of one time are ordered by `order_key`
// where it differs (the numbering), else none of them is decided.
std::vector<int> decided_marks(const std::vector<tessivane::matching::photo_shot>& photos,
                               const std::vector<long long>& order_key,
                               const std::vector<tessivane::matching::camera_mark>& marks,
                               std::chrono::microseconds tolerance, const judged_clock& clock);

} // namespace flight_truth
