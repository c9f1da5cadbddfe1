#include "exif_reader.hpp"

#include "byte_source.hpp"
#include "exif_time_text.hpp"
#include "jpeg_segments.hpp"
#include "native_path.hpp"
#include "tiff_directory.hpp"

#include <vector>

namespace tessivane::metadata {

namespace {

// The time tags of a JPEG file's Exif block, which is read whole (at most 64 KiB).
time_tag_texts jpeg_time_tags(byte_source& file) {
    const exif_segment segment = find_exif_segment(file);
    if (!segment.problem.empty()) return {{}, {}, segment.problem};
    std::vector<unsigned char> block(segment.length);
    if (!file.read_at(segment.offset, block))
        return {{}, {}, "cannot be read at byte " + std::to_string(segment.offset)};
    span_source block_source(block);
    return read_time_tags(block_source, "Exif block");
}

// A camera tag's text without its trailing blanks; empty when it does not read, for the camera
// only tells photos apart and is no reason to lose the photo's time.
std::string camera_text(const tag_text& tag) {
    if (!tag.problem.empty()) return {};
    std::string text = tag.text;
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void take_tags(const time_tag_texts& texts, photo_time& photo) {
    take_time_from_tags(texts, photo);
    if (!texts.problem.empty()) return;
    photo.camera_make = camera_text(texts.camera[0]);
    photo.camera_model = camera_text(texts.camera[1]);
    photo.camera_serial = camera_text(texts.camera[2]);
}

photo_time read_from(byte_source& file, std::string name) {
    photo_time photo;
    photo.file_name = std::move(name);
    unsigned char start[2];
    if (file.size() < 2 || !file.read_at(0, start)) {
        photo.problem = file.size() == 0 ? "file is empty" : "file is too short for a photo";
        return photo;
    }
    if (start[0] == 0xff && start[1] == 0xd8)
        take_tags(jpeg_time_tags(file), photo);
    else if ((start[0] == 'I' && start[1] == 'I') || (start[0] == 'M' && start[1] == 'M'))
        take_tags(read_time_tags(file, "file"), photo);
    else
        photo.problem = "neither a JPEG nor a TIFF file";
    return photo;
}

} // namespace

photo_time read_photo_time(const std::filesystem::path& file) {
    file_source source(file);
    if (!source.problem().empty()) {
        photo_time photo;
        photo.file_name = text_of(file.filename());
        photo.problem = source.problem();
        return photo;
    }
    return read_from(source, text_of(file.filename()));
}

photo_time read_photo_time_from_bytes(std::span<const unsigned char> header, std::string name) {
    span_source source(header);
    return read_from(source, std::move(name));
}

} // namespace tessivane::metadata
