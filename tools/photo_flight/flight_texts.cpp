/*
 * Turns a flight into the text of two files: RINEX observations and a table of mark positions in
 * RTKLIB's layout. The observation text walks the epochs second by second and slips in the marks
 * that came before each; the position text walks the marks alone. Both keep values as whole
 * numbers of small units until a shared fixed-point writer adds the decimal point, so
 * floating-point rounding cannot change the output. The noise generator is seeded afresh on each
 * call, so the same flight gives the same text while the draws keep their order.
 */
#include "flight_texts.hpp"

#include "random_numbers.hpp"

#include <array>
#include <cstdio>

namespace photo_flight {

namespace {

using namespace std::chrono;

struct calendar {
    int year;
    unsigned month, day;
    long long hour, minute, second, microsecond;
};

calendar calendar_of(date_time t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return {int(ymd.year()),         unsigned(ymd.month()), unsigned(ymd.day()),
            hms.hours().count(),     hms.minutes().count(), hms.seconds().count(),
            hms.subseconds().count()};
}

// Cuts text longer than width as well as filling up shorter text, so a header line keeps its 80
// columns with the label in column 61.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string header_line(const std::string& content, const std::string& label) {
    return padded(content, 60) + padded(label, 20) + "\n";
}

// "  2024     9    12    10    28    0.0000000     GPS" of TIME OF FIRST/LAST OBS.
std::string header_time(date_time t) {
    const calendar c = calendar_of(t);
    char text[64];
    std::snprintf(text, sizeof text, "%6d%6u%6u%6lld%6lld%5lld.%07lld     GPS", c.year, c.month,
                  c.day, c.hour, c.minute, c.second, c.microsecond * 10);
    return text;
}

// Flag 0 starts an epoch, and count must then equal the satellite lines that follow; a time mark
// passes flag 5 and count 0, with no lines after it.
std::string epoch_line(date_time t, int flag, int count) {
    const calendar c = calendar_of(t);
    char text[48];
    std::snprintf(text, sizeof text, "> %04d %02u %02u %02lld %02lld%3lld.%07lld  %d%3d\n", c.year,
                  c.month, c.day, c.hour, c.minute, c.second, c.microsecond * 10, flag, count);
    return text;
}

// A GPS satellite's range and its rate (mm, mm/s) at the first epoch, its phase ambiguity
// (cycles) and signal strength (0.001 dB-Hz).
struct satellite {
    const char* name;
    long long range;
    long long rate;
    long long ambiguity;
    long long strength;
    bool lost_in_turns;
};

constexpr std::array<satellite, 4> satellites{{
    {"G02", 21274518336, -412870, 4123, 46200, false},
    {"G11", 22861047912, 287330, -2217, 43100, false},
    {"G20", 20493776105, -95410, 918, 48300, false},
    {"G25", 24305512870, 611240, -6311, 38900, true},
}};

// L1 in cycles per metre is 1575.42 MHz over the speed of light, near enough for example data.
long long cycles_1000(long long millimetres) {
    // The result is in 0.001 cycles: 1000 mm give 1000 * 1575420 / 299792 = 5255, or 5.255 cycles.
    // For the ranges here the product stays near 4e16, which fits a long long.
    return millimetres * 1575420 / 299792;
}

std::string satellite_line(const satellite& s, long long second, random_numbers& random) {
    const long long range = s.range + s.rate * second;
    // In the header's order C1C, L1C, D1C, S1C. The Doppler has the opposite sign of the range
    // rate: G02 closes in at 412.870 m/s and gets about +2169.65 Hz. A braced list is evaluated
    // from left to right, which fixes the order of the draws.
    const long long values[4] = {
        range + random.between(-300, 300),
        cycles_1000(range) + 1000 * s.ambiguity + random.between(-5, 5),
        -cycles_1000(s.rate) + random.between(-300, 300),
        s.strength + random.between(-1500, 1500),
    };
    std::string line = s.name;
    for (int i = 0; i < 4; ++i)
        line += fixed(values[i], 3, 14) + (i < 3 ? "  " : "");
    return line + "\n";
}

// "2024/09/12 10:28:14.123": the time rounded to the decimals, as RTKLIB writes it.
std::string pos_time(date_time t, int decimals) {
    long long unit = 1000000;
    for (int i = 0; i < decimals; ++i)
        unit /= 10;
    const microseconds step{unit};
    // Rounding comes before the split into fields so that it carries: .9996 s at 3 decimals
    // becomes 1000 steps of 1 ms, which is the next second with .000.
    const calendar c =
        calendar_of(floor<seconds>(t) + (t - floor<seconds>(t) + step / 2) / step * step);
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u %02lld:%02lld:%02lld", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    // The fraction is below one second, so its text starts with 0, and cutting that digit leaves
    // ".123". This needs 1 to 6 decimals.
    return text + fixed(c.microsecond / unit, decimals, 0).substr(1);
}

// "(week2331 383280.0s)" of the header's obs start and end.
std::string gps_week_text(date_time t) {
    // The week number is not wrapped at 1024. 2024-09-12 10:28:00 is 4 days, 10 h and 28 min into
    // week 2331: 345600 + 37680 = 383280 s. A fraction of a second is dropped.
    const auto since = t - sys_days{year{1980} / January / 6};
    const long long week = floor<weeks>(since).count();
    const long long second = floor<seconds>(since - weeks{week}).count();
    char text[40];
    std::snprintf(text, sizeof text, "(week%04lld %lld.0s)", week, second);
    return text;
}

// Rounds halves away from zero. Division cuts toward zero, so the half added must have the
// product's sign; the denominator must be positive.
long long rounded_ratio(long long value, long long numerator, long long denominator) {
    const long long product = value * numerator;
    return (product >= 0 ? product + denominator / 2 : product - denominator / 2) / denominator;
}

// Home, the take-off point, in nanodegrees, and degrees per 0.1 mm there (10^-16 degrees).
constexpr long long home_latitude = 47371200000;
constexpr long long home_longitude = 8539800000;
// A distance in 0.1 mm times this, divided by 10^7, is in nanodegrees: 60 m north is 600000 *
// 8994579 / 10^7 = 539675 after rounding, or 0.000539675 degrees.
constexpr long long latitude_per_step = 8994579;
constexpr long long longitude_per_step = 13240185;

} // namespace

std::string fixed(long long value, int decimals, int width) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // The size is worked out unsigned so that the lowest long long has one too. The sign is
    // written apart, since -5 / 10 is 0 and -0.5 would lose its minus.
    const unsigned long long size = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                              : static_cast<unsigned long long>(value);
    char number[48], text[64];
    std::snprintf(number, sizeof number, "%s%llu.%0*llu", value < 0 ? "-" : "",
                  size / static_cast<unsigned long long>(unit), decimals,
                  size % static_cast<unsigned long long>(unit));
    std::snprintf(text, sizeof text, "%*s", width, number);
    return text;
}

std::string observation_text(const flight& f) {
    std::string out;
    out += header_line("     3.04           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE");
    out += header_line("convbin 2.4.3 b34   Tessivane example   20240912 103500 UTC",
                       "PGM / RUN BY / DATE");
    out += header_line("log: drone flight 0912, 5 strips, camera on the event input", "COMMENT");
    out += header_line("cut to four GPS satellites to keep the example small", "COMMENT");
    out += header_line("ROVER", "MARKER NAME");
    out += header_line("KINEMATIC", "MARKER TYPE");
    out += header_line("survey             Tessivane", "OBSERVER / AGENCY");
    out += header_line("0005               U-BLOX ZED-F9P      HPG 1.32", "REC # / TYPE / VERS");
    out += header_line("0006               HELIX               NONE", "ANT # / TYPE");
    out += header_line("  4279739.7275   642650.9878  4670144.0664", "APPROX POSITION XYZ");
    out += header_line("        0.0000        0.0000        0.0000", "ANTENNA: DELTA H/E/N");
    out += header_line("G    4 C1C L1C D1C S1C", "SYS / # / OBS TYPES");
    out += header_line(header_time(f.first_epoch), "TIME OF FIRST OBS");
    out += header_line(header_time(f.last_epoch), "TIME OF LAST OBS");
    out += header_line("", "END OF HEADER");

    random_numbers random{0x0bce0912};
    std::size_t next_mark = 0;
    for (date_time t = f.first_epoch; t <= f.last_epoch; t += seconds{1}) {
        // Each mark is written once, since next_mark runs on across epochs. make_flight keeps
        // marks off whole seconds, so none ties with an epoch. A mark after the last epoch would
        // not be written.
        for (; next_mark < f.marks.size() && f.marks[next_mark].time < t; ++next_mark)
            out += epoch_line(f.marks[next_mark].time, 5, 0);
        // The count and the output loop must use the same test for a lost satellite, or the epoch
        // line gives a wrong number of lines. A lost satellite draws no noise, so moving a turn
        // changes the noise of later lines.
        const bool turning = in_turn(f, t);
        int count = 0;
        for (const satellite& s : satellites)
            count += !(turning && s.lost_in_turns);
        out += epoch_line(t, 0, count);
        const long long second = (t - f.first_epoch) / seconds{1};
        for (const satellite& s : satellites)
            if (!(turning && s.lost_in_turns)) out += satellite_line(s, second, random);
    }
    return out;
}

std::string events_pos_text(const flight& f) {
    std::string out;
    const auto lf = [&](const std::string& line) { out += line + "\n"; };
    const auto crlf = [&](const std::string& line) { out += line + "\r\n"; };
    lf("% program   : RTKLIB ver.2.4.3");
    lf("% inp file  : photo_flight.obs");
    lf("% inp file  : base_0912.obs");
    lf("% inp file  : base_0912.nav");
    lf("% obs start : " + pos_time(f.first_epoch, 1) + " GPST " + gps_week_text(f.first_epoch));
    lf("% obs end   : " + pos_time(f.last_epoch, 1) + " GPST " + gps_week_text(f.last_epoch));
    for (const char* option :
         {"pos mode  : Kinematic", "freqs     : L1+2", "solution  : Forward",
          "elev mask : 15.0 deg", "dynamics  : off", "tidecorr  : off", "ionos opt : Broadcast",
          "tropo opt : Saastamoinen", "ephemeris : Broadcast", "navi sys  : GPS Galileo",
          "amb res   : Continuous", "val thres : 3.0",
          "antenna1  :                       ( 0.0000  0.0000  0.0000)",
          "antenna2  :                       ( 0.0000  0.0000  0.0000)"})
        crlf(std::string("% ") + option);
    lf("% ref pos   :" + fixed(47370512345, 9, 13) + " " + fixed(8541876543, 9, 14) + " " +
       fixed(4552310, 4, 10));
    lf("%");
    crlf("% (lat/lon/height=WGS84/ellipsoidal,Q=1:fix,2:float,3:sbas,4:dgps,5:single,6:ppp,ns=# "
         "of satellites)");
    crlf("%  GPST                  latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   "
         "sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio");
    for (const mark& m : f.marks) {
        // Unsolved marks leave no row and no gap: with mark 35 skipped, row 35 holds mark 36, so a
        // row is matched to its mark by time and not by its position in the list.
        if (!m.fix.solved) continue;
        const solution& s = m.fix;
        std::string row = pos_time(m.time, 3);
        const auto column = [&row](const std::string& text) {
            row += ' ';
            row += text;
        };
        column(fixed(home_latitude + rounded_ratio(m.where.north, latitude_per_step, 10000000), 9,
                     14));
        column(fixed(home_longitude + rounded_ratio(m.where.east, longitude_per_step, 10000000), 9,
                     14));
        column(fixed(m.where.height, 4, 10));
        char counts[16];
        std::snprintf(counts, sizeof counts, "%3d %3d", s.quality, s.satellites);
        column(counts);
        for (long long sd : {s.sdn, s.sde, s.sdu, s.sdne, s.sdeu, s.sdun})
            column(fixed(sd, 4, 8));
        column(fixed(s.age, 2, 6));
        column(fixed(s.ratio, 1, 6));
        crlf(row);
    }
    return out;
}

} // namespace photo_flight
