#pragma once

#include "epoch_time.hpp"

#include <chrono>

namespace tessivane {

// How far GPS time is ahead of UTC at a moment given in UTC: the leap seconds added since GPS time
// began on 1980-01-06. Throws std::runtime_error for a moment before that day.
std::chrono::seconds gps_minus_utc(date_time utc);

} // namespace tessivane
