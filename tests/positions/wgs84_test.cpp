// The WGS-84 conversions: round trips anywhere a drone flies, the points RTKLIB itself gives for
// the same place, and north/east/down vectors and deviations rotated back and forth.

#include "wgs84.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessivane::positions;

namespace {

double distance(const ecef_point& a, const ecef_point& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

TEST(Wgs84, RoundTripsStayWithinAMicrometre) {
    const geodetic_point places[] = {{0.0, 0.0, 0.0},
                                     {47.371741932, 8.540196806, 502.3642},
                                     {-33.8688, 151.2093, 25.0},
                                     {89.9999, -179.9999, 3000.0},
                                     {-89.5, 45.0, -80.0},
                                     {30.383832514, -97.725077929, 252.4721},
                                     {-0.0001, 179.99, 12000.0},
                                     {64.1, -21.9, -30.0}};
    for (const geodetic_point& place : places) {
        const ecef_point point = ecef_of(place);
        const geodetic_point back = geodetic_of(point);
        EXPECT_LT(distance(ecef_of(back), point), 1e-6) << place.latitude << " " << place.longitude;
        EXPECT_NEAR(back.height, place.height, 1e-6) << place.latitude;
        // A millimetre is some 9e-9 degrees of latitude.
        EXPECT_NEAR(back.latitude, place.latitude, 1e-10) << place.latitude;
        EXPECT_NEAR(back.longitude, place.longitude, 1e-10) << place.longitude;
    }
}

// rnx2rtkp's default and -e rows for one epoch of shared/realdata's trimble_r8_302.14o.
TEST(Wgs84, AgreesWithRtklibsOwnConversion) {
    const ecef_point rtklib{-740260.7276, -5457096.4669, 3207279.2902};
    EXPECT_LT(distance(ecef_of({30.383832514, -97.725077929, 252.4721}), rtklib), 1e-3);
    const geodetic_point place = geodetic_of(rtklib);
    EXPECT_NEAR(place.latitude, 30.383832514, 1e-9);
    EXPECT_NEAR(place.longitude, -97.725077929, 1e-9);
    EXPECT_NEAR(place.height, 252.4721, 1e-4);
}

TEST(Wgs84, NorthEastDownVectorsRotateBothWays) {
    const geodetic_point at{47.37, 8.54, 500.0};
    // North at a place is the direction its latitude grows.
    const ecef_point north = ecef_of({at.latitude + 1e-5, at.longitude, at.height}) - ecef_of(at);
    const ned_vector n = ned_of(north, at);
    EXPECT_GT(n.north, 1.1);
    EXPECT_NEAR(n.east, 0.0, 1e-6);
    EXPECT_NEAR(n.down, 0.0, 1e-6);
    const ned_vector v{3.0, -4.0, 0.5};
    const ned_vector back = ned_of(ecef_vector_of(v, at), at);
    EXPECT_NEAR(back.north, v.north, 1e-12);
    EXPECT_NEAR(back.east, v.east, 1e-12);
    EXPECT_NEAR(back.down, v.down, 1e-12);
}

TEST(Wgs84, DeviationsRotateIntoNorthEastUp) {
    const geodetic_point at{30.38, -97.72, 250.0};
    // The same deviation on every axis stays the same in any frame.
    const double round[6] = {4.0, 4.0, 4.0, 0.0, 0.0, 0.0};
    const neu_deviation same = neu_deviation_of(round, at);
    EXPECT_NEAR(same.north, 2.0, 1e-12);
    EXPECT_NEAR(same.east, 2.0, 1e-12);
    EXPECT_NEAR(same.up, 2.0, 1e-12);
    // A deviation only along the local vertical comes out as up alone.
    const ecef_point up = ecef_vector_of({0.0, 0.0, -1.0}, at);
    const double vertical[6] = {up.x * up.x, up.y * up.y, up.z * up.z,
                                up.x * up.y, up.y * up.z, up.z * up.x};
    const neu_deviation only_up = neu_deviation_of(vertical, at);
    EXPECT_NEAR(only_up.up, 1.0, 1e-9);
    EXPECT_NEAR(only_up.north, 0.0, 1e-6);
    EXPECT_NEAR(only_up.east, 0.0, 1e-6);
}

} // namespace
