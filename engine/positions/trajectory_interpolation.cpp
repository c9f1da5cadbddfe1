/*
 * Turns the rows around a moment into a position at that moment, or into the reason there is none.
 * interpolate_at chooses the method: the row itself on an epoch, a cubic through four evenly
 * spaced rows, or a straight line between the nearest two. Both interpolations work in ECEF, and
 * combined_row then derives latitude, longitude and height from the resulting point. Rows must
 * come in strictly increasing time, because the time differences between them are used as
 * divisors.
 */
#include "trajectory_interpolation.hpp"

#include <algorithm>
#include <cstdio>

namespace tessivane::positions {

namespace {

using namespace std::chrono;

// How far apart two epochs at the regular interval may lie: RTKLIB writes a solution's time
// with the receiver clock's offset, some hundreds of microseconds.
constexpr microseconds spacing_tolerance{2000};

// Subtracts as integer microseconds before converting, so no precision is lost to the large count
// since the clock's epoch.
double seconds_between(date_time a, date_time b) {
    return double((a - b).count()) * 1e-6;
}

// Compares doubled distance with tripled interval to stay in whole microseconds. At an interval of
// 200 ms the limit is 300 ms, inclusive: 600 <= 600 passes.
bool within_one_and_a_half(date_time a, date_time b, microseconds interval) {
    return abs(a - b) * 2 <= interval * 3;
}

// The row at t from the rows used: the place given, the rest the worst of them.
position_row combined_row(date_time t, const ecef_point& place,
                          std::initializer_list<const position_row*> used) {
    position_row row;
    row.time = t;
    row.ecef = place;
    const geodetic_point g = geodetic_of(place);
    row.latitude = g.latitude;
    row.longitude = g.longitude;
    row.height = g.height;
    // Quality and satellites start from a real row, not the defaults: Q 0 has the worst rank and 0
    // satellites is the minimum, so either default would win over every normal row. The deviations
    // can start at 0.0 because they take the largest.
    row.quality = (*used.begin())->quality;
    row.satellites = (*used.begin())->satellites;
    for (const position_row* r : used) {
        row.quality = worse_quality(row.quality, r->quality);
        row.satellites = std::min(row.satellites, r->satellites);
        row.sdn = std::max(row.sdn, r->sdn);
        row.sde = std::max(row.sde, r->sde);
        row.sdu = std::max(row.sdu, r->sdu);
    }
    return row;
}

// Returns a + k * b; cubic_at uses it to accumulate weighted sums, linear_at to step along a line.
ecef_point plus(const ecef_point& a, const ecef_point& b, double k) {
    return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}

// Lagrange's cubic through four rows, and its derivative, at t. The points are taken relative
// to the second row, keeping the sums to metres.
interpolated_position cubic_at(date_time t, const position_row* const (&rows)[4]) {
    const ecef_point origin = ecef_of(*rows[1]);
    double tau[4];
    ecef_point p[4];
    for (int i = 0; i < 4; ++i) {
        // Times are taken relative to t, so the polynomial is evaluated at zero; that is why
        // -tau[j] stands in the numerators below.
        tau[i] = seconds_between(rows[i]->time, t);
        p[i] = ecef_of(*rows[i]) - origin;
    }
    ecef_point place{}, velocity{};
    for (int i = 0; i < 4; ++i) {
        // For t midway between evenly spaced rows the four weights come out as -1/16, 9/16, 9/16
        // and -1/16. They sum to 1, which is what allows the origin to be subtracted first and
        // added back afterwards.
        double weight = 1.0, slope = 0.0;
        for (int j = 0; j < 4; ++j)
            if (j != i) weight *= -tau[j] / (tau[i] - tau[j]);
        // Product rule: each pass differentiates the factor belonging to row k, leaving 1 /
        // (tau[i] - tau[k]), and multiplies it by the remaining two factors evaluated at t.
        for (int k = 0; k < 4; ++k) {
            if (k == i) continue;
            double term = 1.0 / (tau[i] - tau[k]);
            for (int j = 0; j < 4; ++j)
                if (j != i && j != k) term *= -tau[j] / (tau[i] - tau[j]);
            slope += term;
        }
        place = plus(place, p[i], weight);
        velocity = plus(velocity, p[i], slope);
    }
    return {combined_row(t, plus(origin, place, 1.0), {rows[0], rows[1], rows[2], rows[3]}),
            velocity, interpolation_kind::cubic};
}

// Moves from a towards b by the elapsed share of the span: rows at 10.0 s and 10.2 s with t at
// 10.05 s give 0.25. The velocity is constant over the span, so interpolate_at also borrows it for
// moments on an epoch.
interpolated_position linear_at(date_time t, const position_row& a, const position_row& b) {
    const ecef_point pa = ecef_of(a), d = ecef_of(b) - pa;
    const double span = seconds_between(b.time, a.time);
    return {combined_row(t, plus(pa, d, seconds_between(t, a.time) / span), {&a, &b}),
            ecef_point{d.x / span, d.y / span, d.z / span}, interpolation_kind::linear};
}

} // namespace

int quality_rank(int quality) {
    switch (quality) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 6:
        return 2;
    case 3:
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return 5;
    }
}

// The rank decides, not the number: of 5 and 6 the result is 5. Equal ranks fall back to the
// larger number, so the order of the arguments does not matter.
int worse_quality(int a, int b) {
    const int ra = quality_rank(a), rb = quality_rank(b);
    if (ra != rb) return ra > rb ? a : b;
    return std::max(a, b);
}

std::string trajectory_gap_text(trajectory_gap gap, microseconds interval) {
    char limit[48];
    std::snprintf(limit, sizeof limit, "1.5 intervals (%.3g s)", double(interval.count()) * 1.5e-6);
    switch (gap) {
    case trajectory_gap::none:
        return {};
    case trajectory_gap::no_epochs:
        return "the trajectory holds no epochs";
    case trajectory_gap::before_first_epoch:
        return "before the first epoch";
    case trajectory_gap::after_last_epoch:
        return "after the last epoch";
    case trajectory_gap::no_epoch_just_before:
        return std::string("no epoch within ") + limit + " before it";
    case trajectory_gap::no_epoch_just_after:
        return std::string("no epoch within ") + limit + " after it";
    }
    // Reached only by a value outside the enumeration; the switch handles each named gap.
    return {};
}

exposure_fix interpolate_at(date_time t, const epoch_neighbours& around, microseconds interval) {
    if (around.before_count == 0 && around.after_count == 0) return {{}, trajectory_gap::no_epochs};
    // Must come before the next line, where before_count - 1 would wrap around for a count of
    // zero.
    if (around.before_count == 0) return {{}, trajectory_gap::before_first_epoch};
    const position_row& before = around.before[around.before_count - 1];
    const bool after_near =
        around.after_count > 0 && within_one_and_a_half(around.after[0].time, t, interval);
    // Tested ahead of the gap checks below, so a moment exactly on the last epoch, or on one with
    // distant neighbours, still gets its position. Only the velocity needs a near neighbour: the
    // following row is preferred, then the preceding one, otherwise it stays empty.
    if (before.time == t) {
        interpolated_position at{before, std::nullopt, interpolation_kind::at_epoch};
        // Rows read as latitude, longitude and height have no ECEF point yet; results carry one in
        // any case.
        at.row.ecef = ecef_of(before);
        if (after_near)
            at.velocity = linear_at(t, before, around.after[0]).velocity;
        else if (around.before_count == 2 &&
                 within_one_and_a_half(around.before[0].time, t, interval))
            at.velocity = linear_at(t, around.before[0], before).velocity;
        return {at, trajectory_gap::none};
    }
    if (around.after_count == 0) return {{}, trajectory_gap::after_last_epoch};
    // When both sides are too far away, the gap before is the one reported.
    if (!within_one_and_a_half(before.time, t, interval))
        return {{}, trajectory_gap::no_epoch_just_before};
    if (!after_near) return {{}, trajectory_gap::no_epoch_just_after};
    if (around.before_count == 2 && around.after_count == 2) {
        const position_row* const rows[4] = {&around.before[0], &before, &around.after[0],
                                             &around.after[1]};
        // All three spacings must match the interval within the tolerance. At 200 ms, a spacing of
        // 201.9 ms still gives a cubic, while 203 ms falls back to the line.
        bool regular = true;
        for (int i = 0; i < 3; ++i)
            regular =
                regular && abs(rows[i + 1]->time - rows[i]->time - interval) <= spacing_tolerance;
        if (regular) return {cubic_at(t, rows), trajectory_gap::none};
    }
    return {linear_at(t, before, around.after[0]), trajectory_gap::none};
}

std::optional<ned_vector> velocity_ned(const interpolated_position& position) {
    if (!position.velocity) return std::nullopt;
    return ned_of(*position.velocity,
                  {position.row.latitude, position.row.longitude, position.row.height});
}

} // namespace tessivane::positions
