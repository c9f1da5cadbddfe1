#pragma once

#include "epoch_time.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace photo_flight {

using tessivane::date_time;

// Where the drone is, from the home point: north, east and ellipsoidal height, in 0.1 mm.
struct place {
    long long north = 0;
    long long east = 0;
    long long height = 0;
};

// What the positioning software made of a mark: RTKLIB's Q, ns, standard deviations (0.1 mm),
// age (0.01 s) and ratio (0.1).
struct solution {
    bool solved = false;
    int quality = 0;
    int satellites = 0;
    long long sdn = 0, sde = 0, sdu = 0, sdne = 0, sdeu = 0, sdun = 0;
    int age = 0;
    int ratio = 0;
};

// One valid time mark of the receiver, numbered from 1 in time order.
struct mark {
    int number = 0;
    date_time time; // GPS time
    int strip = 0;  // 1 to 5 along the strips, 0 for the trigger test on the ground
    place where;
    bool has_photo = true;
    solution fix;
};

// One photo as the camera wrote it.
struct photo {
    std::string name;      // DJI_0001.JPG ...
    date_time camera_time; // the camera's clock, whole milliseconds
    int mark = 0;          // the number of the mark it belongs to
    place where;
    std::string make = "Tessivane", model = "example camera";
    std::string description = "Tessivane example flight 0912";
};

struct flight {
    date_time first_epoch; // 1 Hz observation epochs, first to last
    date_time last_epoch;
    std::vector<mark> marks;
    std::vector<photo> photos;
};

// The camera's clock minus GPS time, before the shutter delay: local time UTC+02:00 and GPS time
// 18 s ahead of UTC.
inline constexpr std::chrono::microseconds camera_clock_offset =
    std::chrono::hours{2} - std::chrono::seconds{18};

// The whole flight, the same on every run (a fixed seed).
flight make_flight();

// Whether a time lies in a turn between two strips, where the drone banks and loses a satellite.
bool in_turn(const flight& f, date_time t);

} // namespace photo_flight
