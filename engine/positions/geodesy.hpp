#pragma once

#include <array>

namespace tessivane::positions {

// A point on WGS-84: latitude and longitude in degrees, height above the ellipsoid in metres.
struct geodetic_point {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
};

// Earth-centred, earth-fixed coordinates on WGS-84, metres.
struct ecef_point {
    double x = 0, y = 0, z = 0;
};

// A vector in the local north-east-down frame, metres.
struct ned_vector {
    double north = 0, east = 0, down = 0;
};

// A 3x3 rotation, row by row.
using rotation = std::array<std::array<double, 3>, 3>;

// The ECEF coordinates of a geodetic point on WGS-84.
ecef_point ecef_from_geodetic(const geodetic_point& point);

// The geodetic point of ECEF coordinates on WGS-84, iterated to well below a micrometre.
geodetic_point geodetic_from_ecef(const ecef_point& point);

// The rotation that turns a north-east-down vector at a latitude and longitude (degrees) into
// ECEF axes.
rotation ned_to_ecef_rotation(double latitude, double longitude);

// The point reached from a geodetic point by a north-east-down vector of its local frame,
// exact on the ellipsoid (through ECEF).
geodetic_point moved_by_ned(const geodetic_point& from, const ned_vector& offset);

// The length of a vector, metres.
double length_of(const ned_vector& v);

} // namespace tessivane::positions
