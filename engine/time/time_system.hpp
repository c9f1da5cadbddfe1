#pragma once

#include <string>

namespace tessivane {

// The time system of an observation file: columns 49-51 of its "TIME OF FIRST OBS" header line;
// where that field is blank or the line is missing, the system of the file's satellites (GLO for
// GLONASS, GAL for Galileo, BDT for BeiDou, QZS, IRN; GPS for GPS and mixed files). Reads only
// the header.
std::string observation_time_system(const std::string& path);

// Throws std::runtime_error naming both time systems unless the observation file is in GPS time,
// the time of a DJI RTK drone's photo events.
void require_gps_time(const std::string& path);

} // namespace tessivane
