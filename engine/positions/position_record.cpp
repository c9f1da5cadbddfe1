/*
 * Turns a record into a finished row by doing the ECEF conversions still marked as pending. Values
 * not marked are copied unchanged.
 */
#include "position_record.hpp"

namespace tessivane::positions {

position_row completed(const position_record& record) {
    position_row row = record.row;
    if (record.place_pending && row.ecef) {
        const geodetic_point place = geodetic_of(*row.ecef);
        row.latitude = place.latitude;
        row.longitude = place.longitude;
        row.height = place.height;
    }
    // Has to follow the step above: the turn into north, east and up uses the row's latitude and
    // longitude, which may only just have been worked out.
    if (record.deviations_pending) {
        const double q[6] = {record.covariance[0], record.covariance[1], record.covariance[2],
                             record.covariance[3], record.covariance[4], record.covariance[5]};
        const neu_deviation neu = neu_deviation_of(q, {row.latitude, row.longitude, 0.0});
        row.sdn = neu.north;
        row.sde = neu.east;
        row.sdu = neu.up;
    }
    return row;
}

} // namespace tessivane::positions
