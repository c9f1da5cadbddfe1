/*
 * Converts points between geodetic coordinates on the WGS 84 ellipsoid and Earth-centred axes, and
 * turns local north-east-down offsets into the latter. The other operations build on these: moved
 * goes to Earth-centred axes, adds the rotated offset and converts back, and elevation_of measures
 * a satellite against the local vertical. Latitudes, longitudes and elevations are in radians.
 */
#include "earth_frame.hpp"

#include <cmath>
#include <numbers>

namespace gnss_flight {

namespace {

constexpr double semi_major_axis = 6378137.0;
constexpr double flattening = 1.0 / 298.257223563;
constexpr double eccentricity_squared = flattening * (2 - flattening);

} // namespace

ecef operator+(const ecef& a, const ecef& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

ecef operator-(const ecef& a, const ecef& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double norm(const ecef& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

ecef to_ecef(const geodetic& p) {
    const double sin_lat = std::sin(p.latitude);
    // The distance from the surface to the polar axis along the ellipsoid's normal. The z
    // component shortens it by 1 - e^2 because the normal misses the Earth's centre.
    const double n = semi_major_axis / std::sqrt(1 - eccentricity_squared * sin_lat * sin_lat);
    return {(n + p.height) * std::cos(p.latitude) * std::cos(p.longitude),
            (n + p.height) * std::cos(p.latitude) * std::sin(p.longitude),
            (n * (1 - eccentricity_squared) + p.height) * sin_lat};
}

geodetic to_geodetic(const ecef& r) {
    const double horizontal = std::hypot(r.x, r.y);
    // Exact for a point on the ellipsoid, and a close first guess near it.
    double latitude = std::atan2(r.z, horizontal * (1 - eccentricity_squared));
    double height = 0;
    // Height and latitude depend on each other, so each round refines one from the other, a fixed
    // ten times. The division by cos(latitude) requires a point off the polar axis.
    for (int i = 0; i < 10; ++i) {
        const double sin_lat = std::sin(latitude);
        const double n = semi_major_axis / std::sqrt(1 - eccentricity_squared * sin_lat * sin_lat);
        height = horizontal / std::cos(latitude) - n;
        latitude = std::atan2(r.z, horizontal * (1 - eccentricity_squared * n / (n + height)));
    }
    return {latitude, std::atan2(r.y, r.x), height};
}

// Rotates only, without adding the origin, so it suits velocities as well as offsets and preserves
// length.
ecef ecef_of_ned(const ned& v, const geodetic& at) {
    const double sl = std::sin(at.latitude), cl = std::cos(at.latitude);
    const double so = std::sin(at.longitude), co = std::cos(at.longitude);
    // North (-sl co, -sl so, cl), east (-so, co, 0), down (-cl co, -cl so, -sl).
    return {-sl * co * v.north - so * v.east - cl * co * v.down,
            -sl * so * v.north + co * v.east - cl * so * v.down, cl * v.north - sl * v.down};
}

// The offset runs straight along the plane tangent at from, not along the curved surface: 1000 m
// north also raises the height by about 8 cm.
geodetic moved(const geodetic& from, const ned& by) {
    return to_geodetic(to_ecef(from) + ecef_of_ned(by, from));
}

double elevation_of(const ecef& satellite, const geodetic& from) {
    const ecef d = satellite - to_ecef(from);
    // The component of the line of sight along the ellipsoid's normal. Divided by the distance it
    // is the sine of the elevation, negative below the horizon; the two points must not coincide.
    const double up = std::cos(from.latitude) * std::cos(from.longitude) * d.x +
                      std::cos(from.latitude) * std::sin(from.longitude) * d.y +
                      std::sin(from.latitude) * d.z;
    return std::asin(up / norm(d));
}

double degrees(double r) {
    return r * 180 / std::numbers::pi;
}

double radians(double d) {
    return d * std::numbers::pi / 180;
}

} // namespace gnss_flight
