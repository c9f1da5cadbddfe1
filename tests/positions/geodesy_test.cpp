// WGS-84 geodesy: points the ellipsoid's definition fixes, round trips over the whole range of
// latitudes, longitudes and heights, and moves along the local north, east and down axes.

#include "geodesy.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessivane::positions;

namespace {

constexpr double a = 6378137.0;
constexpr double b = 6356752.314245179; // a (1 - f), f = 1 / 298.257223563

struct fixed_point {
    geodetic_point geodetic;
    ecef_point ecef;
};

TEST(Geodesy, PointsTheEllipsoidDefines) {
    const fixed_point cases[] = {
        {{0, 0, 0}, {a, 0, 0}},
        {{0, 90, 0}, {0, a, 0}},
        {{0, 180, 100}, {-(a + 100), 0, 0}},
        {{90, 0, 0}, {0, 0, b}},
        {{-90, 0, -50}, {0, 0, -(b - 50)}},
    };
    for (const fixed_point& c : cases) {
        const ecef_point e = ecef_of(c.geodetic);
        EXPECT_NEAR(e.x, c.ecef.x, 1e-6);
        EXPECT_NEAR(e.y, c.ecef.y, 1e-6);
        EXPECT_NEAR(e.z, c.ecef.z, 1e-6);
        const geodetic_point back = geodetic_of(c.ecef);
        EXPECT_NEAR(back.latitude, c.geodetic.latitude, 1e-12);
        EXPECT_NEAR(back.height, c.geodetic.height, 1e-6);
    }
}

TEST(Geodesy, RoundTripsToATenthOfAMillimetre) {
    // A metre of latitude is about 9e-6 degrees, so 1e-9 degrees is about 0.1 mm.
    for (double lat = -89.99; lat <= 90; lat += 7.33)
        for (double lon = -179.5; lon <= 180; lon += 41.1)
            for (double h : {-430.0, 0.0, 538.225, 9000.0, 30000.0}) {
                const geodetic_point p{lat, lon, h};
                const geodetic_point back = geodetic_of(ecef_of(p));
                EXPECT_NEAR(back.latitude, lat, 1e-9) << lat << ' ' << lon << ' ' << h;
                EXPECT_NEAR(back.longitude, lon, 1e-9) << lat << ' ' << lon << ' ' << h;
                EXPECT_NEAR(back.height, h, 1e-4) << lat << ' ' << lon << ' ' << h;
            }
}

TEST(Geodesy, NedAxesInEcef) {
    struct axis_case {
        double lat, lon;
        int column;     // 0 north, 1 east, 2 down
        double x, y, z; // where it points in ECEF
    };
    const axis_case cases[] = {
        {0, 0, 0, 0, 0, 1},   {0, 0, 1, 0, 1, 0},   {0, 0, 2, -1, 0, 0},
        {0, 90, 1, -1, 0, 0}, {90, 0, 2, 0, 0, -1}, {90, 0, 0, -1, 0, 0},
    };
    for (const axis_case& c : cases) {
        const rotation r = ned_to_ecef_rotation(c.lat, c.lon);
        EXPECT_NEAR(r[0][c.column], c.x, 1e-15);
        EXPECT_NEAR(r[1][c.column], c.y, 1e-15);
        EXPECT_NEAR(r[2][c.column], c.z, 1e-15);
    }
    // Orthonormal anywhere.
    const rotation r = ned_to_ecef_rotation(47.377, 8.541);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += r[k][i] * r[k][j];
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15);
        }
}

TEST(Geodesy, MovesAlongTheLocalAxes) {
    const geodetic_point antenna{47.37703250, 8.54170520, 538.225};
    // Straight down: the same latitude and longitude, the height less by the move.
    const geodetic_point below = moved_by_ned(antenna, {0, 0, 0.187});
    EXPECT_NEAR(below.latitude, antenna.latitude, 1e-12);
    EXPECT_NEAR(below.longitude, antenna.longitude, 1e-12);
    EXPECT_NEAR(below.height, antenna.height - 0.187, 1e-6);
    // Any move keeps its length in ECEF, and a horizontal one keeps its direction.
    const ned_vector moves[] = {
        {0.131, 0.092, 0.126}, {-0.022, 0.011, 0.163}, {100, 0, 0}, {0, -250, 3}};
    for (const ned_vector& move : moves) {
        const ecef_point from = ecef_of(antenna);
        const ecef_point to = ecef_of(moved_by_ned(antenna, move));
        EXPECT_NEAR(std::hypot(to.x - from.x, to.y - from.y, to.z - from.z), length_of(move), 1e-6);
    }
    const geodetic_point north = moved_by_ned(antenna, {100, 0, 0});
    EXPECT_GT(north.latitude, antenna.latitude);
    EXPECT_NEAR(north.longitude, antenna.longitude, 1e-12);
    // 100 m along the tangent rises above the curved ellipsoid by about d² / 2R.
    EXPECT_NEAR(north.height - antenna.height, 100.0 * 100.0 / (2 * 6.37e6), 1e-4);
}

TEST(Geodesy, LengthOfAVector) {
    EXPECT_DOUBLE_EQ(length_of({3, 4, 12}), 13.0);
    EXPECT_DOUBLE_EQ(length_of({0, 0, 0}), 0.0);
}

} // namespace
