// The Exif reader: whatever bytes a photo holds, a time or a one-line reason, never both, and
// reading the same Exif structure as a TIFF file or inside a JPEG gives the same time. The XMP
// flight attitude reader on the same bytes: none or three angles in range.

#include "exif_reader.hpp"
#include "fuzz_check.hpp"
#include "xmp_attitude.hpp"

#include <cmath>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::fuzzing;

namespace {

void check_shape(const photo_time& photo) {
    require(photo.time.has_value() != !photo.problem.empty(), "not exactly one of time and reason");
    require(photo.time.has_value() == !photo.tag.empty(), "a tag named without a time");
    require(photo.time || (!photo.has_subseconds && !photo.utc_offset_minutes),
            "a fraction or offset without a time");
    require(photo.problem.find('\n') == std::string::npos, "reason of more than one line");
    require(!photo.utc_offset_minutes ||
                (*photo.utc_offset_minutes >= -14 * 60 && *photo.utc_offset_minutes <= 14 * 60),
            "offset beyond 14 hours");
}

bool same_time(const photo_time& a, const photo_time& b) {
    return a.time == b.time && a.tag == b.tag && a.has_subseconds == b.has_subseconds &&
           a.utc_offset_minutes == b.utc_offset_minutes;
}

// The bytes as the Exif block of the smallest JPEG: start, APP1 "Exif", end.
std::vector<unsigned char> in_jpeg(std::span<const unsigned char> tiff) {
    const std::size_t length = 2 + 6 + tiff.size();
    std::vector<unsigned char> out = {0xff,
                                      0xd8,
                                      0xff,
                                      0xe1,
                                      static_cast<unsigned char>(length >> 8),
                                      static_cast<unsigned char>(length & 0xff),
                                      'E',
                                      'x',
                                      'i',
                                      'f',
                                      0,
                                      0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    out.insert(out.end(), {0xff, 0xd9});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    const photo_time photo = read_photo_time_from_bytes(bytes, "photo.jpg");
    check_shape(photo);
    require(photo.file_name == "photo.jpg", "name not kept");
    // Only the headers count: bytes after the end never change a time that was read.
    if (photo.time) {
        std::vector<unsigned char> longer(bytes.begin(), bytes.end());
        longer.resize(size + 64, 0xa5);
        require(same_time(read_photo_time_from_bytes(longer, "photo.jpg"), photo),
                "bytes after the end changed the time");
    }
    // A TIFF structure reads alike as a file and as a JPEG's Exif block.
    if (size >= 2 && size <= 0xffff - 8 &&
        ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) {
        const photo_time wrapped = read_photo_time_from_bytes(in_jpeg(bytes), "photo.jpg");
        check_shape(wrapped);
        require(same_time(wrapped, photo), "TIFF file and JPEG Exif block read differently");
    }
    // The flight attitude of the XMP: none, or three finite angles within their ranges.
    if (const auto attitude = read_photo_attitude_from_bytes(bytes))
        require(std::isfinite(attitude->yaw) && std::abs(attitude->yaw) <= 360 &&
                    std::abs(attitude->pitch) <= 180 && std::abs(attitude->roll) <= 180,
                "an attitude out of range");
    return 0;
}
