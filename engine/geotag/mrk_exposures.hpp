#pragma once

#include "geodesy.hpp"
#include "photo_matching.hpp"
#include "photo_report.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessivane::geotag {

// The exposures of a DJI Timestamp.MRK: a mark for each photo line (GPS time, its photo number),
// and the camera offset from the antenna the line gives, in metres north, east and down.
struct mrk_exposures {
    std::vector<matching::camera_mark> marks;
    std::vector<std::optional<positions::ned_vector>> offsets; // one per mark
    std::optional<std::string> warning; // why the events cannot be used: they go back in time
};

// Reads the MRK file as the MRK pairing of a run reads it: its marks numbered 1.. in file order
// at their GPS times with their photo numbers; fails as read_mrk_file does.
mrk_exposures read_mrk_exposures(const std::string& path);

// Pairs the photos of a folder with the exposures of an MRK file as a run's MRK pairing pairs
// them, into report; the exposures' camera offsets go to offsets where it is given. Why the
// exposures cannot be used (they go back in time), or empty; throws std::runtime_error when the
// MRK file or the folder cannot be read.
std::string
match_photos_with_mrk(const std::string& mrk_path, const std::string& photos_folder,
                      photo_report& report,
                      std::vector<std::optional<positions::ned_vector>>* offsets = nullptr);

} // namespace tessivane::geotag
