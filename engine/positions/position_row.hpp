#pragma once

#include "epoch_time.hpp"
#include "wgs84.hpp"

#include <optional>

namespace tessivane::positions {

// One solved position from an RTKLIB-style position file, whatever its layout.
struct position_row {
    date_time time;         // GPS time (a file's UTC or JST times are converted)
    double latitude = 0.0;  // degrees, WGS84
    double longitude = 0.0; // degrees, WGS84
    double height = 0.0;    // metres above the ellipsoid
    int quality = 0;        // Q: 1 fix, 2 float, 3 SBAS, 4 DGPS, 5 single, 6 PPP
    int satellites = 0;     // ns
    // Standard deviations north, east and up, metres. An ECEF row's sdx..sdzx covariance is
    // rotated into north/east/up at the row's place; without sdxy..sdzx each is the largest of
    // sdx, sdy and sdz.
    double sdn = 0.0;
    double sde = 0.0;
    double sdu = 0.0;
    // The x/y/z the file wrote, for an ECEF layout: latitude, longitude and height are then
    // computed from them, while positions are interpolated from these exact values.
    std::optional<ecef_point> ecef;
};

// The ECEF point of a row: the file's own x/y/z, or its latitude/longitude/height converted.
ecef_point ecef_of(const position_row& row);

} // namespace tessivane::positions
