#pragma once

// The observations of a receiver: pseudoranges, carrier phases and signal strengths on GPS L1
// C/A and L2 P(Y) of every satellite above 10 degrees, written as a RINEX 3.04 observation file,
// with the camera's time marks (epoch flag 5) between the epochs.

#include "broadcast_orbit.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace gnss_flight {

using gps_time = std::chrono::sys_time<std::chrono::microseconds>; // GPS time as a calendar

struct receiver {
    std::string marker;      // MARKER NAME
    std::string marker_type; // MARKER TYPE
    std::string receiver_type, antenna_type;
    std::string comment;
    double clock_bias = 0;  // seconds at the first epoch
    double clock_drift = 0; // seconds a second
    unsigned long long seed = 0;
    // The antenna at a GPS time (seconds since the first epoch).
    std::function<geodetic(double)> antenna;
};

struct observation_plan {
    gps_time first_epoch;
    std::chrono::microseconds interval{};
    int epochs = 0;
    std::vector<gps_time> marks; // time marks in time order, in the receiver's time
    const std::vector<ephemeris>* satellites = nullptr;
};

// The whole observation file.
std::string observation_text(const receiver& r, const observation_plan& plan);

// GPS week and seconds of the week of a GPS time.
int gps_week(gps_time t);
double seconds_of_week(gps_time t);

// The hydrostatic delay of the troposphere, metres: the Saastamoinen zenith delay of a standard
// atmosphere mapped by Niell's function, the model that RTKLIB subtracts in relative positioning.
double troposphere_delay(const geodetic& at, double elevation, double day_of_year);

} // namespace gnss_flight
