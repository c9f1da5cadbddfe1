/*
 * Finds the Exif block of a JPEG by stepping from marker to marker, using each segment's length to
 * jump over its content. The walk ends at the first Exif segment, at the image data or end of
 * image, or at anything malformed. Either the block's place is returned, or a problem text with
 * offset and length left at zero.
 */
#include "jpeg_segments.hpp"

#include <algorithm>

namespace tessivane::photos {

namespace {

constexpr unsigned char app1 = 0xe1;
constexpr unsigned char start_of_scan = 0xda;
constexpr unsigned char end_of_image = 0xd9;
// Real photos have a few dozen segments before the image data; a file with more is not read on.
constexpr int most_segments = 1000;
constexpr unsigned char exif_name[6] = {'E', 'x', 'i', 'f', 0, 0};

// Markers that stand alone, without a length: TEM and the restart markers.
bool stands_alone(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

exif_segment failure(std::string problem) {
    exif_segment result;
    result.problem = std::move(problem);
    return result;
}

} // namespace

exif_segment find_exif_segment(byte_source& file) {
    const std::uint64_t size = file.size();
    std::uint64_t pos = 2; // after the start-of-image marker
    // Fill bytes and markers that stand alone use up this count as well, so the loop ends on any
    // input.
    for (int walked = 0; walked < most_segments; ++walked) {
        unsigned char head[4];
        if (pos + 2 > size) return failure("file ends before its image data and has no Exif block");
        if (!file.read_at(pos, std::span(head, 2)))
            return failure("cannot be read at byte " + std::to_string(pos));
        if (head[0] != 0xff)
            return failure("no JPEG marker at byte " + std::to_string(pos) +
                           ", no Exif block before");
        const unsigned char marker = head[1];
        if (marker == 0xff) { // a fill byte before a marker
            pos += 1;
            continue;
        }
        if (marker == start_of_scan || marker == end_of_image) return failure("no Exif block");
        if (stands_alone(marker)) {
            pos += 2;
            continue;
        }
        if (marker == 0x00 || marker == 0xd8)
            return failure("no JPEG marker at byte " + std::to_string(pos) +
                           ", no Exif block before");
        // The marker is read again with its two length bytes. They were not asked for at first,
        // since a marker that stands alone may be the last thing in the file.
        if (pos + 4 > size || !file.read_at(pos, head))
            return failure("file ends inside a JPEG segment header at byte " + std::to_string(pos));
        // The high byte comes first: 0x01 0x2c is 300. The length counts its own two bytes, so
        // less than 2 is impossible.
        const std::uint64_t length = std::uint64_t(head[2]) << 8 | head[3];
        if (length < 2)
            return failure("JPEG segment at byte " + std::to_string(pos) + " has length " +
                           std::to_string(length));
        if (marker == app1 && length >= 2 + sizeof exif_name) {
            unsigned char name[sizeof exif_name];
            // An APP1 segment with another name, such as XMP, is passed over like other segments,
            // and the walk goes on.
            if (pos + 4 + sizeof name <= size && file.read_at(pos + 4, name) &&
                std::equal(name, name + sizeof name, exif_name)) {
                // The block follows the marker, length and name, 10 bytes in. A segment at byte 2
                // with length 100 has its block at byte 12, 92 bytes long, ending at 104.
                const std::uint64_t begin = pos + 4 + sizeof name;
                const std::uint64_t length_of_block = length - 2 - sizeof name;
                if (begin + length_of_block > size)
                    return failure("Exif block is cut short: " + std::to_string(length_of_block) +
                                   " bytes from byte " + std::to_string(begin) +
                                   ", the file ends at byte " + std::to_string(size));
                return exif_segment{begin, length_of_block, {}};
            }
        }
        // The new position may lie past the end of the file; the size test at the top of the loop
        // reports that.
        pos += 2 + length;
    }
    return failure("no Exif block in the first " + std::to_string(most_segments) +
                   " JPEG segments");
}

} // namespace tessivane::photos
