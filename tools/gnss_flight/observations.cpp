/*
 * Simulates what a GPS receiver measures and writes it as RINEX 3.04 text. For each epoch
 * observation_text works out the receiver's clock error and the true time of arrival, has
 * signal_to solve the path from each satellite, adds clocks, troposphere and noise, and prints
 * code, phase and signal strength on two frequencies. The cycle counts of tracked satellites pass
 * from one epoch to the next, so epochs have to run in order. One generator serves a whole file,
 * so an added or moved draw shifts the values after it.
 */
#include "observations.hpp"

#include "random_normal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace gnss_flight {

namespace {

using namespace std::chrono;

constexpr double pi = std::numbers::pi;
// Metres a cycle, about 0.1903 on L1 and 0.2442 on L2; a range divided by it is a phase in cycles.
constexpr double l1_wavelength = speed_of_light / 1575.42e6;
constexpr double l2_wavelength = speed_of_light / 1227.60e6;
// 10 degrees, below the 15 of the RTKLIB options, so the files also hold satellites the solution
// leaves out.
constexpr double tracking_mask = 10.0 * pi / 180;

constexpr sys_days gps_epoch = sys_days{1980y / January / 6};

// Also cuts text longer than the width, which keeps the columns after it in place.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// RINEX finds a header label by its position, columns 61 to 80, so the content must fill exactly
// 60.
std::string header_line(const std::string& content, const std::string& label) {
    return padded(content, 60) + padded(label, 20) + "\n";
}

struct calendar {
    int year;
    unsigned month, day;
    int hour, minute;
    long long microseconds; // of the minute
};

// Whole seconds and their fraction stay together in one count: 10:12:07.25 gives minute 12 and
// 7250000.
calendar calendar_of(gps_time t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const auto in_day = t - day;
    const auto minutes_in_day = floor<minutes>(in_day);
    return {int(ymd.year()),
            unsigned(ymd.month()),
            unsigned(ymd.day()),
            int(minutes_in_day.count() / 60),
            int(minutes_in_day.count() % 60),
            (in_day - minutes_in_day).count()};
}

// "> 2025 06 14 10 12  0.0000000  0 10"
std::string epoch_line(gps_time t, int flag, int count) {
    // Times hold microseconds but the format wants seven decimals, so the last is a written 0:
    // 7250000 prints as 7.2500000.
    const calendar c = calendar_of(t);
    char text[64];
    std::snprintf(text, sizeof text, "> %04d %02u %02u %02d %02d %2lld.%06lld0  %d%3d\n", c.year,
                  c.month, c.day, c.hour, c.minute, c.microseconds / 1000000,
                  c.microseconds % 1000000, flag, count);
    return text;
}

std::string header_time(gps_time t) {
    const calendar c = calendar_of(t);
    char text[64];
    std::snprintf(text, sizeof text, "  %04d%6u%6u%6d%6d%5lld.%06lld0     GPS", c.year, c.month,
                  c.day, c.hour, c.minute, c.microseconds / 1000000, c.microseconds % 1000000);
    return text;
}

// Counts from 1 and keeps the fraction: noon on 14 June 2025 is 165.5.
double day_of_year(gps_time t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const sys_days new_year{ymd.year() / January / 1};
    return double((t - new_year).count()) / 86400e6 + 1.0;
}

// The range the signal travelled from the satellite to the antenna, received at GPS time
// receive (seconds of the week): light time iterated, the Earth's turn during it included.
struct signal {
    double range = 0;     // geometric, metres, with the Earth's turn
    double sat_clock = 0; // seconds
    double elevation = 0;
};

signal signal_to(const ephemeris& e, double receive, const geodetic& antenna) {
    const ecef r = to_ecef(antenna);
    // A first guess near a GPS signal's travel time. Each pass shrinks its error by the
    // satellite's radial speed over the speed of light, well under 1e-5, so five passes settle it.
    double travel = 0.075;
    signal s;
    for (int i = 0; i < 5; ++i) {
        const satellite_state sat = satellite_at(e, receive - travel - e.toe);
        // The satellite's place is in the Earth-fixed axes of the moment of sending. The added
        // term accounts for their turn until reception, the first-order form RTKLIB uses; without
        // it ranges would be off by up to tens of metres, differently for each satellite.
        const ecef d = sat.position - r;
        s.range = norm(d) + earth_rotation_rate * (sat.position.x * r.y - sat.position.y * r.x) /
                                speed_of_light;
        s.sat_clock = sat.clock;
        s.elevation = elevation_of(sat.position, antenna);
        travel = s.range / speed_of_light;
    }
    return s;
}

struct carrier_start {
    long long l1 = 0, l2 = 0; // whole cycles the receiver started each phase with
};

// Fourteen columns of value and two blank ones for RINEX's loss-of-lock and strength digits, 16 in
// all.
std::string observation_field(double value) {
    char text[24];
    std::snprintf(text, sizeof text, "%14.3f  ", value);
    return text;
}

} // namespace

int gps_week(gps_time t) {
    return int(floor<weeks>(t - gps_epoch).count());
}

// From 0 up to, but not including, 604800. 10:00 on Saturday 14 June 2025 is 6 * 86400 + 36000 =
// 554400 s of week 2370.
double seconds_of_week(gps_time t) {
    const auto since = t - gps_epoch;
    return double((since - floor<weeks>(since)).count()) / 1e6;
}

// The zenith delay from a standard atmosphere's pressure, stretched to the satellite's elevation.
// At sea level it is about 0.0022768 * 1013.25 = 2.31 m overhead and twice that at 30 degrees. A
// satellite on or below the horizon gives 0, which also keeps the division by the sine away from
// zero.
double troposphere_delay(const geodetic& at, double elevation, double doy) {
    if (elevation <= 0) return 0;
    const double height = std::max(at.height, 0.0);
    const double pressure = 1013.25 * std::pow(1.0 - 2.2557e-5 * height, 5.2568);
    const double zenith = 0.0022768 * pressure /
                          (1.0 - 0.00266 * std::cos(2.0 * at.latitude) - 0.00028 * height / 1e3);
    // Niell's hydrostatic mapping: average and amplitude at 15..75 degrees of latitude.
    static constexpr double average[3][5] = {
        {1.2769934e-3, 1.2683230e-3, 1.2465397e-3, 1.2196049e-3, 1.2045996e-3},
        {2.9153695e-3, 2.9152299e-3, 2.9288445e-3, 2.9022565e-3, 2.9024912e-3},
        {62.610505e-3, 62.837393e-3, 63.721774e-3, 63.824265e-3, 64.258455e-3}};
    static constexpr double amplitude[3][5] = {
        {0.0, 1.2709626e-5, 2.6523662e-5, 3.4000452e-5, 4.1202191e-5},
        {0.0, 2.1414979e-5, 3.0160779e-5, 7.2562722e-5, 11.723375e-5},
        {0.0, 9.0128400e-5, 4.3497037e-5, 84.795348e-5, 170.37206e-5}};
    // Linear between the columns, constant below 15 and from 75 degrees on. At 48.4 degrees i is
    // 3, and the 45 degree column weighs 0.773, the 60 degree one 0.227.
    const auto at_latitude = [](const double(&row)[5], double latitude) {
        const int i = int(latitude / 15.0);
        if (i < 1) return row[0];
        if (i > 4) return row[4];
        return row[i - 1] * (1.0 - latitude / 15.0 + i) + row[i] * (latitude / 15.0 - i);
    };
    // The numerator scales the fraction to exactly 1 at the zenith, where the sine is 1.
    const auto continued = [](double el, double a, double b, double c) {
        const double s = std::sin(el);
        return (1.0 + a / (1.0 + b / (1.0 + c))) / (s + (a / (s + b / (s + c))));
    };
    double latitude = at.latitude * 180 / pi;
    // A yearly wave with its peak on day 28, half a year later in the south. It needs the
    // latitude's sign, so it comes before the absolute value.
    const double season = std::cos(2.0 * pi * ((doy - 28.0) / 365.25 + (latitude < 0 ? 0.5 : 0)));
    latitude = std::abs(latitude);
    double a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = at_latitude(average[i], latitude) - at_latitude(amplitude[i], latitude) * season;
    const double height_term =
        (1.0 / std::sin(elevation) - continued(elevation, 2.53e-5, 5.49e-3, 1.14e-3)) * at.height /
        1e3;
    return zenith * (continued(elevation, a[0], a[1], a[2]) + height_term);
}

// Needs at least one epoch, and marks in ascending order. The header's approximate position is the
// antenna at the first epoch.
std::string observation_text(const receiver& rx, const observation_plan& plan) {
    random_normal random(rx.seed);
    const geodetic first = rx.antenna(0);
    const ecef approx = to_ecef(first);
    const gps_time last = plan.first_epoch + plan.interval * (plan.epochs - 1);
    char text[128];
    std::string out;
    out += header_line("     3.04           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE");
    out += header_line("make_gnss_flight    Tessivane           20250614 120000 UTC",
                       "PGM / RUN BY / DATE");
    if (!rx.comment.empty()) out += header_line(rx.comment, "COMMENT");
    out += header_line(rx.marker, "MARKER NAME");
    out += header_line(rx.marker_type, "MARKER TYPE");
    out += header_line("survey              Tessivane", "OBSERVER / AGENCY");
    out += header_line("0001                " + padded(rx.receiver_type, 20) + "1.0",
                       "REC # / TYPE / VERS");
    out += header_line("0001                " + rx.antenna_type, "ANT # / TYPE");
    std::snprintf(text, sizeof text, "%14.4f%14.4f%14.4f", approx.x, approx.y, approx.z);
    out += header_line(text, "APPROX POSITION XYZ");
    out += header_line("        0.0000        0.0000        0.0000", "ANTENNA: DELTA H/E/N");
    out += header_line("G    6 C1C L1C S1C C2W L2W S2W", "SYS / # / OBS TYPES");
    out += header_line("G L1C  0.00000", "SYS / PHASE SHIFT");
    out += header_line("G L2W  0.00000", "SYS / PHASE SHIFT");
    std::snprintf(text, sizeof text, "%10.3f", double(plan.interval.count()) / 1e6);
    out += header_line(text, "INTERVAL");
    out += header_line(header_time(plan.first_epoch), "TIME OF FIRST OBS");
    out += header_line(header_time(last), "TIME OF LAST OBS");
    out += header_line("", "END OF HEADER");

    std::map<int, carrier_start> tracked;
    std::size_t next_mark = 0;
    const double doy = day_of_year(plan.first_epoch);
    for (int k = 0; k < plan.epochs; ++k) {
        const gps_time epoch = plan.first_epoch + plan.interval * k;
        const double elapsed = double((epoch - plan.first_epoch).count()) / 1e6;
        const double clock = rx.clock_bias + rx.clock_drift * elapsed;
        // The epoch is the receiver's reading; the signals arrived at GPS time epoch - clock.
        const double receive = seconds_of_week(epoch) - clock;
        // elapsed - clock is the true time since the first epoch, so a moving antenna is placed
        // where it was when the signals arrived.
        const geodetic antenna = rx.antenna(elapsed - clock);
        std::string lines;
        int count = 0;
        for (const ephemeris& e : *plan.satellites) {
            const signal s = signal_to(e, receive, antenna);
            // Forgetting the counts makes a satellite that rises again start with new ones, as a
            // fresh lock does.
            if (s.elevation < tracking_mask) {
                tracked.erase(e.prn);
                continue;
            }
            // Drawn once for each lock and then kept, which makes the ambiguities whole numbers
            // without slips. The braces fix the order of the two draws, left to right.
            if (!tracked.count(e.prn))
                tracked[e.prn] = {random.whole(-400000, 400000), random.whole(-400000, 400000)};
            const carrier_start start = tracked[e.prn];
            const double sin_el = std::sin(s.elevation);
            // A receiver clock ahead of GPS time lengthens the measured path and a satellite clock
            // ahead shortens it, by about 300 m a microsecond.
            const double path = s.range + speed_of_light * (clock - s.sat_clock) +
                                troposphere_delay(antenna, s.elevation, doy);
            // Noise grows toward the horizon: code 0.25 m overhead and 0.40 m at 30 degrees, phase
            // 2 mm and 3 mm.
            const double code_sigma = 0.10 + 0.15 / sin_el, phase_sigma = 0.001 + 0.001 / sin_el;
            const double snr = 36 + 14 * sin_el + random.normal(0.8);
            std::snprintf(text, sizeof text, "G%02d", e.prn);
            lines += text;
            lines += observation_field(path + random.normal(code_sigma));
            lines += observation_field((path + random.normal(phase_sigma)) / l1_wavelength +
                                       double(start.l1));
            lines += observation_field(snr);
            lines += observation_field(path + random.normal(code_sigma * 1.2));
            lines += observation_field((path + random.normal(phase_sigma)) / l2_wavelength +
                                       double(start.l2));
            lines += observation_field(snr - 6 + random.normal(0.8));
            while (!lines.empty() && lines.back() == ' ')
                lines.pop_back();
            lines += "\n";
            ++count;
        }
        // The epoch line states the number of satellites before their lines, so those are
        // collected first.
        out += epoch_line(epoch, 0, count) + lines;
        const gps_time next = epoch + plan.interval;
        // A mark is written after the epoch it follows, keeping the file in time order: at 5 Hz
        // one at 12.305 s stands between the epochs 12.2 and 12.4. Marks before the first epoch
        // are passed over, and those a full interval or more after the last are not reached.
        while (next_mark < plan.marks.size() && plan.marks[next_mark] < next) {
            if (plan.marks[next_mark] >= epoch) out += epoch_line(plan.marks[next_mark], 5, 0);
            ++next_mark;
        }
    }
    return out;
}

} // namespace gnss_flight
