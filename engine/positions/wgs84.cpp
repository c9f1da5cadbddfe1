/*
 * Converts between geodetic places and ECEF points, and rotates vectors and covariances between
 * ECEF and the local axes at a place. The rotations share rotation_at, whose rows are the local
 * unit vectors written in ECEF. Angles are degrees at the interface and radians only inside the
 * trigonometric calls.
 */
#include "wgs84.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivane::positions {

namespace {

constexpr double semi_major = 6378137.0;
constexpr double flattening = 1.0 / 298.257223563;
constexpr double eccentricity2 = flattening * (2.0 - flattening);
constexpr double radians = std::numbers::pi / 180.0;

// The rows of the rotation from ECEF to east/north/up at a place.
struct enu_rotation {
    double east[3], north[3], up[3];
};

// At latitude 0, longitude 0 this gives east = +y, north = +z and up = +x, a quick check on signs.
enu_rotation rotation_at(const geodetic_point& at) {
    const double sp = std::sin(at.latitude * radians), cp = std::cos(at.latitude * radians);
    const double sl = std::sin(at.longitude * radians), cl = std::cos(at.longitude * radians);
    return {{-sl, cl, 0.0}, {-sp * cl, -sp * sl, cp}, {cp * cl, cp * sl, sp}};
}

double dot(const double (&row)[3], const ecef_point& v) {
    return row[0] * v.x + row[1] * v.y + row[2] * v.z;
}

} // namespace

ecef_point ecef_of(const geodetic_point& place) {
    const double sp = std::sin(place.latitude * radians), cp = std::cos(place.latitude * radians);
    const double sl = std::sin(place.longitude * radians), cl = std::cos(place.longitude * radians);
    // Distance along the ellipsoid's normal from the surface to the polar axis: 6378137 m at the
    // equator, growing towards the poles.
    const double n = semi_major / std::sqrt(1.0 - eccentricity2 * sp * sp);
    return {(n + place.height) * cp * cl, (n + place.height) * cp * sl,
            (n * (1.0 - eccentricity2) + place.height) * sp};
}

geodetic_point geodetic_of(const ecef_point& point) {
    const double r2 = point.x * point.x + point.y * point.y;
    const double p = std::sqrt(r2);
    // Fixed-point iteration on z + e^2 N sin(lat): it converges to well below a micrometre in a
    // handful of steps anywhere near the Earth's surface.
    double z = point.z, dz = eccentricity2 * point.z, n = semi_major;
    for (int i = 0; i < 20; ++i) {
        z = point.z + dz;
        const double s = z / std::sqrt(r2 + z * z);
        n = semi_major / std::sqrt(1.0 - eccentricity2 * s * s);
        const double next = n * eccentricity2 * s;
        if (std::abs(next - dz) < 1e-9) {
            // Stores the newest correction before leaving, since z is rebuilt from it after the
            // loop.
            dz = next;
            break;
        }
        dz = next;
    }
    z = point.z + dz;
    geodetic_point place;
    // Within a micrometre of the polar axis p is too small to divide by and longitude is
    // undefined, so latitude becomes 90 or -90 by the sign of z and longitude 0.
    place.latitude = r2 > 1e-12 ? std::atan(z / p) / radians : (point.z >= 0 ? 90.0 : -90.0);
    place.longitude = r2 > 1e-12 ? std::atan2(point.y, point.x) / radians : 0.0;
    // The shifted z makes the root the full length along the normal, so subtracting n leaves the
    // height without dividing by a cosine that vanishes at the poles.
    place.height = std::sqrt(r2 + z * z) - n;
    return place;
}

ned_vector ned_of(const ecef_point& vector, const geodetic_point& at) {
    const enu_rotation r = rotation_at(at);
    return {dot(r.north, vector), dot(r.east, vector), -dot(r.up, vector)};
}

// Undoes ned_of: the rotation's rows are orthonormal, so its transpose is its inverse.
ecef_point ecef_vector_of(const ned_vector& v, const geodetic_point& at) {
    const enu_rotation r = rotation_at(at);
    const double up = -v.down;
    return {r.east[0] * v.east + r.north[0] * v.north + r.up[0] * up,
            r.east[1] * v.east + r.north[1] * v.north + r.up[1] * up,
            r.east[2] * v.east + r.north[2] * v.north + r.up[2] * up};
}

neu_deviation neu_deviation_of(const double (&c)[6], const geodetic_point& at) {
    // Expands xx, yy, zz, xy, yz, zx into the symmetric matrix; zx sits at index 5 and yz at 4.
    const double q[3][3] = {{c[0], c[3], c[5]}, {c[3], c[1], c[4]}, {c[5], c[4], c[2]}};
    const enu_rotation r = rotation_at(at);
    // The diagonal of R Q R^T for one row of R.
    const auto variance = [&](const double(&row)[3]) {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                sum += row[i] * q[i][j] * row[j];
        // Rounding can push a tiny variance just below zero, where the root would be NaN.
        return std::sqrt(std::max(sum, 0.0));
    };
    return {variance(r.north), variance(r.east), variance(r.up)};
}

} // namespace tessivane::positions
