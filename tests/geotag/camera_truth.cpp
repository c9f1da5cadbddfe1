/*
 * Builds a synthetic flight whose camera offsets are known, then writes it as the inputs a
 * geotagging run reads. The path goes north, turns through a half circle and comes back south;
 * each exposure's attitude turns one fixed lever arm into a north/east/down offset. Values are
 * rounded to file precision before the offset is computed, so a reader of the files can arrive at
 * the same numbers. The flight must be made first, and the photos must already exist when it is
 * written out.
 */
#include "camera_truth.hpp"

#include "cli/geotag_flight.hpp"
#include "photo_bytes.hpp"
#include "test_support.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace tessivane::testing {

namespace {

constexpr double pi = std::numbers::pi;

double rounded(double value, double unit) {
    return std::round(value / unit) * unit;
}

// The body lever arm in north, east, down: Rz(yaw) Ry(pitch) Rx(roll), written out here on its own.
void turn(double yaw, double pitch, double roll, const truth_flight& t, double out[3]) {
    // Angles come in degrees and the matrix applies roll first, then pitch, then yaw. At yaw 0,
    // pitch 0, roll 2 the default arm (0.08, -0.03, 0.17) gives about (0.080, -0.036, 0.169) m.
    const double y = yaw * pi / 180, p = pitch * pi / 180, r = roll * pi / 180;
    const double body[3] = {t.forward, t.right, t.down};
    const double m[3][3] = {{std::cos(y) * std::cos(p),
                             std::cos(y) * std::sin(p) * std::sin(r) - std::sin(y) * std::cos(r),
                             std::cos(y) * std::sin(p) * std::cos(r) + std::sin(y) * std::sin(r)},
                            {std::sin(y) * std::cos(p),
                             std::sin(y) * std::sin(p) * std::sin(r) + std::cos(y) * std::cos(r),
                             std::sin(y) * std::sin(p) * std::cos(r) - std::cos(y) * std::sin(r)},
                            {-std::sin(p), std::cos(p) * std::sin(r), std::cos(p) * std::cos(r)}};
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * body[0] + m[i][1] * body[1] + m[i][2] * body[2];
}

} // namespace

truth_flight make_truth(int count) {
    truth_flight truth;
    const double leg = 120, radius = 25, spacing = 10;
    for (int k = 0; k < count; ++k) {
        const double s = k * spacing;
        double north, east, heading, bank;
        // With 10 m spacing, k = 0 to 11 fly the first leg, 12 to 19 the turn (its arc is about
        // 78.5 m) and 20 onwards the way back, 50 m further east.
        if (s < leg) {
            north = s, east = 0, heading = 0, bank = 0;
        } else if (s < leg + pi * radius) {
            const double turned = (s - leg) / radius;
            north = leg + radius * std::sin(turned), east = radius * (1 - std::cos(turned));
            heading = turned * 180 / pi, bank = 18;
        } else {
            north = leg - (s - leg - pi * radius), east = 2 * radius, heading = 180, bank = 0;
        }
        truth_exposure e;
        // Written as the files write them: 9 decimals of degrees, 4 of metres, 2 of an angle.
        e.latitude = rounded(47.377 + north / 111200.0, 1e-9);
        e.longitude = rounded(8.5417 + east / 75300.0, 1e-9);
        e.height = rounded(538.2 + 0.37 * k, 1e-4);
        e.yaw = rounded(heading, 0.01);
        e.pitch = rounded(4 * std::sin(k * 0.7), 0.01);
        e.roll = rounded(bank + 2 * std::cos(k * 1.3), 0.01);
        double ned[3];
        // Uses the rounded angles, not the exact ones: the XMP carries only those, and the offset
        // has to agree with it. Rounding to whole millimetres then leaves up to 0.5 mm per axis.
        turn(e.yaw, e.pitch, e.roll, truth, ned);
        e.north_mm = int(std::lround(ned[0] * 1000));
        e.east_mm = int(std::lround(ned[1] * 1000));
        e.down_mm = int(std::lround(ned[2] * 1000));
        truth.exposures.push_back(e);
    }
    return truth;
}

// Needs at least as many mark times as exposures, since both are read by the same index.
void write_truth(const truth_flight& truth, const std::vector<date_time>& mark_times,
                 const std::string& positions, const std::string& mrk,
                 const std::string& photos_folder) {
    std::string pos = pos_header(), marks;
    for (std::size_t i = 0; i < truth.exposures.size(); ++i) {
        const truth_exposure& e = truth.exposures[i];
        char row[240];
        std::snprintf(row, sizeof row,
                      "%s   %.9f    %.9f   %.4f   1  12   0.0071   0.0072   0.0113   0.0000"
                      "   0.0000   0.0000   0.00    9.9\n",
                      pos_time_text(mark_times[i]).c_str(), e.latitude, e.longitude, e.height);
        pos += row;
        marks += mrk_line(int(i + 1), mark_times[i], e.north_mm, e.east_mm, e.down_mm);
        char name[32];
        std::snprintf(name, sizeof name, "DJI_%04zu.JPG", i + 1);
        const std::string photo = (std::filesystem::path(photos_folder) / name).string();
        // The photo is read and rewritten in place.
        write_bytes(photo,
                    jpeg_with_xmp(read_bytes(photo), dji_attitude_xmp(e.yaw, e.pitch, e.roll)));
    }
    write_bytes(positions, pos);
    write_bytes(mrk, marks);
}

} // namespace tessivane::testing
