#pragma once

#include "photo_geotag.hpp"
#include "photo_kml.hpp"
#include "photo_report.hpp"

#include <cstdio>
#include <string>
#include <vector>

namespace tessivane::geotag {

// What the line of written copies says of their heights, after the folder.
inline constexpr const char* copy_heights_text =
    "; their heights are ellipsoidal (WGS-84), as the .pos gives them, where Exif readers say "
    "\"Above Sea Level\"";

// What a geotagging wrote, for its summary.
struct geotag_written {
    std::vector<std::string> refused; // "NAME: reason" for each photo the copy writer refused
    std::vector<std::string> notes;   // "NAME: note" for each copy that left something out
    std::string where;                // "... written to ...", one line without its line end
};

// The position a row of the positioning result gives a photo: its latitude, longitude,
// ellipsoidal height, standard deviations, quality, GPS time and satellites.
metadata::geotag_position geotag_position_of(const positions::position_row& row);

// Takes from the result every position no output can hold (the copies' bound, for every
// format): the photo gets none and is named in unsolved, "NAME: the position at its mark cannot
// be written: the height is out of range".
void leave_out_unwritable_positions(geotag_result& result);

// The photos of a geotagging for the KML file, in the report's photo order: each with its mark,
// residual and status as the photo table writes them, and its position where it got one.
std::vector<kml_photo> kml_photos_of(const photo_report& report, const geotag_result& result);

// Writes a geotagged copy of every placed JPEG photo into folder, which is made where there is
// none; a TIFF-based photo, and a photo the writer refuses, is named with its reason and not
// copied; one whose copy leaves something out is named with the writer's note. Throws
// std::runtime_error
// when the folder cannot be made or a copy cannot be written for a reason that is not the
// photo's own (a full disk, a folder without write permission).
geotag_written write_geotagged_copies(const std::string& folder, const std::string& photos_folder,
                                      const geotag_result& result);

} // namespace tessivane::geotag
