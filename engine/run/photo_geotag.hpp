#pragma once

#include "photo_report.hpp"
#include "position_file.hpp"
#include "reference_file.hpp"

#include <vector>

namespace tessivane {

// Photos matched with the rows of a positioning result, and the position each matched photo gets.
struct geotag_result {
    photo_report report;                   // its marks are the rows, numbered from 1
    std::vector<photo_position> positions; // one per photo, in the report's photo order
    std::size_t placed = 0;                // photos that got a position
};

// Matches photos with the solved events of a positioning result as a run matches them with its
// marks; only a photo matched without doubt gets its row's position.
geotag_result geotag_photos(std::vector<photo_time> photos, const std::vector<position_row>& rows);

} // namespace tessivane
