#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessivane::positions {

// How a position file writes its positions.
enum class coordinate_form {
    degrees,                 // latitude/longitude in decimal degrees, height (rnx2rtkp's default)
    degrees_minutes_seconds, // latitude/longitude as "ddd mm ss.sssss", height (-g)
    ecef,                    // x/y/z ECEF (-e)
};

// The time scale of a position file's times.
enum class time_scale { gpst, utc, jst };

// What the column header of a position file says of its rows.
struct position_layout {
    char separator = ' '; // ' ' for runs of blanks
    coordinate_form form = coordinate_form::degrees;
    time_scale scale = time_scale::gpst;
    std::size_t columns = 0;      // the columns after the time, as the header names them
    bool ecef_covariance = false; // sdxy, sdyz and sdzx follow sdx, sdy and sdz
};

// Reads the column header of a position file ("%  GPST  latitude(deg) longitude(deg) ...") into
// layout, or returns false for another comment line; throws std::runtime_error naming the file
// for a layout that holds no positions read here (east/north/up baselines, unknown columns).
bool read_column_header(std::string_view line, const std::string& name, position_layout& layout);

// The one-line refusal of NMEA sentences given as a position file, after "NAME, line N: ".
extern const char* const nmea_refusal;

} // namespace tessivane::positions
