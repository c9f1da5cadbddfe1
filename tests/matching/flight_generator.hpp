#pragma once

// Flights with a known truth for the photo matching: which shot each photo and each mark belongs
// to, under every situation a drone survey meets.

#include "photo_matching.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace flight_truth {

using std::chrono::microseconds;
using std::chrono::milliseconds;

enum class subseconds { none, real, constant };

struct flight_spec {
    std::string name;
    unsigned long long seed = 1;
    int shots = 200;
    microseconds interval = std::chrono::seconds(2);
    int strip_length = 15;                // shots between turns of 8-20 s; 0: no turns
    microseconds timer_jitter{5'000};     // the trigger's interval varies this much either way
    microseconds shutter_jitter{0};       // the camera's time varies this much either way
    subseconds camera = subseconds::none; // what the camera writes below the second
    int photos_lost_percent = 0;          // photos the camera did not save
    int marks_lost_percent = 0;           // triggers the receiver did not log
    int bounce_runs = 0;                  // runs of shots whose trigger is logged twice
    int bounce_run_length = 1;
    microseconds bounce_after{30'000};
    int bursts = 0;                          // shots followed by one or two more within the second
    bool numbered = true;                    // names end in a running number
    long long first_number = 1;              // 9990: the counter wraps early in the flight
    int ground_before = 0, ground_after = 0; // photos minutes before take-off and after landing
    int test_marks = 0;                      // marks minutes before take-off, no photo
    int other_flight = 0;                    // photos of a second flight, two hours later, no marks
    double drift_seconds_per_hour = 0;       // the camera clock's rate against GPS time
    microseconds clock{};                    // camera time minus GPS time at take-off
    bool raw_files = false; // every photo saved twice: a JPEG and a raw file of one shot
    int cameras = 1;        // a rig: each camera its own clock, losses and name, one trigger
};

constexpr int no_shot = -1;

struct flight {
    std::vector<tessivane::matching::photo_shot>
        photos;                     // in a shuffled order, as a folder may list them
    std::vector<int> shot_of_photo; // no_shot: a photo no mark belongs to
    std::vector<tessivane::matching::camera_mark> marks; // in time order, numbered from 1
    std::vector<int> mark_shot;                          // no_shot: a mark no photo belongs to
    std::vector<bool> second_trigger;                    // a bounce: the shot's second mark
    // The number of each photo's own mark (its shot's first), 0 when it has none.
    std::vector<int> own_mark;
};

flight make_flight(const flight_spec& spec);

// What the matching made of a flight, photo by photo against the truth.
struct tally {
    std::size_t photos = 0;
    std::size_t wrong = 0;      // matched to a mark not its own
    std::size_t with_mark = 0;  // photos whose own mark exists
    std::size_t unresolved = 0; // of those, left ambiguous or without a mark
};

tally count_against_truth(const flight& f, const tessivane::matching::photo_match_result& r);

} // namespace flight_truth
