#pragma once

#include "epoch_time.hpp"

#include <string_view>

namespace tessivane {

// The time texts of exported flight logs. Each reader throws std::runtime_error saying why a text
// does not read.

// A reading of a clock that may show a leap second.
struct clock_reading {
    date_time time;    // the time shown; second 59 for a leap second
    bool leap = false; // the reading is the leap second after time's second, shown as second 60

    bool operator==(const clock_reading&) const = default;
    // The time shown, a leap second taken as the first moment of the next minute.
    date_time folded() const { return leap ? time + std::chrono::seconds(1) : time; }
};

// "YYYY-MM-DD hh:mm:ss", a fraction allowed: the date-time column of a log service's export.
// Second 60 is a leap second.
clock_reading read_log_clock(std::string_view text);

// A date ("YYYY-MM-DD", "YYYY/MM/DD" or "M/D/YYYY") and a 12-hour clock time ("h:mm:ss[.f] AM"):
// a phone's local date and time.
date_time read_local_date_and_time(std::string_view date, std::string_view time);

// ISO 8601 "YYYY-MM-DDThh:mm:ss[.f]" with "Z" or "+hh:mm", as UTC.
date_time read_iso_utc_time(std::string_view text);

} // namespace tessivane
