/*
 * Turns an offset measured along the body's own axes into north, east and down metres. The offset
 * comes from option text, cut at its commas, with each piece read and range-checked alone. The
 * angles come from the caller, or from a velocity when only the direction of travel is known.
 */
#include "camera_offset.hpp"

#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace tessivane::geotag {

namespace {

constexpr double degree = std::numbers::pi / 180.0;

// One metre value of --lever-arm.
double metres_of(std::string_view field, std::string_view text) {
    double value = 0;
    // from_chars reads a minus sign but no plus, so a leading plus is dropped.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::fixed);
    // Comparing end with the field's end refuses trailing text such as 5cm, and exponents, where
    // the fixed format stops. The finite test catches nan, which would pass the comparison with
    // 100.
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        !std::isfinite(value) || std::abs(value) > 100)
        throw std::invalid_argument("--lever-arm takes FORWARD,RIGHT,DOWN in metres (each within "
                                    "100 m), e.g. 0.05,0,0.12, not '" +
                                    std::string(text) + "'");
    return value;
}

} // namespace

positions::ned_vector ned_of_lever_arm(const body_attitude& attitude, const lever_arm& arm) {
    const double cy = std::cos(attitude.yaw * degree), sy = std::sin(attitude.yaw * degree);
    const double cp = std::cos(attitude.pitch * degree), sp = std::sin(attitude.pitch * degree);
    const double cr = std::cos(attitude.roll * degree), sr = std::sin(attitude.roll * degree);
    const double f = arm.forward, r = arm.right, d = arm.down;
    // Level and heading east (yaw 90), the arm 0.05,0,0.12 gives north 0, east 0.05, down 0.12.
    return {cy * cp * f + (cy * sp * sr - sy * cr) * r + (cy * sp * cr + sy * sr) * d,
            sy * cp * f + (sy * sp * sr + cy * cr) * r + (sy * sp * cr - cy * sr) * d,
            -sp * f + cp * sr * r + cp * cr * d};
}

std::optional<body_attitude> course_attitude(const positions::ned_vector& velocity) {
    if (std::hypot(velocity.north, velocity.east) <= least_course_speed) return std::nullopt;
    // East comes first so that the angle runs clockwise from north: due east gives 90, due west
    // -90.
    return body_attitude{std::atan2(velocity.east, velocity.north) / degree, 0, 0};
}

lever_arm parse_lever_arm(std::string_view text) {
    std::string_view fields[3];
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = rest.find(',');
        // The first two rounds must find a comma and the last must not: 1,2 fails in the second
        // round, 1,2,3,4 in the third.
        if ((i < 2) == (comma == std::string_view::npos))
            throw std::invalid_argument("--lever-arm takes three numbers FORWARD,RIGHT,DOWN in "
                                        "metres, not '" +
                                        std::string(text) + "'");
        fields[i] = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
    return {metres_of(fields[0], text), metres_of(fields[1], text), metres_of(fields[2], text)};
}

} // namespace tessivane::geotag
