#pragma once

#include "search_space.hpp"

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// The clock offsets under which the most photos pair with marks.
struct best_offsets {
    std::size_t pairs = 0;
    // Every offset at which a window starts to take in a mark and the most pairs can be made: any
    // offset allows only pairings one of these allows too. Empty when no photo meets a mark.
    std::vector<long long> offsets;
    // Offsets where the most pairs are fewer than the best by no more than the slack asked for.
    std::vector<long long> near_offsets;
    bool too_many = false; // more such offsets than are worth comparing: nothing is decided
};

// Searches every offset up to largest_offset either way, exactly: ranges of offsets are bounded,
// the most promising split until single offsets are counted, and ranges that cannot reach the
// best count so far are dropped.
// Offsets whose most pairs fall short of the best by at most `slack` are kept as near_offsets.
best_offsets search_offsets(const search_space& space, long long largest_offset, std::size_t slack);

} // namespace tessivane::matching
