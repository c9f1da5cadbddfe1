#pragma once

#include "geotag_position.hpp"

#include <string>
#include <string_view>

namespace tessivane::metadata {

// A TIFF structure with a new GPS directory, or why the structure cannot take one safely.
struct tiff_with_gps {
    std::string bytes;
    std::string problem;
};

// The TIFF structure of an Exif block with the position in its GPS directory: the new directory
// goes after the structure's last byte and IFD0's GPS pointer (an empty one too) is set to it;
// every other byte stays where it was. The entries of an earlier GPS directory that do not
// describe the position are kept. IFD0 itself is copied to the end, before the GPS directory (and
// the header pointed at the copy), only when it has no GPS pointer to set. The position's numbers
// must be checked before.
tiff_with_gps add_gps_directory(std::string_view tiff, const geotag_position& position);

// The TIFF structure of a new Exif block that holds the position alone (little-endian).
std::string tiff_of_position(const geotag_position& position);

} // namespace tessivane::metadata
