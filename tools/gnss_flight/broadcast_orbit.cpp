/*
 * Draws a constellation of random ephemerides, evaluates an ephemeris to a position and clock, and
 * prints the set as a navigation file. The stages meet in the ephemeris record: make_constellation
 * passes its fractional random terms through the text format that navigation_text later prints
 * with. An orbit computed from memory therefore matches one computed from the parsed file. This
 * holds only while as_written and field share one format string.
 */
#include "broadcast_orbit.hpp"

#include "random_normal.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace gnss_flight {

namespace {

constexpr double pi = std::numbers::pi;

// A term as a navigation file writes it (D19.12) and a reader reads it back.
double as_written(double value) {
    // Printing and parsing back leaves 13 significant digits, so the double returned is the one a
    // reader gets from the same text.
    char text[32];
    std::snprintf(text, sizeof text, "%19.12E", value);
    return std::strtod(text, nullptr);
}

// With a two-digit exponent the result is exactly 19 characters, as in -1.234567890123E-04; a
// positive number gets a leading blank in place of the sign. Neighbouring fields need no separator
// because the width fixes their columns.
std::string field(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%19.12E", value);
    return text;
}

std::string orbit_line(double a, double b, double c, double d) {
    // Four blanks and four 19-character fields fill the 80 columns of a record line.
    return "    " + field(a) + field(b) + field(c) + field(d) + "\n";
}

} // namespace

satellite_state satellite_at(const ephemeris& e, double tk) {
    const double a = e.sqrt_a * e.sqrt_a;
    // Mean motion from Kepler's third law plus the broadcast correction. With sqrt_a = 5153.6 the
    // axis is about 26,560 km and the rate 1.4586e-4 rad/s, one turn in just under twelve hours.
    const double n = std::sqrt(earth_gravity_constant / (a * a * a)) + e.delta_n;
    const double mean_anomaly = e.m0 + n * tk;
    double ecc_anomaly = mean_anomaly;
    // Newton's method on E - e sin E = M, starting from E = M. For e = 0.02 and M = pi/2 the first
    // step is -0.02, giving E = 1.5908. The cap ends the loop if rounding keeps the step from
    // falling below the threshold.
    for (int i = 0; i < 30; ++i) {
        const double step = (ecc_anomaly - e.eccentricity * std::sin(ecc_anomaly) - mean_anomaly) /
                            (1 - e.eccentricity * std::cos(ecc_anomaly));
        ecc_anomaly -= step;
        if (std::abs(step) < 1e-15) break;
    }
    const double sin_e = std::sin(ecc_anomaly), cos_e = std::cos(ecc_anomaly);
    // atan2 keeps the quadrant, which an arccosine would lose. Both arguments omit the common
    // positive divisor 1 - e cos E, which does not change the angle.
    const double true_anomaly =
        std::atan2(std::sqrt(1 - e.eccentricity * e.eccentricity) * sin_e, cos_e - e.eccentricity);
    const double latitude_argument = true_anomaly + e.omega;
    // The harmonic corrections to angle, radius and inclination all use the uncorrected argument
    // of latitude, so take these sines before u is formed.
    const double s2 = std::sin(2 * latitude_argument), c2 = std::cos(2 * latitude_argument);
    const double u = latitude_argument + e.cus * s2 + e.cuc * c2;
    const double r = a * (1 - e.eccentricity * cos_e) + e.crs * s2 + e.crc * c2;
    const double inclination = e.i0 + e.idot * tk + e.cis * s2 + e.cic * c2;
    const double x = r * std::cos(u), y = r * std::sin(u);
    // omega0 refers to the start of the week, so the Earth's rotation is removed for toe as well
    // as for tk. At toe = 3600 the toe part alone is 0.2625 rad.
    const double node =
        e.omega0 + (e.omega_dot - earth_rotation_rate) * tk - earth_rotation_rate * e.toe;
    satellite_state state;
    state.position = {x * std::cos(node) - y * std::cos(inclination) * std::sin(node),
                      x * std::sin(node) + y * std::cos(inclination) * std::cos(node),
                      y * std::sin(inclination)};
    // tk counts from toe but the clock polynomial counts from toc, hence the change of origin. The
    // last term of the clock is the relativistic effect of the eccentric orbit, about 46 ns at e =
    // 0.02 and sin E = 1.
    const double dt = tk + e.toe - e.toc;
    state.clock = e.af0 + e.af1 * dt + e.af2 * dt * dt -
                  2 * std::sqrt(earth_gravity_constant * a) * e.eccentricity * sin_e /
                      (speed_of_light * speed_of_light);
    return state;
}

std::vector<ephemeris> make_constellation(unsigned long long seed, int week, double toe_seconds) {
    random_normal random(seed * 7919 + 17);
    // Drawn once and shared by the whole constellation: they rotate it as a body and leave the
    // spacing between planes and slots alone.
    const double node_turn = random.between(0, 2 * pi);
    const double phase_turn = random.between(0, 2 * pi);
    std::vector<ephemeris> satellites;
    for (int plane = 0; plane < 6; ++plane)
        for (int slot = 0; slot < 5; ++slot) {
            ephemeris e;
            // Numbers run from 1 to 30 without gaps; plane 2, slot 3 gives 14.
            e.prn = plane * 5 + slot + 1;
            e.week = week;
            e.toc = e.toe = toe_seconds;
            e.af0 = as_written(random.between(-4e-4, 4e-4));
            e.af1 = as_written(random.between(-8e-12, 8e-12));
            // A whole number this small survives the text format exactly, so it needs no
            // as_written.
            e.iode = double(random.whole(1, 250));
            e.crs = as_written(random.between(-120, 120));
            e.delta_n = as_written(random.between(3.5e-9, 5.5e-9));
            // The argument of latitude spreads the plane's satellites evenly; with a
            // near-circular orbit it is the perigee's argument plus the mean anomaly.
            const double perigee = random.between(-pi, pi);
            // Slots lie 72 degrees apart and each plane is shifted 12 degrees from the one before:
            // plane 1, slot 2 sits at 156 degrees plus phase_turn and the jitter. Subtracting the
            // perigee makes omega + m0 come to that angle, and remainder folds the result into -pi
            // to pi.
            e.m0 = as_written(std::remainder(phase_turn + slot * 2 * pi / 5 + plane * pi / 15 +
                                                 random.between(-0.1, 0.1) - perigee,
                                             2 * pi));
            e.cuc = as_written(random.between(-6e-6, 6e-6));
            e.eccentricity = as_written(random.between(0.001, 0.02));
            e.cus = as_written(random.between(-6e-6, 6e-6));
            e.sqrt_a = as_written(5153.6 + random.between(-0.8, 0.8));
            e.cic = as_written(random.between(-1.5e-7, 1.5e-7));
            // Six ascending nodes 60 degrees apart, turned together by node_turn and each nudged a
            // little.
            e.omega0 = as_written(
                std::remainder(node_turn + plane * pi / 3 + random.between(-0.02, 0.02), 2 * pi));
            e.cis = as_written(random.between(-1.5e-7, 1.5e-7));
            e.i0 = as_written(radians(55 + random.between(-1.5, 1.5)));
            e.crc = as_written(random.between(150, 320));
            e.omega = as_written(perigee);
            e.omega_dot = as_written(random.between(-8.4e-9, -7.8e-9));
            e.idot = as_written(random.between(-4e-10, 4e-10));
            satellites.push_back(e);
        }
    return satellites;
}

std::string navigation_text(const std::vector<ephemeris>& satellites) {
    using namespace std::chrono;
    std::string text;
    // RINEX header labels begin at column 61, so the content before them must stay padded to 60
    // characters.
    text += "     3.04           N: GNSS NAV DATA    G: GPS              RINEX VERSION / TYPE\n";
    text += "make_gnss_flight    Tessivane           20250614 120000 UTC PGM / RUN BY / DATE \n";
    text += "    18                                                      LEAP SECONDS        \n";
    text += "                                                            END OF HEADER       \n";
    for (const ephemeris& e : satellites) {
        // The calendar types serve only for date arithmetic: no leap seconds are applied, so the
        // printed epoch stays in GPS time. Week 1 with toc = 7200 gives 13 January 1980, 02:00:00.
        // The cast drops any fraction of a second.
        const sys_seconds toc =
            sys_days{1980y / January / 6} + weeks{e.week} + seconds{static_cast<long long>(e.toc)};
        const auto day = floor<days>(toc);
        const year_month_day ymd{day};
        const hh_mm_ss hms{toc - day};
        char epoch[40];
        // The epoch takes 23 characters, and the three clock fields after it bring the line to 80.
        std::snprintf(epoch, sizeof epoch, "G%02d %04d %02u %02u %02d %02d %02d", e.prn,
                      int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                      int(hms.hours().count()), int(hms.minutes().count()),
                      int(hms.seconds().count()));
        text += epoch + field(e.af0) + field(e.af1) + field(e.af2) + "\n";
        // Readers identify terms by row and column alone, so the order of these calls and their
        // arguments is part of the format.
        text += orbit_line(e.iode, e.crs, e.delta_n, e.m0);
        text += orbit_line(e.cuc, e.eccentricity, e.cus, e.sqrt_a);
        text += orbit_line(e.toe, e.cic, e.omega0, e.cis);
        text += orbit_line(e.i0, e.crc, e.omega, e.omega_dot);
        text += orbit_line(e.idot, 1.0, double(e.week), 0.0);
        text += orbit_line(2.0, 0.0, 0.0, e.iode);
        text += "    " + field(e.toe - 3600) + field(4.0) + "\n";
    }
    return text;
}

} // namespace gnss_flight
