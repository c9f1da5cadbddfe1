#pragma once

#include "byte_source.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace tessivane::metadata {

// One segment of a JPEG file before its image data: its marker, where its marker starts (after
// any fill bytes) and how many bytes it takes with its marker (2 for a marker that stands alone).
struct jpeg_segment {
    unsigned char marker = 0;
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};

// How a walk over a JPEG file's segments ended, and at which byte.
struct jpeg_walk_end {
    enum class kind {
        image_data, // the start of scan (or the end of the image) was reached
        stopped,    // the visitor asked to stop
        file_ends,  // the file ends before its image data
        unreadable, // a read failed
        no_marker,  // no marker where one must be
        header_cut, // the file ends inside a segment header
        bad_length, // a segment's length is below 2
        too_many,   // more segments than any photo has
    } what = kind::image_data;
    std::uint64_t pos = 0;
    std::uint64_t length = 0; // for bad_length: the length read
};

// Real photos have a few dozen segments before the image data; a file with more is not read on.
inline constexpr int most_jpeg_segments = 1000;

// Walks a JPEG file's segments from after its start-of-image marker, reading only their headers,
// and hands each to visit, the start of scan or end of image last; visit returns false to stop.
// Fill bytes (0xff) before a marker are skipped, however many.
jpeg_walk_end walk_jpeg_segments(byte_source& file,
                                 const std::function<bool(const jpeg_segment&)>& visit);

// Where a JPEG file's Exif block (the TIFF structure of its APP1 "Exif" segment) lies.
struct exif_segment {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string problem; // why there is none
};

// Walks a JPEG file's segments from its start to the first APP1 segment that holds Exif; stops
// at the image data.
exif_segment find_exif_segment(byte_source& file);

// Whether an APP1 segment's body starts with the Exif name ("Exif" and two NULs).
bool names_exif(byte_source& file, const jpeg_segment& segment);

} // namespace tessivane::metadata
