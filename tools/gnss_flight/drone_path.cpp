/*
 * Lays out a survey flight as a timeline of segments and evaluates it in closed form at any time.
 * The constructor carries a running position through the strips, so each segment starts where the
 * previous one ends, while add keeps the running time. at then picks the segment for a time,
 * computes position, velocity and acceleration from one formula and its derivatives, and derives
 * the attitude from them. Segment lengths in the constructor and formulas in at must agree, or the
 * path jumps at the joins.
 */
#include "drone_path.hpp"

#include <cmath>
#include <numbers>

namespace gnss_flight {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double gravity = 9.81;
// Speed averages half of full speed during a ramp, so at 8 m/s it covers 8 * 4 / 2 = 16 m.
constexpr double ramp_seconds = 4; // to full speed and back

struct motion {
    ned position, velocity, acceleration;
};

// A level offset: heading 0 points north and pi/2 east.
ned along(double heading, double distance) {
    return {distance * std::cos(heading), distance * std::sin(heading), 0};
}

ned plus(const ned& a, const ned& b) {
    return {a.north + b.north, a.east + b.east, a.down + b.down};
}

} // namespace

void drone_path::add(segment s) {
    // Overwrites whatever start the caller gave, which is why the constructor passes 0 throughout.
    // Segments thus follow one another without gaps or overlaps.
    s.start = end_;
    end_ += s.length;
    segments_.push_back(s);
}

drone_path::drone_path(const flight_shape& shape) : shape_(shape) {
    const double v = shape.speed, radius = shape.strip_spacing / 2;
    add({kind::hold, 0, shape.ground_time, {}, 0, {}, 0, 1});
    add({kind::climb, 0, 20, {}, 0, {}, 0, 1});
    // Down is positive, so flying height is negative here. This must equal the end of the climb in
    // at.
    ned at{0, 0, -shape.altitude};
    for (int strip = 0; strip < shape.strips; ++strip) {
        const double heading = strip % 2 == 0 ? 0 : pi;
        const bool first = strip == 0, last = strip == shape.strips - 1;
        // The ramps are taken out of the strip length. With the defaults the first and last strips
        // cruise 184 m in 23 s and the middle ones 200 m in 25 s. A strip must be longer than the
        // ramps it contains.
        double cruise = shape.strip_length;
        if (first) {
            add({kind::speed_up, 0, ramp_seconds, at, heading, {}, 0, 1});
            at = plus(at, along(heading, v * ramp_seconds / 2));
            cruise -= v * ramp_seconds / 2;
        }
        if (last) cruise -= v * ramp_seconds / 2;
        // Read before add moves end_ on to the end of the cruise.
        const double cruise_start = end_;
        add({kind::cruise, 0, cruise / v, at, heading, {}, 0, 1});
        // Photos keep 1 s from the start of the cruise and at least 0.5 s from its end: a 23 s
        // cruise gets 11, at 1, 3, ... 21 s. photo_interval must be positive for the loop to end.
        for (double t = 1.0; t < cruise / v - 0.5; t += shape.photo_interval)
            photo_times_.push_back(cruise_start + t);
        at = plus(at, along(heading, cruise));
        if (last) {
            add({kind::slow_down, 0, ramp_seconds, at, heading, {}, 0, 1});
            at = plus(at, along(heading, v * ramp_seconds / 2));
            add({kind::hold, 0, 10, at, heading, {}, 0, 1});
        } else {
            // Northward strips turn right (clockwise), southward ones left, always eastward.
            const double sense = heading == 0 ? 1 : -1;
            // The centre lies one radius east, so the turn begins due west of it, at angle -pi/2,
            // and half a circle later ends due east. A sense of +1 passes through north, -1
            // through south. With a 15 m radius at 8 m/s this takes about 5.9 s.
            add({kind::turn, 0, pi * radius / v, at, heading, plus(at, {0, radius, 0}), -pi / 2,
                 sense});
            at = plus(at, {0, 2 * radius, 0});
        }
    }
}

double drone_path::duration() const {
    return end_;
}

pose drone_path::at(double t) const {
    // Times past the end match no candidate and keep the last segment. A time exactly on a join
    // belongs to the later segment.
    const segment* s = &segments_.back();
    for (const segment& candidate : segments_)
        if (t < candidate.start + candidate.length) {
            s = &candidate;
            break;
        }
    // Clamping freezes the drone at its first or last position for times outside the flight.
    const double v = shape_.speed, local = std::min(std::max(t - s->start, 0.0), s->length);
    motion m{s->from, {}, {}};
    double heading = s->heading;
    switch (s->type) {
    case kind::hold:
        break;
    case kind::climb: {
        // A half cosine makes the vertical speed zero at both ends. Climbing 80 m in 20 s peaks at
        // about 6.3 m/s halfway.
        const double w = pi / s->length, h = shape_.altitude;
        m.position.down = -h * (1 - std::cos(w * local)) / 2;
        m.velocity.down = -h * w * std::sin(w * local) / 2;
        m.acceleration.down = -h * w * w * std::cos(w * local) / 2;
        break;
    }
    case kind::speed_up:
    case kind::slow_down:
    case kind::cruise: {
        double distance = v * local, speed = v, accel = 0;
        const double w = pi / s->length;
        if (s->type == kind::speed_up) {
            // The integral of the speed below. At the end of the ramp the sine vanishes and v *
            // length / 2 remains, the distance the constructor advances by.
            distance = v / 2 * (local - std::sin(w * local) / w);
            speed = v / 2 * (1 - std::cos(w * local));
            accel = v / 2 * w * std::sin(w * local);
        } else if (s->type == kind::slow_down) {
            distance = v / 2 * (local + std::sin(w * local) / w);
            speed = v / 2 * (1 + std::cos(w * local));
            accel = -v / 2 * w * std::sin(w * local);
        }
        m.position = plus(s->from, along(heading, distance));
        m.velocity = along(heading, speed);
        m.acceleration = along(heading, accel);
        break;
    }
    case kind::turn: {
        const double radius = shape_.strip_spacing / 2;
        // Arc length over radius; across the segment's pi * radius / v seconds it sweeps exactly
        // half a circle.
        const double angle = s->angle + s->sense * v * local / radius;
        m.position = plus(s->centre, {radius * std::cos(angle), radius * std::sin(angle), 0});
        m.position.down = s->from.down;
        m.velocity = {-s->sense * v * std::sin(angle), s->sense * v * std::cos(angle), 0};
        m.acceleration = {-v * v / radius * std::cos(angle), -v * v / radius * std::sin(angle), 0};
        // The stored heading is only the one at entry, so in a turn the course comes from the
        // velocity.
        heading = std::atan2(m.velocity.east, m.velocity.north);
        break;
    }
    }
    pose p;
    p.position = m.position;
    p.velocity = m.velocity;
    // Forward and rightward acceleration in the frame of the course, and the tilt they ask for.
    const double forward =
        m.acceleration.north * std::cos(heading) + m.acceleration.east * std::sin(heading);
    // Positive in a right turn: 8 m/s on a 15 m radius gives 4.27 m/s^2, which the roll below
    // answers with about 23.5 degrees before its constant offset.
    const double rightward =
        -m.acceleration.north * std::sin(heading) + m.acceleration.east * std::cos(heading);
    const double speed = std::hypot(m.velocity.north, m.velocity.east);
    // Only the hold that starts at time 0 is on the ground; the final hover is also a hold but
    // starts later and keeps the crab and roll offsets.
    const double airborne = s->type == kind::hold && s->start == 0 ? 0 : 1;
    p.yaw = degrees(heading) + airborne * shape_.crab;
    // The speed-squared term tilts the nose down even without acceleration, about 4.5 degrees at 8
    // m/s.
    p.pitch = -degrees(std::atan((0.012 * speed * speed + forward) / gravity));
    p.roll = degrees(std::atan(rightward / gravity)) + airborne * 1.5;
    // Folds yaw into -180 to 180: a southward strip with 3 degrees of crab gives 183, returned as
    // -177.
    p.yaw = std::remainder(p.yaw, 360.0);
    return p;
}

} // namespace gnss_flight
