#pragma once

#include "photo_matching.hpp"
#include "position_row.hpp"

#include <chrono>
#include <optional>
#include <vector>

namespace tessivane::geotag {

// How far in time a neighbouring event may lie for its position to give the course over ground
// at an event. Mapping cameras trigger every 0.8 to 3 s; at 10 m/s, 3 s is 30 m along a strip,
// where the chord between events is the course; events further apart lie across the turns
// between strips, whose chord is no heading of the drone at either event.
inline constexpr std::chrono::seconds course_neighbour_bound{3};

// Each mark's velocity (north, east, down, m/s) from the positions at the marks either side of
// it in time (both where both lie within course_neighbour_bound, else the one that does), for
// positions at the marks without velocities (an _events.pos); none where no neighbour with a
// position lies near enough.
std::vector<std::optional<positions::ned_vector>>
velocities_from_neighbours(const std::vector<matching::camera_mark>& marks,
                           const std::vector<std::optional<positions::position_row>>& at_mark);

} // namespace tessivane::geotag
