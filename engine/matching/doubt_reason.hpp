#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tessivane::matching {

// Why the data leave a photo undecided.
struct doubt_reason {
    enum class kind : unsigned char {
        none,
        other_offset,  // another clock offset pairs as many photos
        two_marks,     // two marks fit the photo in pairings as good
        without_mark,  // a pairing as good leaves the photo without a mark
        crowded_trade, // its second holds two marks; a nearby lost photo and trigger swap them
        rival_offset,  // a pairing under another offset, a few pairs short
        rival_rate,    // a pairing under another clock rate, a few pairs short
        hidden_shot,   // its time fits a shot whose trigger was lost as well
        same_time,     // photos of one time with nothing to tell their order
        after_skipped, // it is next to a skipped photo number in a flight with bursts
        too_many,      // too many offsets fit as well to compare
        free_mark,     // another free mark fits about as well
    };
    kind what = kind::none;
    long long offset = 0;        // the other offset's distance from the one found, microseconds
    std::size_t pairs_short = 0; // how many pairs the rival makes fewer than the best
    long long rate = 0;          // the rival clock's rate, microseconds an hour
};

// The losses the best pairing shows, for the reasons' words.
struct shown_losses {
    std::size_t photos = 0;   // marks without a photo, or photo numbers skipped
    std::size_t triggers = 0; // photos without a mark
    std::chrono::microseconds usual_gap{};
    bool hidden_trades = false; // seconds hold two marks and no photo numbers tell lost photos
};

// The reason in words a surveyor can act on, e.g. "a pairing one shot off fits as well if one
// more photo had no trigger and one more trigger no photo (...)".
std::string doubt_text(const doubt_reason& reason, const shown_losses& losses);

} // namespace tessivane::matching
