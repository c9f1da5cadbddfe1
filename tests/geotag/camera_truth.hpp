#pragma once

// Flights with a known camera: an antenna path of straight legs and a turn, the drone's attitude
// at each photo, and a body lever arm from antenna to camera, written as a positioning result at
// the marks, as DJI's Timestamp.MRK offsets (whole millimetres) and as the photos' XMP attitude.

#include "epoch_time.hpp"

#include <string>
#include <vector>

namespace tessivane::testing {

struct truth_exposure {
    double latitude, longitude, height; // the antenna, as the positioning result writes it
    double yaw, pitch, roll;            // degrees, as the photo's XMP writes them
    int north_mm, east_mm, down_mm;     // the MRK's offset, as the drone writes it
};

struct truth_flight {
    std::vector<truth_exposure> exposures;             // of marks 1..n, photos DJI_0001.JPG..
    double forward = 0.08, right = -0.03, down = 0.17; // the lever arm, metres
};

// The flight's truth for marks 1..count.
truth_flight make_truth(int count);

// Writes the positioning result (rows at the mark times) and the MRK file, and puts each
// photo's attitude into its XMP; the photos are those of folder, DJI_0001.JPG..
void write_truth(const truth_flight& truth, const std::vector<date_time>& mark_times,
                 const std::string& positions, const std::string& mrk,
                 const std::string& photos_folder);

} // namespace tessivane::testing
