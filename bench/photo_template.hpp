#pragma once

// The bytes of a small camera JPEG for the photo benchmarks, its time to be written in place.

#include <cstddef>
#include <string>

namespace bench_photos {

// A JPEG: start, APP1 Exif (II; IFD0 with DateTime and the Exif IFD pointer; Exif IFD with
// DateTimeOriginal and SubSecTimeOriginal), image data, end.
inline std::string photo_template(std::size_t image_kib, std::size_t& time_at) {
    std::string tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](unsigned v) { tiff += char(v & 0xff), tiff += char(v >> 8); };
    const auto u32 = [&](unsigned v) { u16(v & 0xffff), u16(v >> 16); };
    // IFD0 at 8: 2 entries, then its DateTime text at 38.
    u16(2);
    u16(0x0132), u16(2), u32(20), u32(38);
    u16(0x8769), u16(4), u32(1), u32(58);
    u32(0);
    tiff += std::string("2024:05:07 12:00:00\0", 20);
    // Exif IFD at 58: DateTimeOriginal (text at 88) and SubSecTimeOriginal (inline).
    u16(2);
    u16(0x9003), u16(2), u32(20), u32(88);
    u16(0x9291), u16(2), u32(4), tiff += std::string("250\0", 4);
    u32(0);
    time_at = 12 + tiff.size();
    tiff += std::string("2024:05:07 09:00:00\0", 20);
    const std::size_t length = 8 + tiff.size();
    std::string jpeg = "\xff\xd8\xff\xe1";
    jpeg += char(length >> 8), jpeg += char(length & 0xff);
    jpeg += std::string("Exif\0\0", 6) + tiff;
    jpeg += "\xff\xda";
    jpeg += std::string(image_kib * 1024, '\x55');
    return jpeg + "\xff\xd9";
}

} // namespace bench_photos
