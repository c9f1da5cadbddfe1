#pragma once

#include "match_window.hpp"
#include "photo_matching.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace tessivane::matching {

// The photos in the order they were taken, as far as their times and numbers tell it.
struct ordered_photos {
    std::vector<dated_photo> photos;               // in time order
    std::vector<std::size_t> index;                // into the caller's photo list
    std::vector<std::optional<long long>> numbers; // the digits that end each name
    std::vector<std::size_t> tie_group;            // photos of one time whose order nothing
                                                   // tells share a value; others have none
    bool subseconds_say_nothing = false;           // read as whole seconds
    // Where the numbering runs with time: a number is missing right before the photo's (a
    // photo the camera did not save).
    std::vector<bool> after_missing_number;
};

constexpr std::size_t no_tie = std::size_t(-1);

// Whether the sub-seconds of the photos that have them take one value, or one value in every
// second that holds several photos: they then say nothing of the time.
bool subseconds_say_nothing(const std::vector<photo_shot>& photos);

// Orders photos by time; photos of one time by their numbers where the numbering runs with time
// across the folder (a counter that wraps, DJI_9999 then DJI_0001, runs on), else left tied.
ordered_photos order_photos(const std::vector<photo_shot>& photos);

} // namespace tessivane::matching
