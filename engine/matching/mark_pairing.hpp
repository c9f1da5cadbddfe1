#pragma once

#include "match_window.hpp"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tessivane::matching {

// For each photo (in time order) the mark (index in time order) it is paired with.
using mark_choice = std::vector<std::optional<std::size_t>>;

// Pairs photos with marks in time order under an offset: each photo takes at most one mark in its
// window, no mark serves two photos, the order is kept; the most pairs win, then the smallest
// residuals. Photos and marks flagged as taken are left out.
mark_choice pair_in_time_order(const std::vector<dated_photo>& photos, const mark_times& marks,
                               microseconds offset, microseconds tolerance,
                               const std::vector<bool>& photo_taken,
                               const std::vector<bool>& mark_taken);

// The (photo, mark) index pairs of a choice.
std::vector<std::pair<std::size_t, std::size_t>> pairs_of(const mark_choice& choice);

// The median of the absolute residuals of a choice's pairs under an offset; zero without pairs.
microseconds median_residual(const std::vector<dated_photo>& photos, const mark_times& marks,
                             const mark_choice& choice, microseconds offset);

} // namespace tessivane::matching
