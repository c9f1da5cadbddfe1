#pragma once

#include "position_row.hpp"

#include <array>

namespace tessivane::positions {

// A row as read, before the geodesy an x/y/z ECEF row needs: its latitude, longitude and height
// and the rotation of its covariance into north/east/up are left to completed(), so that a
// reader keeping few of many rows computes them only for those.
struct position_record {
    position_row row; // complete but for what is pending
    // row.latitude, row.longitude and row.height are still to come from row.ecef.
    bool place_pending = false;
    // row.sdn, row.sde and row.sdu are still to come from covariance, at the row's place.
    bool deviations_pending = false;
    std::array<double, 6> covariance{}; // xx, yy, zz, xy, yz, zx in square metres, when pending
};

// The record's row with what was pending computed: the same row read_position_row gives.
position_row completed(const position_record& record);

} // namespace tessivane::positions
