#include "geodesy.hpp"

#include <cmath>
#include <numbers>

namespace tessivane::positions {

namespace {

constexpr double semi_major = 6378137.0;
constexpr double flattening = 1.0 / 298.257223563;
constexpr double e2 = flattening * (2.0 - flattening);
constexpr double degree = std::numbers::pi / 180.0;

// The radius of curvature in the prime vertical.
double prime_vertical_radius(double sin_lat) {
    return semi_major / std::sqrt(1.0 - e2 * sin_lat * sin_lat);
}

} // namespace

ecef_point ecef_from_geodetic(const geodetic_point& point) {
    const double lat = point.latitude * degree, lon = point.longitude * degree;
    const double n = prime_vertical_radius(std::sin(lat));
    const double across = (n + point.height) * std::cos(lat);
    return {across * std::cos(lon), across * std::sin(lon),
            (n * (1.0 - e2) + point.height) * std::sin(lat)};
}

geodetic_point geodetic_from_ecef(const ecef_point& point) {
    const double p = std::hypot(point.x, point.y);
    const double lon = std::atan2(point.y, point.x);
    // tan(lat) = (z + e² N sin(lat)) / p, solved by fixed-point steps from the spherical guess;
    // each step gains about three digits near the earth's surface.
    double lat = std::atan2(point.z, p * (1.0 - e2));
    for (int step = 0; step < 10; ++step) {
        const double next =
            std::atan2(point.z + e2 * prime_vertical_radius(std::sin(lat)) * std::sin(lat), p);
        const bool settled = std::abs(next - lat) < 1e-15;
        lat = next;
        if (settled) break;
    }
    // This form of the height holds at the poles too, where p / cos(lat) does not.
    const double sin_lat = std::sin(lat), cos_lat = std::cos(lat);
    const double height =
        p * cos_lat + point.z * sin_lat - semi_major * std::sqrt(1.0 - e2 * sin_lat * sin_lat);
    return {lat / degree, lon / degree, height};
}

rotation ned_to_ecef_rotation(double latitude, double longitude) {
    const double sl = std::sin(latitude * degree), cl = std::cos(latitude * degree);
    const double so = std::sin(longitude * degree), co = std::cos(longitude * degree);
    // Columns: north, east and down in ECEF axes.
    return {{{-sl * co, -so, -cl * co}, {-sl * so, co, -cl * so}, {cl, 0.0, -sl}}};
}

geodetic_point moved_by_ned(const geodetic_point& from, const ned_vector& offset) {
    const rotation r = ned_to_ecef_rotation(from.latitude, from.longitude);
    const ecef_point start = ecef_from_geodetic(from);
    const double v[3] = {offset.north, offset.east, offset.down};
    ecef_point end = start;
    double* axis[3] = {&end.x, &end.y, &end.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            *axis[i] += r[i][j] * v[j];
    return geodetic_from_ecef(end);
}

double length_of(const ned_vector& v) {
    return std::sqrt(v.north * v.north + v.east * v.east + v.down * v.down);
}

} // namespace tessivane::positions
