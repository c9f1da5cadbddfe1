/*
 * Picks a row's ECEF point, using the exact x/y/z when present.
 */
#include "position_row.hpp"

namespace tessivane::positions {

ecef_point ecef_of(const position_row& row) {
    return row.ecef ? *row.ecef : ecef_of(geodetic_point{row.latitude, row.longitude, row.height});
}

} // namespace tessivane::positions
