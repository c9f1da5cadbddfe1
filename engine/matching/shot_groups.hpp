#pragma once

#include "photo_matching.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace tessivane::matching {

// The photos of one camera, one per shot.
struct camera_shots {
    std::string camera;
    std::vector<photo_shot> shots;
    std::vector<std::vector<std::size_t>> files; // for each shot, its photos in the caller's list
};

// Whether the photos come from one camera and each shot saved one file: then they are matched as
// they are.
bool one_camera_one_file_a_shot(const std::vector<photo_shot>& photos);

// Groups files of one shot (one camera, one shot name, one time) and the shots by camera, the
// cameras in the order their first photos come.
std::vector<camera_shots> shots_by_camera(const std::vector<photo_shot>& photos);

} // namespace tessivane::matching
