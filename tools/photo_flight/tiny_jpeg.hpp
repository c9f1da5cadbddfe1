#pragma once

#include "flight_plan.hpp"

#include <string>

namespace photo_flight {

// A 64x48 baseline JPEG of the ground under the photo's place (flat 8x8 blocks, north up) with an
// Exif block: DateTimeOriginal and SubSecTimeOriginal from the camera time, no time zone.
std::string photo_jpeg(const photo& p);

} // namespace photo_flight
