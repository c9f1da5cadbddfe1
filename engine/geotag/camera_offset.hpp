#pragma once

#include "geodesy.hpp"

#include <optional>
#include <string_view>

namespace tessivane::geotag {

// An attitude in degrees: yaw (heading, clockwise from north), pitch (nose up) and roll (right
// wing down), turning the body frame (forward, right, down) into north-east-down in that order.
struct body_attitude {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
};

// A lever arm in the body frame, metres: forward, right, down from the antenna to the camera.
struct lever_arm {
    double forward = 0;
    double right = 0;
    double down = 0;
};

// Below this ground speed the course over ground says nothing of the heading, metres a second.
inline constexpr double least_course_speed = 1.0;

// The north-east-down vector of a body-frame lever arm turned by an attitude: R = Rz(yaw) *
// Ry(pitch) * Rx(roll) applied to (forward, right, down).
positions::ned_vector ned_of_lever_arm(const body_attitude& attitude, const lever_arm& arm);

// The level attitude of a course over ground (yaw the course, no pitch or roll), from a
// north-east-down velocity; none at least_course_speed or slower.
std::optional<body_attitude> course_attitude(const positions::ned_vector& velocity);

// Reads "FORWARD,RIGHT,DOWN" in metres (each a decimal with an optional sign); throws
// std::invalid_argument with a one-line reason otherwise.
lever_arm parse_lever_arm(std::string_view text);

} // namespace tessivane::geotag
