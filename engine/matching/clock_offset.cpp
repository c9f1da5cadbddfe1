#include "clock_offset.hpp"

#include <algorithm>
#include <cstdlib>

namespace tessivane::matching {

using namespace std::chrono;

microseconds vote_width(const std::vector<dated_photo>& photos, microseconds tolerance) {
    const bool any_whole_second = std::any_of(photos.begin(), photos.end(),
                                              [](const dated_photo& p) { return p.whole_second; });
    return 2 * tolerance + (any_whole_second ? seconds(1) : seconds(0));
}

microseconds fitted_offset(const std::vector<dated_photo>& photos, const mark_times& marks,
                           const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                           microseconds given, microseconds tolerance) {
    std::vector<microseconds> exact;
    std::vector<std::pair<microseconds, int>> range_ends; // +1 opens a range, -1 closes it
    for (const auto& [photo, mark] : pairs) {
        const microseconds difference = photos[photo].time - marks[mark];
        if (!photos[photo].whole_second)
            exact.push_back(difference);
        else {
            // The camera read mark + offset somewhere in the second it wrote, give or take the
            // tolerance: a camera that reads near whole seconds writes some photos a second
            // early, and only the widened ranges all meet.
            range_ends.emplace_back(difference - tolerance, +1);
            range_ends.emplace_back(difference + seconds(1) + tolerance, -1);
        }
    }
    if (!exact.empty()) {
        const auto middle = exact.begin() + std::ptrdiff_t(exact.size() / 2);
        std::nth_element(exact.begin(), middle, exact.end());
        return *middle;
    }
    if (range_ends.empty()) return given;
    // Ranges are closed: at one time, openings count before closings.
    std::sort(range_ends.begin(), range_ends.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    int depth = 0;
    int deepest = 0;
    microseconds deepest_from{}, deepest_to{};
    for (std::size_t i = 0; i < range_ends.size(); ++i) {
        depth += range_ends[i].second;
        if (depth > deepest) {
            deepest = depth;
            deepest_from = range_ends[i].first;
            deepest_to = range_ends[i + 1].first; // a range opened here closes later
        }
    }
    return deepest_from + (deepest_to - deepest_from) / 2;
}

} // namespace tessivane::matching
