/*
 * Moves a geodetic point by a local north-east-down offset through ECEF: the point is converted,
 * the offset is turned into ECEF axes and added, and the sum is converted back.
 */
#include "geodesy.hpp"

#include <cmath>
#include <numbers>

namespace tessivane::positions {

namespace {

constexpr double degree = std::numbers::pi / 180.0;

} // namespace

rotation ned_to_ecef_rotation(double latitude, double longitude) {
    const double sl = std::sin(latitude * degree), cl = std::cos(latitude * degree);
    const double so = std::sin(longitude * degree), co = std::cos(longitude * degree);
    // Columns: north, east and down in ECEF axes.
    return {{{-sl * co, -so, -cl * co}, {-sl * so, co, -cl * so}, {cl, 0.0, -sl}}};
}

geodetic_point moved_by_ned(const geodetic_point& from, const ned_vector& offset) {
    const rotation r = ned_to_ecef_rotation(from.latitude, from.longitude);
    const ecef_point start = ecef_of(from);
    const double v[3] = {offset.north, offset.east, offset.down};
    ecef_point end = start;
    double* axis[3] = {&end.x, &end.y, &end.z};
    // Each axis gains its row of the matrix times the offset. At latitude 0, longitude 0, a down
    // of 1 lowers x by 1.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            *axis[i] += r[i][j] * v[j];
    return geodetic_of(end);
}

double length_of(const ned_vector& v) {
    return std::sqrt(v.north * v.north + v.east * v.east + v.down * v.down);
}

} // namespace tessivane::positions
