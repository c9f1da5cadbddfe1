#pragma once

// GPS satellites as a receiver sees them: broadcast ephemerides, the orbit and clock that
// IS-GPS-200 computes from them, and the constellation a flight is observed with.

#include "earth_frame.hpp"

#include <string>
#include <vector>

namespace gnss_flight {

inline constexpr double speed_of_light = 299792458.0;
inline constexpr double earth_gravity_constant = 3.986005e14;  // mu of IS-GPS-200, m^3/s^2
inline constexpr double earth_rotation_rate = 7.2921151467e-5; // rad/s

// One broadcast ephemeris of a GPS satellite: the record of a RINEX navigation file.
struct ephemeris {
    int prn = 0;
    int week = 0;   // GPS week of toe
    double toc = 0; // seconds of the week of the clock terms (the record's epoch)
    double af0 = 0, af1 = 0, af2 = 0;
    double iode = 0, crs = 0, delta_n = 0, m0 = 0;
    double cuc = 0, eccentricity = 0, cus = 0, sqrt_a = 0;
    double toe = 0, cic = 0, omega0 = 0, cis = 0;
    double i0 = 0, crc = 0, omega = 0, omega_dot = 0;
    double idot = 0;
};

// A satellite at a moment: its ECEF position (frame of that moment) and its clock offset from
// GPS time, relativity included, seconds.
struct satellite_state {
    ecef position;
    double clock = 0;
};

// The satellite's position and clock at a GPS time given as seconds since its toe (the same
// week), computed as IS-GPS-200 (20.3.3.4.3) does from the broadcast terms.
satellite_state satellite_at(const ephemeris& e, double seconds_since_toe);

// A constellation of 30 GPS satellites in six planes, their phases and clocks drawn from the
// seed, with toe and toc at toe_seconds of GPS week week. Every term is already rounded to what
// a navigation file holds, so computing from these and from the file gives the same orbits.
std::vector<ephemeris> make_constellation(unsigned long long seed, int week, double toe_seconds);

// The RINEX 3.04 navigation file of the constellation.
std::string navigation_text(const std::vector<ephemeris>& satellites);

} // namespace gnss_flight
