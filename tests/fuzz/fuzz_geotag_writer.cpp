// The geotag writer's reading side: whatever bytes a photo holds, a whole copy or a one-line
// reason, never both; a copy keeps the image data byte for byte, keeps the photo's time, holds
// segments that read, and takes a second position as the photo took the first.

#include "byte_source.hpp"
#include "exif_reader.hpp"
#include "fuzz_check.hpp"
#include "geotagged_jpeg.hpp"
#include "jpeg_segments.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::fuzzing;

namespace {

std::span<const unsigned char> bytes_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The bytes from the start of scan on, when the segments before it read.
std::optional<std::string> image_data(std::span<const unsigned char> jpeg) {
    metadata::span_source source(jpeg);
    std::uint64_t start = 0;
    const auto end = metadata::walk_jpeg_segments(source, [&](const metadata::jpeg_segment& s) {
        start = s.start;
        return true;
    });
    if (end.what != metadata::jpeg_walk_end::kind::image_data) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(jpeg.data()) + start, jpeg.size() - start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    geotag_position position;
    position.latitude = -33.856784123;
    position.longitude = 151.215297891;
    position.height = 41.2345;
    if (size > 0 && data[0] % 2) position.sdn = position.sde = position.sdu = 0.02;
    const geotagged_photo copy = geotagged_jpeg(bytes, position);
    require(copy.bytes.empty() != copy.problem.empty(), "not exactly one of copy and reason");
    require(copy.problem.find('\n') == std::string::npos, "reason of more than one line");
    if (copy.bytes.empty()) return 0;

    const auto before = image_data(bytes);
    const auto after = image_data(bytes_of(copy.bytes));
    require(before && after && *before == *after, "image data changed");
    const photo_time time_before = read_photo_time_from_bytes(bytes, "photo.jpg");
    const photo_time time_after = read_photo_time_from_bytes(bytes_of(copy.bytes), "photo.jpg");
    require(!time_before.time || time_after.time == time_before.time, "the photo's time changed");

    position.latitude = 12.5;
    const geotagged_photo again = geotagged_jpeg(bytes_of(copy.bytes), position);
    require(again.problem.empty() ||
                again.problem.starts_with("its Exif segment would pass 64 KiB"),
            "a copy could not take another position: " + again.problem);
    return 0;
}
