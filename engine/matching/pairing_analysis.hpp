#pragma once

#include "doubt_reason.hpp"
#include "search_space.hpp"

#include <cstddef>
#include <vector>

namespace tessivane::matching {

// What the pairings with the most pairs, under every offset looked at, give one photo.
struct photo_fate {
    enum class kind : unsigned char { unknown, no_mark, mark, undecided };
    kind what = kind::unknown;
    std::size_t mark = 0; // for kind::mark
    doubt_reason why;     // for kind::undecided, the first reason found
};

// The fates of all photos, and for each mark the photos some pairing looked at gives it to.
struct pairing_fates {
    std::vector<photo_fate> photos;
    std::vector<long long> mark_user; // a photo some pairing gives the mark to, or -1
    std::vector<bool> mark_shared;    // more than one photo
    // Whether some pairing looked at gives the mark to a photo whose fate is not that mark.
    bool mark_in_doubt(std::size_t mark) const;
};

// Adds what every pairing with the most pairs under one offset gives each photo: its one mark,
// no mark, or (where such pairings differ) undecided. Fates from earlier offsets that differ make
// the photo undecided. With crowded_seconds (whole seconds wider than the time between shots) a
// whole-second photo that a pairing one pair short gives another mark is undecided too.
// `found` is the offset the clock was found at: reasons give others' distance from it.
void add_fates_at(const search_space& space, long long offset, long long found,
                  bool crowded_seconds, pairing_fates& fates);

// Makes undecided every photo that a pairing with the most pairs under this offset (a near rival
// of the best) can give a mark other than its fate's, or leaves without a mark while giving its
// mark to another photo or lying `far` from every best offset. The photos made undecided get
// `why`, with how many pairs the rival makes fewer than `best_pairs`.
void add_rival_at(const search_space& space, long long offset, bool far, doubt_reason why,
                  std::size_t best_pairs, pairing_fates& fates);

} // namespace tessivane::matching
