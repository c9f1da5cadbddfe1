#pragma once

// Places on the WGS-84 ellipsoid, written out here on their own so that the flight's truth does
// not rest on the code it checks.

namespace gnss_flight {

struct ecef {
    double x = 0, y = 0, z = 0;
};

// Latitude and longitude in radians, height in metres above the ellipsoid.
struct geodetic {
    double latitude = 0, longitude = 0, height = 0;
};

// North, east and down, metres.
struct ned {
    double north = 0, east = 0, down = 0;
};

ecef operator+(const ecef& a, const ecef& b);
ecef operator-(const ecef& a, const ecef& b);
double norm(const ecef& v);

// The ECEF point of a geodetic place.
ecef to_ecef(const geodetic& place);

// The geodetic place of an ECEF point (iterated to well below a micrometre).
geodetic to_geodetic(const ecef& point);

// The ECEF vector of a north-east-down vector at a place.
ecef ecef_of_ned(const ned& vector, const geodetic& at);

// The point a north-east-down vector away from a place.
geodetic moved(const geodetic& from, const ned& by);

// The elevation (radians) of a satellite seen from a place.
double elevation_of(const ecef& satellite, const geodetic& from);

double degrees(double radians);
double radians(double degrees);

} // namespace gnss_flight
