#pragma once

#include "reference_file.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::geotag {

// PIX4Dmatic, Metashape and OpenDroneMap find a photo's row by the image's file name alone (see
// docs/positions-and-outputs.md, "Names the importers match"), so their files name each photo
// without the subfolder it was read from; the reference CSV and the KML keep it.

// Whether a format's importer matches a photo's row by its file name alone: pix4d, metashape, odm.
bool matches_file_name_alone(const std::string& format);

// A photo's name without the subfolder it was read from: "DJI_0001.JPG" for
// "100MEDIA/DJI_0001.JPG".
std::string file_name_alone(std::string_view name);

// The photos under their file names alone, positions and offsets as they were.
std::vector<photo_position> under_file_names_alone(std::vector<photo_position> photos);

// The photos that share a file name alone with another photo (ASCII letters in any case, as a
// Windows importer or one images folder compares them), placed or not: each group in the photos'
// order, the groups in the order of their first photo.
std::vector<std::vector<std::string>>
photos_sharing_a_file_name(const std::vector<photo_position>& photos);

// The refusal of a format whose importer matches file names alone when photos share one: what
// the importer matches, a line per group for the first `shown` groups ("DJI_0001.JPG:
// 100MEDIA/DJI_0001.JPG, 101MEDIA/DJI_0001.JPG", then how many more) and how to fix it.
std::string shared_file_name_refusal(const std::string& format,
                                     const std::vector<std::vector<std::string>>& groups,
                                     std::size_t shown);

} // namespace tessivane::geotag
