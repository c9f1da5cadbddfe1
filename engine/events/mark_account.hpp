#pragma once

#include "epoch_time.hpp"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tessivane {

// Where an event went in the output.
struct placement {
    static constexpr std::uint64_t left_out = ~std::uint64_t{0};
    std::uint64_t epoch_offset =
        left_out;                  // where the epoch it went in front of starts in the input
    std::uint64_t output_line = 0; // its 1-based output line; 0 where lines were not counted

    bool placed() const { return epoch_offset != left_out; }
};

// One time mark of the observation file, kept small: a run holds one for every mark.
struct time_mark {
    std::uint64_t offset = 0; // where its line starts in the input
    std::uint64_t line : 63;  // its 1-based input line; 0 where lines were not counted
    std::uint64_t valid : 1;  // flag 5 with a record count of 0
    placement place;          // for a valid mark that was placed
};
static_assert(sizeof(time_mark) == 32, "a time mark costs 32 bytes");

// An event read from a flight record.
struct record_event {
    date_time time;       // in GPS time (as read until the record's time scale is applied)
    std::size_t line = 0; // its 1-based line in the record
    std::string photo;    // the photo number, where the record gives one
    placement place;
    date_time read_time;      // as the record writes it
    std::size_t log_line = 0; // for a converted text log, its line there
};

// What happened to every time mark of a run, and to every flight-record event in that mode.
struct mark_account {
    std::string observation_path;
    std::string record_path; // empty unless the events came from a flight record
    std::string
        record_given;        // the flight record as the user gave it (a text log before converting)
    std::string record_time; // the record's time scale when it is not GPS time ("UTC+02:00")
    long long offset_ms = 0;
    bool lines_counted = false;
    std::deque<time_mark> marks;
    std::vector<record_event> record_events;
};

} // namespace tessivane
