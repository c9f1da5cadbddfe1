#include "offset_search.hpp"

#include "count_bound.hpp"

#include <algorithm>

namespace tessivane::matching {

namespace {

// The bounds start on ranges of this width within each second.
constexpr long long first_cell = 100'000;
// Ranges this narrow have their window openings counted one by one.
constexpr long long last_cell = 2'000;
// More offsets with the most pairs than this are not compared: nothing is decided.
constexpr std::size_t most_best_offsets = 4096;

bool smaller_bound(const offset_range_bound& a, const offset_range_bound& b) {
    return a.bound < b.bound;
}

// The offsets in [low, high] at which a photo's window starts to take in a mark: start -
// tolerance - mark. Photos and marks are both in time order, so one walk over both finds them.
std::vector<long long> window_openings(const search_space& space, long long low, long long high) {
    std::vector<long long> openings;
    const std::size_t photos = space.photo_start.size();
    std::size_t first = 0;
    for (const long long mark : space.mark) {
        while (first < photos && space.photo_start[first] - space.tolerance < mark + low)
            ++first;
        for (std::size_t p = first;
             p < photos && space.photo_start[p] - space.tolerance <= mark + high; ++p)
            openings.push_back(space.photo_start[p] - space.tolerance - mark);
    }
    std::sort(openings.begin(), openings.end());
    openings.erase(std::unique(openings.begin(), openings.end()), openings.end());
    return openings;
}

} // namespace

best_offsets search_offsets(const search_space& space, long long largest_offset,
                            std::size_t slack) {
    best_offsets found;
    std::vector<std::pair<long long, std::size_t>> counted; // offsets within the slack so far
    std::vector<offset_range_bound> heap = bounds_by_second(space, first_cell, largest_offset);
    std::make_heap(heap.begin(), heap.end(), smaller_bound);
    const auto worth_looking = [&](std::size_t bound) {
        return bound > 0 && bound + slack >= found.pairs;
    };
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), smaller_bound);
        const offset_range_bound range = heap.back();
        heap.pop_back();
        if (!worth_looking(range.bound)) break;
        if (range.offset_high - range.offset_low <= last_cell) {
            for (long long offset : window_openings(space, range.offset_low, range.offset_high)) {
                const std::size_t pairs = most_pairs(space, offset, offset);
                if (!worth_looking(pairs)) continue;
                if (pairs > found.pairs) {
                    found.pairs = pairs;
                    std::erase_if(counted, [&](const auto& c) { return c.second + slack < pairs; });
                }
                if (counted.size() < 2 * most_best_offsets)
                    counted.emplace_back(offset, pairs);
                else
                    found.too_many = true;
            }
            continue;
        }
        const long long middle = range.offset_low + (range.offset_high - range.offset_low) / 2;
        for (const auto& [low, high] :
             {std::pair{range.offset_low, middle}, std::pair{middle + 1, range.offset_high}}) {
            const std::size_t bound = std::min(range.bound, most_pairs(space, low, high));
            if (!worth_looking(bound)) continue;
            heap.push_back({low, high, bound});
            std::push_heap(heap.begin(), heap.end(), smaller_bound);
        }
    }
    std::sort(counted.begin(), counted.end());
    counted.erase(std::unique(counted.begin(), counted.end()), counted.end());
    for (const auto& [offset, pairs] : counted)
        (pairs == found.pairs ? found.offsets : found.near_offsets).push_back(offset);
    if (found.offsets.size() > most_best_offsets) found.too_many = true;
    return found;
}

} // namespace tessivane::matching
