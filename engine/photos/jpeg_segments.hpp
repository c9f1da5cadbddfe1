#pragma once

#include "byte_source.hpp"

#include <cstdint>
#include <string>

namespace tessivane::photos {

// Where a JPEG file's Exif block (the TIFF structure of its APP1 "Exif" segment) lies.
struct exif_segment {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string problem; // why there is none
};

// Walks a JPEG file's segments from its start, reading only their headers, to the first APP1
// segment that holds Exif; stops at the image data.
exif_segment find_exif_segment(byte_source& file);

} // namespace tessivane::photos
