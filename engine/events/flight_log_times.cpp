/*
 * Turns the date and time texts of exported flight logs into date_time values. Each reader walks
 * its text with a field_reader, and all of them hand the numbers to one shared builder. A text of
 * the wrong shape and one whose numbers make no real date fail with different messages, both
 * quoting the text. The log clock keeps a leap second as a flag, the local reader turns 12 hours
 * into 24, and the ISO reader subtracts the offset to reach UTC.
 */
#include "flight_log_times.hpp"

#include "record_time.hpp"
#include "time_fields.hpp"

#include <stdexcept>
#include <string>

namespace tessivane {

namespace {

struct clock_fields {
    long long hour = 0, minute = 0, second = 0, microseconds = 0;
};

// "h:mm:ss" with an optional fraction of up to six digits.
bool read_clock(field_reader& r, clock_fields& c) {
    // Only the shape is tested here; whether the numbers make a real time is left to make().
    // Reading stops after the clock, so the caller must deal with what follows, be it AM, Z or the
    // end.
    if (!(r.digits(1, 2, c.hour) && r.literal(':') && r.digits(2, 2, c.minute) && r.literal(':') &&
          r.digits(2, 2, c.second)))
        return false;
    c.microseconds = 0;
    if (r.pos < r.text.size() && r.text[r.pos] == '.') {
        ++r.pos;
        return r.fraction(c.microseconds);
    }
    return true;
}

date_time make(std::string_view text, long long y, long long mo, long long d,
               const clock_fields& c) {
    // The year has at most four digits and the other fields two, so the casts to int lose nothing.
    try {
        return make_date_time(int(y), int(mo), int(d), int(c.hour), int(c.minute), int(c.second),
                              c.microseconds);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("'" + std::string(text) + "' is no real date and time");
    }
}

[[noreturn]] void does_not_read(std::string_view text, const char* form) {
    throw std::runtime_error("'" + std::string(text) + "' does not read as " + form);
}

bool letter_is(char c, char upper) {
    return c == upper || c == upper - 'A' + 'a';
}

} // namespace

clock_reading read_log_clock(std::string_view text) {
    field_reader r{text};
    long long y = 0, mo = 0, d = 0;
    clock_fields c;
    if (!(r.digits(4, 4, y) && r.literal('-') && r.digits(1, 2, mo) && r.literal('-') &&
          r.digits(1, 2, d) && r.blanks() && read_clock(r, c) && r.at_end()))
        does_not_read(text, "YYYY-MM-DD hh:mm:ss");
    const bool leap = c.second == 60;
    // 23:59:60 is built as 23:59:59 with leap set, which keeps it distinct from both the second
    // before and the minute after.
    if (leap) c.second = 59;
    return {make(text, y, mo, d, c), leap};
}

date_time read_local_date_and_time(std::string_view date, std::string_view time) {
    long long y = 0, mo = 0, d = 0;
    field_reader rd{date};
    long long first = 0;
    std::size_t first_digits = 0;
    // The number of digits in the first field picks the form: four mean the year comes first, one
    // or two the month, and three fit neither.
    bool fits = rd.digits(1, 4, first, &first_digits);
    if (fits && first_digits == 4) { // YYYY-MM-DD or YYYY/MM/DD
        y = first;
        // The second separator must equal the first, so "2024-05/06" does not read. When the text
        // ends after the year, '-' only stands in and literal() then fails.
        const char separator = rd.pos < date.size() ? date[rd.pos] : '-';
        fits = (separator == '-' || separator == '/') && rd.literal(separator) &&
               rd.digits(1, 2, mo) && rd.literal(separator) && rd.digits(1, 2, d) && rd.at_end();
    } else if (fits) { // M/D/YYYY, as US phones write it
        mo = first;
        fits = first_digits <= 2 && rd.literal('/') && rd.digits(1, 2, d) && rd.literal('/') &&
               rd.digits(4, 4, y) && rd.at_end();
    }
    if (!fits) does_not_read(date, "a date (YYYY-MM-DD or M/D/YYYY)");

    field_reader rt{time};
    clock_fields c;
    if (!read_clock(rt, c)) does_not_read(time, "a time of day (h:mm:ss AM)");
    // No blank is required, so "1:02:03PM" reads as well as "1:02:03 PM".
    while (rt.pos < time.size() && time[rt.pos] == ' ')
        ++rt.pos;
    const std::string_view half = time.substr(rt.pos);
    const bool am = half.size() == 2 && letter_is(half[0], 'A') && letter_is(half[1], 'M');
    const bool pm = half.size() == 2 && letter_is(half[0], 'P') && letter_is(half[1], 'M');
    if (!am && !pm) {
        throw std::runtime_error("'" + std::string(time) +
                                 "' has no AM or PM: a 12-hour clock time is not clear without");
    }
    if (c.hour < 1 || c.hour > 12) does_not_read(time, "a 12-hour clock time");
    // The remainder makes 12 count as 0 before the half day is added: 12 AM gives 0, 12 PM gives
    // 12 and 1 PM gives 13.
    c.hour = c.hour % 12 + (pm ? 12 : 0);
    return make(std::string(date) + " " + std::string(time), y, mo, d, c);
}

date_time read_iso_utc_time(std::string_view text) {
    field_reader r{text};
    long long y = 0, mo = 0, d = 0;
    clock_fields c;
    if (!(r.digits(4, 4, y) && r.literal('-') && r.digits(2, 2, mo) && r.literal('-') &&
          r.digits(2, 2, d) && (r.literal('T') || r.literal(' ')) && read_clock(r, c)))
        does_not_read(text, "YYYY-MM-DDThh:mm:ssZ");
    long long offset_minutes = 0;
    if (!r.literal('Z')) {
        int sign = r.literal('+') ? 1 : r.literal('-') ? -1 : 0;
        long long hh = 0, mm = 0;
        if (sign == 0 || !(r.digits(2, 2, hh) && r.literal(':') && r.digits(2, 2, mm)))
            does_not_read(text, "a UTC time (ending in Z or +hh:mm)");
        // The offset is how far the text is ahead of UTC, so it is subtracted at the end:
        // 10:00:00+02:00 gives 120 minutes and 08:00:00 UTC.
        offset_minutes = sign * (hh * 60 + mm);
        // Minutes are tested apart from the sum, since +01:60 would otherwise come to 120 and pass
        // for +02:00.
        if (mm >= 60 || !is_offset_in_use(std::chrono::minutes(offset_minutes)))
            throw std::runtime_error("'" + std::string(text) + "' ends in an offset from UTC " +
                                     "that no time zone uses: " + std::string(offsets_in_use));
    }
    if (!r.at_end()) does_not_read(text, "YYYY-MM-DDThh:mm:ssZ");
    return make(text, y, mo, d, c) - std::chrono::minutes(offset_minutes);
}

} // namespace tessivane
