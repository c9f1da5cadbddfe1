#pragma once

// Test-only flights with a known antenna truth: a lawnmower of straight legs joined by
// semicircle turns, and an orbit, at constant speed; their trajectories written as RTKLIB does in
// each layout, with gaps and float stretches.

#include "epoch_time.hpp"
#include "wgs84.hpp"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace tessivane::testing {

enum class flight_shape { lawnmower, orbit };

enum class pos_layout {
    degrees_week,
    dms_date,
    ecef_week,
    utc_date,
    ecef_utc_week,
    degrees_semicolon
};

struct truth_flight {
    flight_shape shape = flight_shape::lawnmower;
    double speed = 8.0;        // metres a second
    double turn_radius = 15.0; // metres: the lawnmower's turns, the orbit's circle
    double leg = 120.0;        // metres, the lawnmower's straight legs
    date_time start;           // GPS time at the flight's start
    std::chrono::seconds duration{120};
};

// The true antenna position at time t, in ECEF (a closed form of the path).
positions::ecef_point truth_at(const truth_flight& flight, date_time t);

// A trajectory of the flight with epochs every interval; rows listed in gaps are left out, rows
// in float_rows are written with Q 2 and larger deviations.
struct written_trajectory {
    std::string text;
    std::vector<date_time> epochs; // the rows written
};
written_trajectory write_trajectory(const truth_flight& flight, std::chrono::microseconds interval,
                                    pos_layout layout, const std::set<long long>& gaps,
                                    const std::set<long long>& float_rows);

} // namespace tessivane::testing
