#pragma once

#include "search_space.hpp"

#include <vector>

namespace tessivane::matching {

constexpr long long one_hour = 3600 * one_second;

// How far a clock running at rate (per hour) drifts over span, in 128 bits: a rate read from
// stretches paired far apart may be anything.
long long drift_over(long long rate_per_hour, long long span);

// The middle value (the upper of two middles).
long long median_of(std::vector<long long> values);

// The clock's rate against the space's (per hour) from eight stretches of photos, each searched
// for its own best offset among the marks near where `guess` puts them: the median slope between
// them, which a stretch paired one shot off does not move. Zero for flights too short to tell.
long long rate_from_stretches(const search_space& all, long long guess, long long largest_offset);

// How much faster than the space's rate the pairs of one best pairing under an offset say the
// camera clock runs (per hour), by the same median of slopes between eight stretches of pairs.
long long rate_from_pairs(const search_space& space, long long offset);

// The offsets (in order) whose pairs are not all pairs of the next offset as well: a pairing
// under such an offset is one under the next, so the next one says all it does.
std::vector<long long> undominated(const search_space& space,
                                   const std::vector<long long>& offsets);

} // namespace tessivane::matching
