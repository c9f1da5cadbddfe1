#pragma once

// Every file of a generated flight that goes through RTKLIB: the base station's and the drones'
// observation files, the broadcast navigation file, the RTKLIB options, the photos, the DJI
// Timestamp.MRK and the truth.

#include <string>
#include <utility>
#include <vector>

namespace gnss_flight {

struct flight_options {
    unsigned long long seed = 1;
    int rate_hz = 5; // the drones' epochs a second (the base logs 1 Hz)
    int strips = 4;
    double strip_length = 200;
    int camera_delay_ms = 40; // from the hot-shoe signal to the exposure
};

// Every file, its path relative to the output folder and its bytes, in writing order.
std::vector<std::pair<std::string, std::string>> flight_files(const flight_options& options);

} // namespace gnss_flight
