#pragma once

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// Photos and marks as the offset search sees them, in microseconds from one origin, both in time
// order. A photo pairs with a mark under a clock offset o when mark + o lies in
// [start - tolerance, start + width + tolerance].
struct search_space {
    std::vector<long long> photo_start; // the photo's time; for whole seconds the second's start
    std::vector<long long> photo_width; // one second for whole-second photos, else zero
    std::vector<long long> mark;        // the marks' times with the clock's rate applied
    std::vector<bool> after_missing_number; // a photo number is missing right before the photo's
    bool numbers_run_with_time = false;     // so a photo lost leaves a number missing
    long long tolerance = 0;
};

constexpr long long one_second = 1'000'000;

// The most pairs in time order under any offset in [offset_low, offset_high]: each photo's window
// widened to what the whole range allows. For a single offset it is exactly the most pairs.
std::size_t most_pairs(const search_space& space, long long offset_low, long long offset_high);

// For each photo (in time order) the mark it takes in one pairing with the most pairs under an
// offset, or -1.
std::vector<long long> one_best_pairing(const search_space& space, long long offset);

// Floor and ceiling of a / b for b > 0.
long long floor_div(long long a, long long b);
long long ceil_div(long long a, long long b);

} // namespace tessivane::matching
