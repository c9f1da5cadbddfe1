#pragma once

#include "epoch_time.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

// The time scale of a flight record's times: GPS time, UTC, or a local time at an offset from UTC.
struct record_time {
    enum class scale { gps, utc };
    scale kind = scale::gps;
    std::chrono::minutes utc_offset{0}; // local time minus UTC; only with scale::utc

    bool operator==(const record_time&) const = default;
};

// Whether time zones use an offset from UTC: from -12:00 to +14:00, in quarter hours.
bool is_offset_in_use(std::chrono::minutes offset);

// What is_offset_in_use accepts, for messages.
inline constexpr std::string_view offsets_in_use =
    "offsets in use run from -12:00 to +14:00 in quarter hours";

// Reads "gps", "utc", "utc+HH:MM" or "utc-HH:MM" (any case; "UTC+2" and "utc+0200" too); an empty
// text is nullopt, as the file says. Throws std::runtime_error for anything else, and for an
// offset that no time zone uses.
std::optional<record_time> parse_record_time(std::string_view text);

// "GPS", "UTC" or "UTC+HH:MM".
std::string record_time_text(const record_time& time);

// A time read in the given scale as GPS time. Throws std::runtime_error for a time before GPS time
// began.
date_time to_gps_time(date_time read, const record_time& time);

// A GPS time as the given scale writes it; a moment within a leap second comes out as the same
// moment of the second after it.
date_time from_gps_time(date_time gps, const record_time& time);

} // namespace tessivane
