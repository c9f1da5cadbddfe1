#pragma once

#include "exif_reader.hpp"

#include <filesystem>
#include <string>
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

// The times of the photos in a folder and in its subfolders one level down (hidden folders and
// linked ones left out), each named after its subfolder ("101MEDIA/DJI_0001.JPG"): those with a
// time in time order, names breaking ties, then those without one in name order. Throws
// std::runtime_error naming the folder when it does not exist, is not a folder, cannot be listed,
// or neither it nor its subfolders hold a photo.
std::vector<photo_time> read_photo_folder(const std::filesystem::path& folder);

// The subfolders the photos were read from, in name order, each once; none for photos of the
// folder itself.
std::vector<std::string> photo_subfolders(const std::vector<photo_time>& photos);

// A subfolder holding photos of the same name and time as photos elsewhere in the folder, and
// how many: geotagged copies of an earlier run, read again as photos.
struct copies_folder {
    std::string subfolder;
    std::size_t photos = 0;
};

// The subfolders whose photos repeat others of the folder (same file name and time, the copy
// the one deeper down), in name order.
std::vector<copies_folder> folders_of_copies(const std::vector<photo_time>& photos);

} // namespace tessivane::metadata
