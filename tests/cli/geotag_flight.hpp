#pragma once

// Flights made for --geotag with their truth: an observation file with a time mark for every
// trigger, the photos the camera saved, and a positioning result that, as RTKLIB's does, leaves
// out the marks it could not solve.

#include "epoch_time.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessivane::testing {

struct flight_plan {
    int marks = 60;
    std::chrono::milliseconds interval{2000};
    std::chrono::milliseconds spread{0};      // each interval longer by up to this, varying
    bool subseconds = true;                   // else the photos' times are whole seconds
    std::chrono::seconds camera_offset{7182}; // camera time minus GPS time
    std::set<int> without_photo;              // marks whose photo was not saved
    std::set<int> unsolved;                   // marks without a row
    int rows_at_no_mark = 0;                  // rows between the marks
};

struct made_flight {
    std::string observation, photos, positions;
    std::vector<date_time> mark_times;   // of marks 1..n, at [n - 1]
    std::vector<std::string> photo_name; // of marks 1..n; empty for a mark without photo
};

// The latitude the positioning result gives mark n: 47 + n / 100000 degrees.
double latitude_of_mark(int mark);

// Writes the flight into folder: flight.obs, photos/ and flight_events.pos.
made_flight make_flight(const std::filesystem::path& folder, const flight_plan& plan);

// The date and time as a position file writes them: "YYYY/MM/DD hh:mm:ss.sss".
std::string pos_time_text(date_time time);

// A position file's header and the row of mark n at time.
std::string pos_header();
std::string pos_row(date_time time, int mark);

// A Timestamp.MRK line as a DJI RTK drone writes it: photo number, GPS seconds of the week and
// [week], then the camera offset in whole millimetres north, east and down ("V").
std::string mrk_line(int photo, date_time time, int north_mm, int east_mm, int down_mm);

} // namespace tessivane::testing
