#pragma once

#include "search_space.hpp"

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// A range of clock offsets and a number of pairs no offset in it can beat.
struct offset_range_bound {
    long long offset_low = 0;
    long long offset_high = 0; // inclusive
    std::size_t bound = 0;
};

// Splits the offsets up to largest_offset either way into ranges a whole number of seconds plus
// [k * cell, (k + 1) * cell] wide and bounds the pairs in each: per second of photo time, no more
// pairs than photos in that second and marks that can reach it. Ranges that bound no pair are
// left out.
std::vector<offset_range_bound> bounds_by_second(const search_space& space, long long cell,
                                                 long long largest_offset);

} // namespace tessivane::matching
