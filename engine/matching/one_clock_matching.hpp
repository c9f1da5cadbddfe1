#pragma once

#include "photo_matching.hpp"

#include <vector>

namespace tessivane::matching {

// Pairs the photos of one camera (one clock) with the marks: the clock's offset and rate found,
// the pairs in time order, rows the data cannot decide marked ambiguous.
photo_match_result match_on_one_clock(const std::vector<photo_shot>& photos,
                                      const std::vector<camera_mark>& marks);

} // namespace tessivane::matching
