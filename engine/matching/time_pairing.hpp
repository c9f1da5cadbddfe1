#pragma once

#include "doubt_reason.hpp"
#include "match_rows.hpp"
#include "pairing_analysis.hpp"

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// The pairing by time alone: the camera clock (offset and rate), one pairing with the most pairs
// and which of its rows every other pairing as good agrees with.
struct time_pairing {
    bool found = false;           // some photo meets some mark
    std::size_t pairs = 0;        // the most pairs any clock allows
    pairing_plan best;            // its offset is the camera clock's at the first mark
    microseconds rate_per_hour{}; // what the camera clock gains on GPS time in an hour
    mark_times clock_marks;       // the marks as the camera clock reads them, less the offset
    std::vector<bool> photo_doubt, mark_doubt; // rows other pairings as good disagree on
    std::vector<doubt_reason> photo_why;       // for each doubted photo, why
    shown_losses losses;                       // what the best pairing shows lost
    std::vector<microseconds> offsets;         // clock offsets with the most pairs, grouped
    microseconds tolerance{};
};

// Searches the camera clock's offset (up to a day either way) and rate (up to 2 s per hour either
// way) for the most pairs; a photo is decided only where every pairing with that many pairs under
// every such clock gives it the same mark, or none.
time_pairing pair_by_time(const std::vector<dated_photo>& photos,
                          const std::vector<std::size_t>& tie_group, const mark_times& marks);

} // namespace tessivane::matching
