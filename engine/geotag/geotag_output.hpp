#pragma once

#include "exif_reader.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

// An input of a command, named for messages ("the positioning result").
struct command_input {
    std::string path;
    std::string role;
};

// Throws std::runtime_error when output names one of the inputs: the same file where both
// exist, else the same absolute path once "." and ".." and links are resolved.
void refuse_output_over_inputs(const std::string& output, const std::vector<command_input>& inputs);

// Throws std::runtime_error when output names a photo of the folder.
void refuse_output_over_photos(const std::string& output, const std::string& folder,
                               const std::vector<metadata::photo_time>& photos);

// Throws std::runtime_error when the folder for geotagged copies lies inside the photos folder,
// whose subfolders every later run reads as photos (the photos folder itself is refused where the
// copies are made).
void refuse_copy_folder_inside_photos(const std::string& folder, const std::string& photos_folder);

// Throws std::runtime_error when output names something other than a regular file: a folder, a
// symbolic link, a FIFO, a device or a socket. Writing whole or not at all replaces the name
// with a new file, which for those would replace the node itself, not write to it.
void refuse_output_that_is_not_a_regular_file(const std::string& output);

} // namespace tessivane::geotag
