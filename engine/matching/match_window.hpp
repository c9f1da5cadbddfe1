#pragma once

#include "epoch_time.hpp"

#include <chrono>
#include <utility>
#include <vector>

namespace tessivane::matching {

using std::chrono::microseconds;

// A photo time as the matching sees it: a whole-second time stands for the second after it.
struct dated_photo {
    date_time time;
    bool whole_second = false;
    bool numbers_run_with_time = false; // the photos' numbers tell lost photos
    bool after_missing_number = false;  // the numbering runs with time and skips one before it
};

// Photo time minus (mark time + offset); for a whole-second photo only how far the shifted mark
// falls outside that second, zero inside it.
microseconds photo_residual(const dated_photo& photo, date_time mark, microseconds offset);

// The GPS times, first and last, in which a photo's mark lies under an offset and a tolerance.
std::pair<date_time, date_time> mark_window(const dated_photo& photo, microseconds offset,
                                            microseconds tolerance);

// The middle of the time a photo stands for.
date_time photo_middle(const dated_photo& photo);

// Marks in time order, as indices into a sorted list of mark times.
using mark_times = std::vector<date_time>;

// The usual time between marks: the middle gap (the upper of two middles), zero with fewer than
// two marks.
microseconds usual_mark_gap(const mark_times& marks);

} // namespace tessivane::matching
