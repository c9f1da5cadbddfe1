/*
 * Computes where a simulated antenna is at a given time and writes whole trajectories from those
 * positions as text. A time becomes seconds since the flight's start, then metres along the path
 * at constant speed, then north and east offsets from a fixed origin, and last an ECEF point. The
 * trajectory writer takes its rows from the same function that tests can call, so text and truth
 * differ only by the rounding of the printed digits. No state is kept between calls.
 */
#include "flight_truth.hpp"

#include "leap_seconds.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace tessivane::testing {

using namespace std::chrono;
using positions::ecef_point;
using positions::geodetic_point;

namespace {

// Degrees and metres. The lawnmower starts here, heading east; the orbit circles this point and
// starts r north of it.
const geodetic_point origin{47.37, 8.54, 500.0};

double seconds_since(const truth_flight& f, date_time t) {
    return double((t - f.start).count()) * 1e-6;
}

// North and east, metres from the origin, after s metres along the path.
void path_at(const truth_flight& f, double s, double& north, double& east) {
    const double r = f.turn_radius, pi = std::numbers::pi;
    if (f.shape == flight_shape::orbit) {
        north = r * std::cos(s / r);
        east = r * std::sin(s / r);
        return;
    }
    const double turn = pi * r, lap = f.leg + turn;
    // With the default sizes a lap is 120 + 47.12 = 167.12 m, so s = 200 gives k = 1 and in =
    // 32.88: on the westward leg, 30 m north and 87.12 m east. Rounding down keeps in from going
    // negative even before the start.
    const long long k = static_cast<long long>(std::floor(s / lap));
    const double in = s - double(k) * lap;
    const double dir = k % 2 == 0 ? 1.0 : -1.0; // east, then west
    const double y0 = 2.0 * r * double(k);      // each leg 2r north of the one before
    const double x0 = k % 2 == 0 ? 0.0 : f.leg;
    if (in < f.leg) {
        north = y0;
        east = x0 + dir * in;
        return;
    }
    // From 0 to pi round a centre r north of the leg's end, so the turn ends 2r north at the same
    // east, exactly where the next leg begins.
    const double a = (in - f.leg) / r; // the turn's angle
    const double cx = x0 + dir * f.leg, cy = y0 + r;
    north = cy - r * std::cos(a);
    east = cx + dir * r * std::sin(a);
}

void time_text(char* out, std::size_t size, date_time t, bool week) {
    if (week) {
        // GPS weeks count from this date; what is left after the whole weeks is the seconds of the
        // week.
        const auto since = t - sys_days{year{1980} / January / 6};
        const long long w = duration_cast<weeks>(since).count();
        const auto rest = since - weeks(w);
        std::snprintf(out, size, "%lld %.6f", w, double(rest.count()) * 1e-6);
        return;
    }
    const std::string iso = iso_time_text(t); // "YYYY-MM-DD hh:mm:ss.ffffff"
    std::snprintf(out, size, "%.4s/%.2s/%.2s %s", iso.c_str(), iso.c_str() + 5, iso.c_str() + 8,
                  iso.c_str() + 11);
}

void dms_text(char* out, std::size_t size, double degrees, char sep) {
    const double a = std::abs(degrees);
    double d = std::floor(a), m = std::floor((a - d) * 60.0);
    double s = (a - d - m / 60.0) * 3600.0;
    // Seconds that would round to 60.00000 at five decimals, such as 59.999996, carry into the
    // minutes instead.
    if (std::round(s * 1e5) >= 60e5) {
        s = 0.0;
        m += 1.0;
    }
    // The sign is written apart because the degrees may be 0: -0.5 gives "-0 30 00.00000".
    std::snprintf(out, size, "%s%.0f%c%02.0f%c%08.5f", degrees < 0 ? "-" : "", d, sep, m, sep, s);
}

} // namespace

ecef_point truth_at(const truth_flight& f, date_time t) {
    double north = 0.0, east = 0.0;
    path_at(f, f.speed * seconds_since(f, t), north, east);
    // The path lies in the flat plane tangent at the origin, so the ellipsoidal height is not
    // constant: 100 m out it has risen by about 0.8 mm.
    return positions::ecef_of(origin) + positions::ecef_vector_of({north, east, 0.0}, origin);
}

written_trajectory write_trajectory(const truth_flight& f, microseconds interval, pos_layout layout,
                                    const std::set<long long>& gaps,
                                    const std::set<long long>& float_rows) {
    const bool utc = layout == pos_layout::utc_date || layout == pos_layout::ecef_utc_week;
    const bool ecef = layout == pos_layout::ecef_week || layout == pos_layout::ecef_utc_week;
    const bool week = layout == pos_layout::degrees_week || ecef;
    const char sep = layout == pos_layout::degrees_semicolon ? ';' : ' ';
    written_trajectory out;
    out.text = std::string("% program   : flight_truth\n%  ") + (utc ? "UTC " : "GPST") +
               (sep == ';' ? " ;" : "") + " ";
    const char* const names = ecef ? "x-ecef(m) y-ecef(m) z-ecef(m) Q ns sdx(m) sdy(m) sdz(m) "
                                     "sdxy(m) sdyz(m) sdzx(m) age(s) ratio"
                              : layout == pos_layout::dms_date
                                  ? "latitude(d'\") longitude(d'\") height(m) Q ns sdn(m) sde(m) "
                                    "sdu(m) sdne(m) sdeu(m) sdue(m) age(s) ratio"
                                  : "latitude(deg) longitude(deg) height(m) Q ns sdn(m) sde(m) "
                                    "sdu(m) sdne(m) sdeu(m) sdun(m) age(s) ratio";
    for (const char* c = names; *c; ++c)
        out.text += *c == ' ' && sep == ';' ? std::string(";") : std::string(1, *c);
    out.text += "\n";
    // The end counts too: 120 s at 1 s gives rows 0 to 120. The interval must be above zero for
    // the loop to end.
    for (long long i = 0; interval * i <= f.duration; ++i) {
        // A skipped row still uses up its index, so gaps and float_rows both count from the
        // flight's start.
        if (gaps.count(i)) continue;
        const date_time t = f.start + interval * i;
        // Epochs stay in GPS time even where the text is in UTC, so they can go straight to
        // truth_at.
        out.epochs.push_back(t);
        const ecef_point p = truth_at(f, t);
        const bool is_float = float_rows.count(i) > 0;
        // Float rows differ only in Q and these deviations; their position is as exact as the
        // others.
        const double sd = is_float ? 0.25 : 0.01;
        date_time written = t;
        if (utc) written -= gps_minus_utc(t); // the same leap seconds a second or so either way
        char when[48], row[300];
        time_text(when, sizeof when, written, week);
        if (ecef) {
            std::snprintf(row, sizeof row,
                          "%s %.4f %.4f %.4f %d 12 %.4f %.4f %.4f 0.0000 0.0000 0.0000 0.00 9.9\n",
                          when, p.x, p.y, p.z, is_float ? 2 : 1, sd, sd, sd);
        } else {
            const geodetic_point g = positions::geodetic_of(p);
            char lat[40], lon[40];
            if (layout == pos_layout::dms_date) {
                dms_text(lat, sizeof lat, g.latitude, ' ');
                dms_text(lon, sizeof lon, g.longitude, ' ');
            } else {
                std::snprintf(lat, sizeof lat, "%.9f", g.latitude);
                std::snprintf(lon, sizeof lon, "%.9f", g.longitude);
            }
            std::snprintf(row, sizeof row,
                          "%s%c%s%c%s%c%.4f%c%d%c12%c%.4f%c%.4f%c%.4f%c0%c0%c0%c0.00%c9.9\n", when,
                          sep, lat, sep, lon, sep, g.height, sep, is_float ? 2 : 1, sep, sep, sd,
                          sep, sd, sep, sd, sep, sep, sep, sep, sep);
        }
        out.text += row;
    }
    return out;
}

} // namespace tessivane::testing
