#pragma once

#include "exif_reader.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

// Whether a file name has the ending of a photo this reader takes: JPEG (.jpg, .jpeg) or a
// TIFF-based format (.tif, .tiff, .dng and the TIFF-based raw formats), in any case; never a
// macOS companion "._NAME".
bool is_photo_file_name(std::string_view name);

// Whether a file name has the ending of a JPEG photo (.jpg, .jpeg, in any case), the only kind
// the geotag writer copies.
bool is_jpeg_file_name(std::string_view name);

// The times of the photos in a folder (not its subfolders): those with a time in time order,
// names breaking ties, then those without one in name order. Throws std::runtime_error naming
// the folder when it does not exist, is not a folder, cannot be listed or holds no photo.
std::vector<photo_time> read_photo_folder(const std::filesystem::path& folder);

} // namespace tessivane::metadata
