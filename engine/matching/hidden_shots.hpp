#pragma once

#include "mark_pairing.hpp"
#include "search_space.hpp"

#include <vector>

namespace tessivane::matching {

// A whole second may hold, besides its mark, the time of a shot without a mark: a usual interval
// from the mark beside a turn, a gap or the flight's end, or, where the triggers keep a beat, the
// usual interval before the next mark (after the previous one) when that gap is no whole number
// of intervals (a burst's lost trigger). Unless a photo given no mark can be that shot's (and no
// other unmarked shot's), the photo may as well be, its mark's own photo lost: no count tells
// these apart. Marks such photos and their marks as doubtful, under clock offsets from `low` to
// `high` and `usual` microseconds between marks.
void doubt_beside_hidden_shots(const search_space& space, long long low, long long high,
                               long long usual, const mark_choice& choice,
                               std::vector<bool>& photo_doubt, std::vector<bool>& mark_doubt);

} // namespace tessivane::matching
