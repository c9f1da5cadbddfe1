#pragma once

#include "wgs84.hpp"

#include <array>

namespace tessivane::positions {

// A 3x3 rotation, row by row.
using rotation = std::array<std::array<double, 3>, 3>;

// The rotation that turns a north-east-down vector at a latitude and longitude (degrees) into
// ECEF axes.
rotation ned_to_ecef_rotation(double latitude, double longitude);

// The point reached from a geodetic point by a north-east-down vector of its local frame,
// exact on the ellipsoid (through ECEF).
geodetic_point moved_by_ned(const geodetic_point& from, const ned_vector& offset);

// The length of a vector, metres.
double length_of(const ned_vector& v);

} // namespace tessivane::positions
