/*
 * Relates photo times to mark times under a clock offset, a photo being an instant or a whole
 * second, such that a mark lies in a photo's window exactly when its absolute residual is within
 * the tolerance.
 */
#include "match_window.hpp"

#include <algorithm>

namespace tessivane::matching {

using std::chrono::seconds;

microseconds photo_residual(const dated_photo& photo, date_time mark, microseconds offset) {
    const date_time shifted = mark + offset;
    if (!photo.whole_second) return photo.time - shifted;
    if (shifted < photo.time) return photo.time - shifted;
    // Measured from the end of the second: a photo of second 10 and a shifted mark at 11.2 s give
    // -0.2 s.
    if (shifted > photo.time + seconds(1)) return photo.time + seconds(1) - shifted;
    return microseconds(0);
}

std::pair<date_time, date_time> mark_window(const dated_photo& photo, microseconds offset,
                                            microseconds tolerance) {
    const date_time first = photo.time - offset - tolerance;
    const date_time last = photo.time - offset + tolerance;
    if (!photo.whole_second) return {first, last};
    return {first, last + seconds(1)};
}

date_time photo_middle(const dated_photo& photo) {
    return photo.whole_second ? photo.time + std::chrono::milliseconds(500) : photo.time;
}

microseconds usual_mark_gap(const mark_times& marks) {
    if (marks.size() < 2) return microseconds(0);
    std::vector<microseconds> gaps;
    for (std::size_t m = 1; m < marks.size(); ++m)
        gaps.push_back(marks[m] - marks[m - 1]);
    const auto middle = gaps.begin() + std::ptrdiff_t(gaps.size() / 2);
    // Partial ordering is enough, as only the middle element is read.
    std::nth_element(gaps.begin(), middle, gaps.end());
    return *middle;
}

} // namespace tessivane::matching
