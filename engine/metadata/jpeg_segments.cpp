#include "jpeg_segments.hpp"

#include <algorithm>

namespace tessivane::metadata {

namespace {

constexpr unsigned char app1 = 0xe1;
constexpr unsigned char start_of_scan = 0xda;
constexpr unsigned char end_of_image = 0xd9;
constexpr unsigned char exif_name[6] = {'E', 'x', 'i', 'f', 0, 0};

// Markers that stand alone, without a length: TEM and the restart markers.
bool stands_alone(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

// From pos, where a run of fill bytes 0xff starts, the position of its last byte (the one that
// begins the marker), or of the file's last byte when the run goes on to the end.
std::uint64_t last_fill_byte(byte_source& file, std::uint64_t pos, bool& readable) {
    const std::uint64_t size = file.size();
    unsigned char chunk[512];
    while (pos + 1 < size) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, size - pos - 1));
        if (!file.read_at(pos + 1, std::span(chunk, n))) {
            readable = false;
            return pos;
        }
        const auto other =
            std::find_if(chunk, chunk + n, [](unsigned char c) { return c != 0xff; });
        if (other != chunk + n) return pos + static_cast<std::uint64_t>(other - chunk);
        pos += n;
    }
    return pos;
}

exif_segment failure(std::string problem) {
    exif_segment result;
    result.problem = std::move(problem);
    return result;
}

} // namespace

jpeg_walk_end walk_jpeg_segments(byte_source& file,
                                 const std::function<bool(const jpeg_segment&)>& visit) {
    using kind = jpeg_walk_end::kind;
    const std::uint64_t size = file.size();
    std::uint64_t pos = 2; // after the start-of-image marker
    for (int walked = 0; walked < most_jpeg_segments;) {
        unsigned char head[4];
        if (pos + 2 > size) return {kind::file_ends, pos};
        if (!file.read_at(pos, std::span(head, 2))) return {kind::unreadable, pos};
        if (head[0] != 0xff) return {kind::no_marker, pos};
        const unsigned char marker = head[1];
        if (marker == 0xff) { // fill bytes before a marker, which are no segment
            bool readable = true;
            pos = last_fill_byte(file, pos, readable);
            if (!readable) return {kind::unreadable, pos};
            continue;
        }
        ++walked;
        if (marker == start_of_scan || marker == end_of_image) {
            visit({marker, pos, 2});
            return {kind::image_data, pos};
        }
        if (stands_alone(marker)) {
            if (!visit({marker, pos, 2})) return {kind::stopped, pos};
            pos += 2;
            continue;
        }
        if (marker == 0x00 || marker == 0xd8) return {kind::no_marker, pos};
        if (pos + 4 > size || !file.read_at(pos, head)) return {kind::header_cut, pos};
        const std::uint64_t length = std::uint64_t(head[2]) << 8 | head[3];
        if (length < 2) return {kind::bad_length, pos, length};
        if (!visit({marker, pos, 2 + length})) return {kind::stopped, pos};
        pos += 2 + length;
    }
    return {kind::too_many, pos};
}

bool names_exif(byte_source& file, const jpeg_segment& segment) {
    unsigned char name[sizeof exif_name];
    return segment.marker == app1 && segment.size >= 4 + sizeof name &&
           segment.start + 4 + sizeof name <= file.size() &&
           file.read_at(segment.start + 4, name) && std::equal(name, name + sizeof name, exif_name);
}

exif_segment find_exif_segment(byte_source& file) {
    using kind = jpeg_walk_end::kind;
    const std::uint64_t size = file.size();
    exif_segment found;
    bool has_exif = false;
    const jpeg_walk_end end = walk_jpeg_segments(file, [&](const jpeg_segment& segment) {
        if (!names_exif(file, segment)) return true;
        has_exif = true;
        found.offset = segment.start + 4 + sizeof exif_name;
        found.length = segment.size - 4 - sizeof exif_name;
        return false;
    });
    if (has_exif) {
        if (found.offset + found.length > size)
            return failure("Exif block is cut short: " + std::to_string(found.length) +
                           " bytes from byte " + std::to_string(found.offset) +
                           ", the file ends at byte " + std::to_string(size));
        return found;
    }
    const std::string at = std::to_string(end.pos);
    switch (end.what) {
    case kind::file_ends:
        return failure("file ends before its image data and has no Exif block");
    case kind::unreadable:
        return failure("cannot be read at byte " + at);
    case kind::no_marker:
        return failure("no JPEG marker at byte " + at + ", no Exif block before");
    case kind::header_cut:
        return failure("file ends inside a JPEG segment header at byte " + at);
    case kind::bad_length:
        return failure("JPEG segment at byte " + at + " has length " + std::to_string(end.length));
    case kind::too_many:
        return failure("no Exif block in the first " + std::to_string(most_jpeg_segments) +
                       " JPEG segments");
    case kind::image_data:
    case kind::stopped:
        break;
    }
    return failure("no Exif block");
}

} // namespace tessivane::metadata
