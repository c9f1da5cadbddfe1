#pragma once

#include "geotag_position.hpp"

#include <filesystem>
#include <string>

namespace tessivane::metadata {

// Makes the folder for geotagged copies where there is none. Throws std::runtime_error (one line)
// when it is the photos folder itself, is not a folder or cannot be made.
void prepare_copy_folder(const std::filesystem::path& folder,
                         const std::filesystem::path& photos_folder);

// Writes a geotagged copy of the JPEG photo into the folder under name, the photo's name after
// its subfolder ("101MEDIA/DJI_0001.JPG", the subfolder made in the folder where there is none;
// empty: the photo's file name), whole or not at all. An existing file of that name is replaced
// only when it is an earlier copy of the same photo (the same image data); a file that is the photo
// itself never. Throws std::runtime_error with a one-line reason starting with the name when the
// copy cannot be made safely. Returns what the copy leaves out that it could have held (one line,
// empty when nothing), as geotagged_jpeg notes it.
std::string write_geotagged_copy(const std::filesystem::path& photo,
                                 const std::filesystem::path& folder,
                                 const geotag_position& position, const std::string& name = {});

} // namespace tessivane::metadata
