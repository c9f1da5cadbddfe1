/*
 * Reads the name of a time scale and moves times between that scale and GPS time. The record_time
 * from parse_record_time steers both conversions: GPS times pass unchanged, while others go
 * through UTC, because the leap seconds are looked up by UTC moment. from_gps_time takes the steps
 * of to_gps_time in reverse.
 */
#include "record_time.hpp"

#include "leap_seconds.hpp"
#include "time_fields.hpp"

#include <cstdio>
#include <stdexcept>

namespace tessivane {

namespace {

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// "+HH:MM", "+HHMM" or "+H"; nullopt when the text is no offset at all.
std::optional<std::chrono::minutes> read_utc_offset(std::string_view text) {
    field_reader r{text};
    int sign = 0;
    if (r.literal('+'))
        sign = 1;
    else if (r.literal('-'))
        sign = -1;
    else
        return std::nullopt;
    long long hours = 0, minutes = 0;
    std::size_t count = 0;
    if (!r.digits(1, 4, hours, &count)) return std::nullopt;
    // The count of digits tells the forms apart: "+2" and "+02" are hours, while "+0530" reads as
    // 530 and splits into 5 hours and 30 minutes. Three digits are refused as ambiguous.
    if (count > 2) {
        if (count != 4) return std::nullopt;
        minutes = hours % 100;
        hours /= 100;
    } else if (r.literal(':') && !r.digits(2, 2, minutes)) {
        return std::nullopt;
    }
    if (!r.at_end() || minutes >= 60) return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" gives -210.
    return std::chrono::minutes(sign * (hours * 60 + minutes));
}

} // namespace

bool is_offset_in_use(std::chrono::minutes offset) {
    return offset >= std::chrono::hours(-12) && offset <= std::chrono::hours(14) &&
           offset.count() % 15 == 0;
}

std::optional<record_time> parse_record_time(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string lower = lower_case(text);
    if (lower == "gps") return record_time{record_time::scale::gps, {}};
    if (lower == "utc") return record_time{record_time::scale::utc, {}};
    if (lower.starts_with("utc"))
        if (const auto offset = read_utc_offset(std::string_view(lower).substr(3))) {
            // A well-formed offset outside the range in use gets its own message; text that is no
            // offset falls through to the general one below.
            if (!is_offset_in_use(*offset))
                throw std::runtime_error("record time '" + std::string(text) +
                                         "' has an offset from UTC that no time zone uses: " +
                                         std::string(offsets_in_use));
            return record_time{record_time::scale::utc, *offset};
        }
    throw std::runtime_error("record time must be gps, utc, utc+HH:MM or utc-HH:MM, not '" +
                             std::string(text) + "'");
}

std::string record_time_text(const record_time& time) {
    if (time.kind == record_time::scale::gps) return "GPS";
    if (time.utc_offset.count() == 0) return "UTC";
    const long long minutes = time.utc_offset.count();
    // The sign is taken off before dividing, since -30 / 60 is 0 and would lose it; -30 is written
    // "UTC-00:30".
    const long long magnitude = minutes < 0 ? -minutes : minutes;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "UTC%c%02lld:%02lld", minutes < 0 ? '-' : '+',
                  magnitude / 60, magnitude % 60);
    return buffer;
}

date_time to_gps_time(date_time read, const record_time& time) {
    if (time.kind == record_time::scale::gps) return read;
    // The offset comes off first, as leap seconds start at midnight UTC: 2017-01-01 01:00 at
    // UTC+02:00 is 23:00 UTC the day before, so 17 seconds are added, not 18.
    const date_time utc = read - time.utc_offset;
    return utc + gps_minus_utc(utc);
}

date_time from_gps_time(date_time gps, const record_time& time) {
    if (time.kind == record_time::scale::gps) return gps;
    // The leap seconds at the GPS moment are those at the UTC moment, or one more just after a
    // step.
    date_time utc = gps - gps_minus_utc(gps);
    // GPS 2017-01-01 00:00:10 first gives 23:59:52 with 18 seconds; looking up that moment finds
    // 17, which corrects it to 23:59:53.
    utc = gps - gps_minus_utc(utc);
    return utc + time.utc_offset;
}

} // namespace tessivane
