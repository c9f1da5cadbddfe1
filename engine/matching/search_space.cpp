#include "search_space.hpp"

#include <algorithm>

namespace tessivane::matching {

long long floor_div(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

long long ceil_div(long long a, long long b) {
    const long long q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

std::size_t most_pairs(const search_space& space, long long offset_low, long long offset_high) {
    // Windows open and close in photo order, so taking the earliest free mark in each window is
    // a pairing with the most pairs.
    const std::vector<long long>& marks = space.mark;
    const std::size_t mark_count = marks.size();
    std::size_t next = 0, pairs = 0;
    for (std::size_t p = 0; p < space.photo_start.size(); ++p) {
        const long long first = space.photo_start[p] - space.tolerance - offset_high;
        const long long last =
            space.photo_start[p] + space.photo_width[p] + space.tolerance - offset_low;
        while (next < mark_count && marks[next] < first)
            ++next;
        if (next < mark_count && marks[next] <= last) {
            ++pairs;
            ++next;
        }
    }
    return pairs;
}

std::vector<long long> one_best_pairing(const search_space& space, long long offset) {
    std::vector<long long> choice(space.photo_start.size(), -1);
    const std::vector<long long>& marks = space.mark;
    std::size_t next = 0;
    for (std::size_t p = 0; p < space.photo_start.size(); ++p) {
        const long long first = space.photo_start[p] - space.tolerance - offset;
        const long long last =
            space.photo_start[p] + space.photo_width[p] + space.tolerance - offset;
        while (next < marks.size() && marks[next] < first)
            ++next;
        if (next < marks.size() && marks[next] <= last) choice[p] = (long long)(next++);
    }
    return choice;
}

} // namespace tessivane::matching
