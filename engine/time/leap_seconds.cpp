/*
 * Counts the table days that a UTC moment has reached; each puts GPS time one more second ahead.
 */
#include "leap_seconds.hpp"

#include <array>
#include <stdexcept>

namespace tessivane {

namespace {

using namespace std::chrono;

// The days from which each further leap second counts (IERS bulletin C; none announced after
// 2017-01-01).
constexpr std::array<year_month_day, 18> leap_second_days = {
    year{1981} / July / 1,    year{1982} / July / 1,    year{1983} / July / 1,
    year{1985} / July / 1,    year{1988} / January / 1, year{1990} / January / 1,
    year{1991} / January / 1, year{1992} / July / 1,    year{1993} / July / 1,
    year{1994} / July / 1,    year{1996} / January / 1, year{1997} / July / 1,
    year{1999} / January / 1, year{2006} / January / 1, year{2009} / January / 1,
    year{2012} / July / 1,    year{2015} / July / 1,    year{2017} / January / 1,
};

constexpr year_month_day gps_time_began = year{1980} / January / 6;

} // namespace

seconds gps_minus_utc(date_time utc) {
    if (utc < sys_days(gps_time_began))
        throw std::runtime_error("no GPS time before 1980-01-06: " + iso_time_text(utc));
    seconds leap{0};
    // A day counts from its first moment: 2016-12-31 23:59:59 gives 17 seconds and 2017-01-01
    // 00:00:00 gives 18. A further leap second needs a new entry and a larger array size.
    for (const year_month_day& day : leap_second_days)
        if (utc >= sys_days(day)) ++leap;
    return leap;
}

} // namespace tessivane
