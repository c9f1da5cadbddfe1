#pragma once

namespace tessivane::positions {

// A point or a vector in Earth-centred, Earth-fixed coordinates, metres (or metres a second).
struct ecef_point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The difference of two ECEF points.
inline ecef_point operator-(const ecef_point& a, const ecef_point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The sum of two ECEF points or vectors.
inline ecef_point operator+(const ecef_point& a, const ecef_point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// A place on the WGS-84 ellipsoid: latitude and longitude in degrees, height in metres above it.
struct geodetic_point {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
};

// A vector in the local north/east/down frame, metres or metres a second.
struct ned_vector {
    double north = 0.0;
    double east = 0.0;
    double down = 0.0;
};

// The ECEF point of a place on the WGS-84 ellipsoid.
ecef_point ecef_of(const geodetic_point& place);

// The place of an ECEF point on the WGS-84 ellipsoid (iterated to well below a micrometre).
geodetic_point geodetic_of(const ecef_point& point);

// An ECEF vector (a velocity, a difference) in the north/east/down frame at a place.
ned_vector ned_of(const ecef_point& vector, const geodetic_point& at);

// The ECEF vector of a north/east/down vector at a place.
ecef_point ecef_vector_of(const ned_vector& vector, const geodetic_point& at);

// The standard deviations north, east and up of an ECEF covariance (xx, yy, zz, xy, yz, zx, in
// square metres) at a place.
struct neu_deviation {
    double north = 0.0;
    double east = 0.0;
    double up = 0.0;
};
neu_deviation neu_deviation_of(const double (&covariance)[6], const geodetic_point& at);

} // namespace tessivane::positions
