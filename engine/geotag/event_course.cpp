/*
 * Estimates the velocity at each camera event from how far the position moved between its
 * neighbours in time. Events with a position are put in time order, the usable neighbours of each
 * are picked, and the straight line between them is divided by the time it took. Results go back
 * under the original mark indices, so the caller's order is kept.
 */
#include "event_course.hpp"

#include "wgs84.hpp"

#include <algorithm>

namespace tessivane::geotag {

using namespace std::chrono;

std::vector<std::optional<positions::ned_vector>>
velocities_from_neighbours(const std::vector<matching::camera_mark>& marks,
                           const std::vector<std::optional<positions::position_row>>& at_mark) {
    std::vector<std::optional<positions::ned_vector>> velocities(marks.size());
    // The marks with a position, in time order.
    std::vector<std::size_t> placed;
    for (std::size_t i = 0; i < marks.size() && i < at_mark.size(); ++i)
        if (at_mark[i]) placed.push_back(i);
    std::stable_sort(placed.begin(), placed.end(),
                     [&](std::size_t a, std::size_t b) { return marks[a].time < marks[b].time; });
    // Requiring a time above zero keeps two events with the same time from causing a division by
    // zero below.
    const auto near = [&](std::size_t a, std::size_t b) {
        const microseconds apart = marks[b].time - marks[a].time;
        return apart > microseconds(0) && apart <= course_neighbour_bound;
    };
    const auto place_of = [&](std::size_t i) {
        const positions::position_row& row = *at_mark[i];
        return positions::geodetic_point{row.latitude, row.longitude, row.height};
    };
    for (std::size_t k = 0; k < placed.size(); ++k) {
        std::size_t from = placed[k], to = placed[k];
        // Each end stays at the event itself unless the neighbour on that side is near. Events at
        // 0, 2 and 4 s give the middle one the chord from 0 to 4; with the last at 10 s, it gets 0
        // to 2.
        if (k > 0 && near(placed[k - 1], placed[k])) from = placed[k - 1];
        if (k + 1 < placed.size() && near(placed[k], placed[k + 1])) to = placed[k + 1];
        if (from == to) continue;
        const positions::geodetic_point start = place_of(from);
        // The earth-centred difference is expressed in the north-east-down axes at the start
        // point.
        const positions::ned_vector moved =
            positions::ned_of(positions::ecef_of(place_of(to)) - positions::ecef_of(start), start);
        const double seconds = double((marks[to].time - marks[from].time).count()) * 1e-6;
        velocities[placed[k]] = positions::ned_vector{moved.north / seconds, moved.east / seconds,
                                                      moved.down / seconds};
    }
    return velocities;
}

} // namespace tessivane::geotag
