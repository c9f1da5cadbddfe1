#include "position_row_text.hpp"

#include "leap_seconds.hpp"
#include "position_fields.hpp"
#include "wgs84.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tessivane::positions {

namespace {

using namespace std::chrono;

// "YYYY/MM/DD hh:mm:ss.sss" or "week seconds", on the file's own time scale.
date_time read_time(std::string_view first, std::string_view second) {
    constexpr sys_days gps_start{year{1980} / January / 6};
    long long seconds_whole = 0;
    microseconds fraction{};
    if (first.find('/') == first.npos) {
        long long week = 0;
        if (!read_digits(first, 5, week) || !read_seconds(second, 6, seconds_whole, fraction) ||
            seconds_whole >= 7 * 86400)
            throw std::runtime_error("no GPS week and seconds");
        return gps_start + weeks(week) + seconds(seconds_whole) + fraction;
    }
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0;
    const bool fits =
        first.size() == 10 && first[4] == '/' && first[7] == '/' &&
        read_digits(first.substr(0, 4), 4, y) && read_digits(first.substr(5, 2), 2, mo) &&
        read_digits(first.substr(8, 2), 2, d) && second.size() >= 8 && second[2] == ':' &&
        second[5] == ':' && read_digits(second.substr(0, 2), 2, h) &&
        read_digits(second.substr(3, 2), 2, mi) &&
        read_seconds(second.substr(6), 2, seconds_whole, fraction);
    if (!fits) throw std::runtime_error("no date and time");
    return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(seconds_whole), 0) +
           fraction;
}

// A time on the file's scale as GPS time. RTKLIB writes UTC (and JST, UTC + 9 h) as a date or
// as a week and seconds counted in that scale.
date_time gps_time_of(date_time written, time_scale scale) {
    if (scale == time_scale::gpst) return written;
    const date_time utc = scale == time_scale::jst ? written - hours(9) : written;
    try {
        return utc + gps_minus_utc(utc);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("a UTC time before GPS time began");
    }
}

// "ddd mm ss.sssss" split into three fields; the sign is the degrees' own ("-0" south of the
// equator within a degree).
double read_dms(const std::string_view* fields, const char* what) {
    const double d = read_number(fields[0], what);
    const double m = read_number(fields[1], what);
    const double s = read_number(fields[2], what);
    if (d != std::trunc(d) || m != std::trunc(m) || m < 0.0 || m >= 60.0 || s < 0.0 || s > 60.0)
        throw std::runtime_error(std::string("no degrees, minutes and seconds for ") + what);
    const double value = std::abs(d) + m / 60.0 + s / 3600.0;
    return fields[0].starts_with('-') ? -value : value;
}

// The earth's centre is some 6357 to 6378 km below its surface.
bool near_the_surface(const ecef_point& p) {
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return r > 6.2e6 && r < 6.6e6;
}

} // namespace

position_record read_position_record(std::string_view line, const position_layout& layout) {
    const field_list fields = split(line, layout.separator);
    // The time is two words: a date and a time, or a week and seconds. Between blanks they are
    // two fields; with another separator a date and time share the first field, while a week and
    // its seconds each have one.
    std::string_view date, clock;
    std::size_t first_value = 2;
    if (layout.separator != ' ' && fields.size() > 0) {
        const field_list words = split(fields.at[0], ' ');
        if (words.size() == 2) {
            date = words.at[0];
            clock = words.at[1];
            first_value = 1;
        } else if (words.size() == 1 && fields.size() > 1) {
            date = words.at[0];
            clock = fields.at[1];
        }
    } else if (fields.size() >= 2) {
        date = fields.at[0];
        clock = fields.at[1];
    }
    const bool dms = layout.form == coordinate_form::degrees_minutes_seconds;
    const std::size_t extra = dms ? 4 : 0; // each angle in three fields, not one
    if (date.empty() || fields.size() != first_value + layout.columns + extra)
        throw std::runtime_error("expected the time and " + std::to_string(layout.columns) +
                                 " columns");
    const std::string_view* values = fields.at.data() + first_value;
    position_record record;
    position_row& row = record.row;
    row.time = gps_time_of(read_time(date, clock), layout.scale);
    if (layout.form == coordinate_form::ecef) {
        const ecef_point p{read_number(values[0], "x"), read_number(values[1], "y"),
                           read_number(values[2], "z")};
        if (!near_the_surface(p)) throw std::runtime_error("x/y/z far from the earth's surface");
        row.ecef = p;
        record.place_pending = true; // computed by completed()
    } else if (dms) {
        row.latitude = read_dms(values, "latitude");
        row.longitude = read_dms(values + 3, "longitude");
        row.height = read_number(values[6], "height");
        values += 4;
    } else {
        row.latitude = read_number(values[0], "latitude");
        row.longitude = read_number(values[1], "longitude");
        row.height = read_number(values[2], "height");
    }
    row.quality = read_count(values[3], "Q");
    row.satellites = read_count(values[4], "ns");
    const bool ecef = layout.form == coordinate_form::ecef;
    const double sd[3] = {read_number(values[5], ecef ? "sdx" : "sdn"),
                          read_number(values[6], ecef ? "sdy" : "sde"),
                          read_number(values[7], ecef ? "sdz" : "sdu")};
    if (ecef) {
        // RTKLIB writes each covariance as a deviation with the covariance's sign.
        if (layout.ecef_covariance) {
            std::array<double, 6>& q = record.covariance;
            q = {sd[0] * sd[0], sd[1] * sd[1], sd[2] * sd[2], 0.0, 0.0, 0.0};
            for (int i = 0; i < 3; ++i) {
                const double s = read_number(values[8 + i], "the x/y/z covariance");
                q[3 + i] = s < 0 ? -s * s : s * s;
            }
            record.deviations_pending = true; // rotated at the row's place by completed()
        } else {
            // Without the covariances no rotation is sound: each is the largest of the three.
            row.sdn = row.sde = row.sdu = std::max({sd[0], sd[1], sd[2]});
        }
    } else {
        row.sdn = sd[0];
        row.sde = sd[1];
        row.sdu = sd[2];
    }
    // An ECEF row's place, computed later, is always in range: x/y/z near the surface are finite.
    if (std::abs(row.latitude) > 90.0 || std::abs(row.longitude) > 180.0)
        throw std::runtime_error("latitude or longitude out of range");
    return record;
}

position_row read_position_row(std::string_view line, const position_layout& layout) {
    return completed(read_position_record(line, layout));
}

} // namespace tessivane::positions
