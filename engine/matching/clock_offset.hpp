#pragma once

#include "match_window.hpp"

#include <cstddef>
#include <utility>
#include <vector>

namespace tessivane::matching {

// The offset that paired photos and marks (index pairs) agree on best: the median for photos with
// sub-seconds, else the middle of the offsets that most whole-second photos allow within the
// tolerance; the given offset when there are no pairs.
microseconds fitted_offset(const std::vector<dated_photo>& photos, const mark_times& marks,
                           const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                           microseconds given, microseconds tolerance);

// The width in which the photo-minus-mark differences of true pairs gather.
microseconds vote_width(const std::vector<dated_photo>& photos, microseconds tolerance);

} // namespace tessivane::matching
