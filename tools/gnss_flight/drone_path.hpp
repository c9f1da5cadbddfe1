#pragma once

// The path of a survey drone: on the ground, a climb, lawnmower strips joined by semicircle
// turns, a hover at the end; its position, velocity and attitude at any moment.

#include "earth_frame.hpp"

#include <vector>

namespace gnss_flight {

// The drone at a moment: the antenna from the home point (north, east, down), its velocity, and
// the attitude in degrees (yaw clockwise from north, pitch nose up, roll right wing down).
struct pose {
    ned position;
    ned velocity;
    double yaw = 0, pitch = 0, roll = 0;
};

struct flight_shape {
    int strips = 4;
    double strip_length = 200; // metres
    double strip_spacing = 30; // metres, also the turns' diameter
    double altitude = 80;      // metres above home
    double speed = 8;          // metres a second
    double ground_time = 30;   // seconds on the ground before the climb
    double crab = 3;           // degrees the nose points off the course, against the wind
    double photo_interval = 2; // seconds between photos along a strip
};

class drone_path {
  public:
    explicit drone_path(const flight_shape& shape);

    // The drone at a time, seconds from the start of the flight.
    pose at(double t) const;

    // Seconds from the start to the end of the hover after the last strip.
    double duration() const;

    // The photo times along the strips at full speed (seconds from the start), before jitter.
    const std::vector<double>& photo_times() const { return photo_times_; }

  private:
    enum class kind { hold, climb, speed_up, cruise, slow_down, turn };
    struct segment {
        kind type;
        double start = 0, length = 0; // seconds
        ned from;                     // position at its start
        double heading = 0;           // radians, of straight segments
        ned centre;                   // of a turn
        double angle = 0, sense = 1;  // of a turn: start angle about the centre, +1 clockwise
    };
    void add(segment s);
    flight_shape shape_;
    std::vector<segment> segments_;
    std::vector<double> photo_times_;
    double end_ = 0;
};

} // namespace gnss_flight
