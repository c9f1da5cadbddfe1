#pragma once

#include "position_file.hpp"
#include "wgs84.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tessivane::positions {

// The rank of RTKLIB's Q, 0 the best: 1 fix, 2 float, 6 PPP, 4 DGPS and 3 SBAS, 5 single, then
// anything else (0 none, 7 and up).
int quality_rank(int quality);

// The worse of two Q values by quality_rank; of 3 and 4, which rank the same, 4.
int worse_quality(int a, int b);

// How an exposure's position came from the trajectory.
enum class interpolation_kind {
    at_epoch, // the exposure is at an epoch: that row
    cubic,    // a cubic in ECEF through two epochs either side, at the regular interval
    linear,   // linear in ECEF between the epochs either side
};

// Why an exposure got no position from a trajectory.
enum class trajectory_gap {
    none,
    no_epochs,            // the trajectory holds no rows
    before_first_epoch,   // no epoch at or before the exposure
    after_last_epoch,     // no epoch after it
    no_epoch_just_before, // the epoch before lies more than 1.5 intervals away
    no_epoch_just_after,  // the epoch after lies more than 1.5 intervals away
};

// The words for a gap, after "NAME: ": "no epoch within 1.5 intervals (0.3 s) before it".
std::string trajectory_gap_text(trajectory_gap gap, std::chrono::microseconds interval);

// A position interpolated at an exposure.
struct interpolated_position {
    // At the exposure's time: the place (ecef set, latitude/longitude/height from it), Q the worst
    // of the rows used, ns the fewest, sdn/sde/sdu the largest.
    position_row row;
    // The antenna's velocity in ECEF, metres a second: the cubic's derivative, or the difference
    // of the two rows either side over their time apart. None for an exposure at the last epoch
    // without an epoch just before it.
    std::optional<ecef_point> velocity;
    interpolation_kind kind = interpolation_kind::linear;
};

// An exposure's position from a trajectory, or the gap it lies in.
struct exposure_fix {
    std::optional<interpolated_position> position;
    trajectory_gap gap = trajectory_gap::none;
};

// The rows of a trajectory around one moment: at most two at or before it (the later last) and
// at most two after it (the earlier first).
struct epoch_neighbours {
    std::array<position_row, 2> before{};
    std::size_t before_count = 0;
    std::array<position_row, 2> after{};
    std::size_t after_count = 0;
};

// The position at time t from the rows around it, for a trajectory with epochs every interval:
// a cubic through four rows at the regular interval, else linear between the two either side
// when each lies within 1.5 intervals, else the gap.
exposure_fix interpolate_at(date_time t, const epoch_neighbours& around,
                            std::chrono::microseconds interval);

// The velocity of an interpolated position in north/east/down, metres a second, for a course
// over ground.
std::optional<ned_vector> velocity_ned(const interpolated_position& position);

} // namespace tessivane::positions
