#pragma once

#include "match_window.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tessivane::matching {

// What the photo numbers of MRK marks say about the pairs.
struct number_pairing {
    std::size_t numbered = 0; // marks whose number names exactly one photo
    std::size_t agreeing = 0; // of those, the pairs that agree in time under one clock offset
    bool fits = false;        // most numbered pairs agree: the numbers make the pairs
    microseconds offset{};    // the clock offset the agreeing pairs give
    std::vector<std::pair<std::size_t, std::size_t>> pairs; // the agreeing (photo, mark) pairs
};

// Pairs marks with the photos whose names end in their MRK photo number, and checks that the pairs
// agree on one clock offset (photos and marks in time order, their numbers alongside).
number_pairing pair_by_number(const std::vector<dated_photo>& photos,
                              const std::vector<std::optional<long long>>& photo_numbers,
                              const mark_times& marks,
                              const std::vector<std::optional<long long>>& mark_photo_numbers,
                              microseconds tolerance);

} // namespace tessivane::matching
