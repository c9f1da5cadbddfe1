#pragma once

#include "byte_source.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessivane::metadata {

// The Exif tags a photo's time is read from, in threes: the time, its fraction of a second and
// its offset from UTC; the three threes in the order they are tried.
struct time_tag {
    std::uint16_t number;
    const char* name;
};
inline constexpr std::array<time_tag, 9> time_tags{{
    {0x9003, "DateTimeOriginal"},
    {0x9291, "SubSecTimeOriginal"},
    {0x9011, "OffsetTimeOriginal"},
    {0x9004, "DateTimeDigitized"},
    {0x9292, "SubSecTimeDigitized"},
    {0x9012, "OffsetTimeDigitized"},
    {0x0132, "DateTime"},
    {0x9290, "SubSecTime"},
    {0x9010, "OffsetTime"},
}};

// The Exif tags that name the camera: Make and Model in IFD0, BodySerialNumber in the Exif IFD.
inline constexpr std::array<time_tag, 3> camera_tags{{
    {0x010f, "Make"},
    {0x0110, "Model"},
    {0xa431, "BodySerialNumber"},
}};

// One tag's text as stored (up to its first NUL), or why it does not read.
struct tag_text {
    bool present = false;
    std::string text;
    std::string problem;
};

// The time tags of a TIFF structure (IFD0 and its Exif IFD), indexed as time_tags, and its camera
// tags, indexed as camera_tags, or why the structure does not read.
struct time_tag_texts {
    std::array<tag_text, time_tags.size()> tags;
    std::array<tag_text, camera_tags.size()> camera;
    std::string problem;
};

// Reads the time and camera tags of the TIFF structure that starts at byte 0 of block; every offset
// and count is checked against the block, which reasons call by block_name ("Exif block", "file").
time_tag_texts read_time_tags(byte_source& block, std::string_view block_name);

} // namespace tessivane::metadata
