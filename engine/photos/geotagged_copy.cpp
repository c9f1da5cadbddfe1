/*
 * Writes a copy of a photo with a position added, under the same file name in another folder. The
 * folder is checked or made first; then each photo is read whole, given its position in memory and
 * written out through an atomic_file. A file already at the target is replaced only if its image
 * data shows it to be a copy of the same photo. Failures are thrown as runtime errors, those for a
 * photo starting with its file name.
 */
#include "geotagged_copy.hpp"

#include "atomic_file.hpp"
#include "byte_source.hpp"
#include "geotagged_jpeg.hpp"
#include "jpeg_segments.hpp"
#include "native_path.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessivane {

namespace {

namespace fs = std::filesystem;
using namespace photos;

// A file read whole, or why it cannot be.
struct whole_file {
    std::vector<unsigned char> bytes;
    std::string problem;
};

// Callers must look at problem before bytes: on failure the bytes are empty, which an empty file's
// would be too.
whole_file read_whole(const fs::path& path) {
    file_source source(path);
    if (!source.problem().empty()) return {{}, source.problem()};
    whole_file file;
    file.bytes.resize(static_cast<std::size_t>(source.size()));
    if (!source.read_at(0, file.bytes)) return {{}, "cannot be read"};
    return file;
}

// Where a JPEG's image data starts (its start-of-scan marker), if it has any.
std::optional<std::uint64_t> image_data_start(std::span<const unsigned char> bytes) {
    if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8) return std::nullopt;
    span_source source(bytes);
    std::uint64_t start = 0;
    const jpeg_walk_end end = walk_jpeg_segments(source, [&](const jpeg_segment& segment) {
        // Overwritten at each segment, so the last one visited remains. If none was, start stays 0
        // and the marker test below reads the 0xd8 checked above, which gives no result.
        start = segment.start;
        return true;
    });
    if (end.what != jpeg_walk_end::kind::image_data || bytes[start + 1] != 0xda)
        return std::nullopt;
    return start;
}

// Whether two JPEG files hold the same image data, byte for byte.
bool same_image_data(std::span<const unsigned char> a, std::span<const unsigned char> b) {
    // The comparison runs from start-of-scan to the end of the file, so differing metadata before
    // it does not matter. A file without image data matches nothing, not even itself.
    const auto start_a = image_data_start(a), start_b = image_data_start(b);
    if (!start_a || !start_b) return false;
    const auto rest_a = a.subspan(static_cast<std::size_t>(*start_a));
    const auto rest_b = b.subspan(static_cast<std::size_t>(*start_b));
    return std::equal(rest_a.begin(), rest_a.end(), rest_b.begin(), rest_b.end());
}

std::runtime_error photo_error(const fs::path& photo, const std::string& why) {
    return std::runtime_error(text_of(photo.filename()) + ": " + why);
}

} // namespace

void prepare_copy_folder(const fs::path& folder, const fs::path& photos_folder) {
    const std::string name = text_of(folder);
    std::error_code error;
    // Compares the folders themselves, not their spelling, so a link to the photos folder is
    // caught too.
    if (fs::equivalent(folder, photos_folder, error))
        throw std::runtime_error("the folder for the geotagged copies, " + name +
                                 ", is the photos folder");
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) throw std::runtime_error(name + " is not a folder");
        return;
    }
    // A false result without an error means the folder was there after all, which is fine.
    if (!fs::create_directories(folder, error) && error)
        throw std::runtime_error("cannot make the folder " + name + ": " + error.message());
}

void write_geotagged_copy(const fs::path& photo, const fs::path& folder,
                          const geotag_position& position) {
    const fs::path target = folder / photo.filename();
    std::error_code error;
    if (fs::equivalent(photo, target, error))
        throw photo_error(photo, "its copy would replace the photo itself");
    const whole_file original = read_whole(photo);
    if (!original.problem.empty()) throw photo_error(photo, original.problem);
    const geotagged_photo copy = geotagged_jpeg(original.bytes, position);
    if (!copy.problem.empty()) throw photo_error(photo, copy.problem);
    // Does not follow links, so a link that leads nowhere still counts as something at the target.
    // A missing target may set the error as well, hence the test of the type beside it.
    const fs::file_status there = fs::symlink_status(target, error);
    if (error && there.type() != fs::file_type::not_found)
        throw photo_error(photo, "cannot check " + text_of(target) + ": " + error.message());
    if (there.type() != fs::file_type::not_found) {
        const whole_file earlier = read_whole(target);
        if (!earlier.problem.empty() || !same_image_data(earlier.bytes, original.bytes))
            throw photo_error(photo,
                              text_of(target) + " is there already and is no earlier copy of it");
    }
    // The output is opened only after the checks above, so a refused photo leaves an existing
    // target as it was.
    atomic_file out(text_of(target));
    out.write(copy.bytes);
    out.commit();
}

} // namespace tessivane
