#include "geotagged_copy.hpp"

#include "atomic_file.hpp"
#include "byte_source.hpp"
#include "geotagged_jpeg.hpp"
#include "input_file.hpp"
#include "jpeg_segments.hpp"
#include "native_path.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessivane::metadata {

namespace {

namespace fs = std::filesystem;
// An input file read by position, for the segment walk.
class input_source : public byte_source {
  public:
    explicit input_source(const input_file& file) : file_(file), size_(file.state().size) {}
    std::uint64_t size() const override { return size_; }
    bool read_at(std::uint64_t offset, std::span<unsigned char> out) override {
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::size_t done = 0;
        while (done < out.size()) {
            const std::size_t got = file_.read_at(
                offset + done, reinterpret_cast<char*>(out.data()) + done, out.size() - done);
            if (got == 0) return false;
            done += got;
        }
        return true;
    }

  private:
    const input_file& file_;
    std::uint64_t size_;
};

// Where a JPEG's image data starts (its start-of-scan marker), if its segments read to it.
std::optional<std::uint64_t> image_data_start(byte_source& file) {
    unsigned char start[2];
    if (file.size() < 2 || !file.read_at(0, start) || start[0] != 0xff || start[1] != 0xd8)
        return std::nullopt;
    std::uint64_t scan = 0;
    unsigned char marker = 0;
    const jpeg_walk_end end = walk_jpeg_segments(file, [&](const jpeg_segment& segment) {
        scan = segment.start;
        marker = segment.marker;
        return true;
    });
    if (end.what != jpeg_walk_end::kind::image_data || marker != 0xda) return std::nullopt;
    return scan;
}

// Whether two files hold the same bytes from the given offsets to their ends.
bool same_rest(byte_source& a, std::uint64_t from_a, byte_source& b, std::uint64_t from_b) {
    if (a.size() - from_a != b.size() - from_b) return false;
    std::vector<unsigned char> piece_a(1 << 20), piece_b(1 << 20);
    for (std::uint64_t done = 0; done < a.size() - from_a;) {
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(piece_a.size(), a.size() - from_a - done));
        const std::span<unsigned char> span_a(piece_a.data(), n), span_b(piece_b.data(), n);
        if (!a.read_at(from_a + done, span_a) || !b.read_at(from_b + done, span_b) ||
            !std::equal(span_a.begin(), span_a.end(), span_b.begin()))
            return false;
        done += n;
    }
    return true;
}

// Makes the subfolder a copy named after its subfolder goes into, where there is none.
void make_copy_subfolder(const fs::path& target, const fs::path& folder) {
    const fs::path subfolder = target.parent_path();
    if (subfolder == folder) return;
    std::error_code error;
    if (!fs::is_directory(subfolder, error) && !fs::create_directories(subfolder, error) && error)
        throw std::runtime_error("cannot make the folder " + text_of(subfolder) + ": " +
                                 error.message());
}

} // namespace

void prepare_copy_folder(const fs::path& folder, const fs::path& photos_folder) {
    const std::string name = text_of(folder);
    std::error_code error;
    if (fs::equivalent(folder, photos_folder, error))
        throw std::runtime_error("the folder for the geotagged copies, " + name +
                                 ", is the photos folder");
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) throw std::runtime_error(name + " is not a folder");
        return;
    }
    if (!fs::create_directories(folder, error) && error)
        throw std::runtime_error("cannot make the folder " + name + ": " + error.message());
}

std::string write_geotagged_copy(const fs::path& photo, const fs::path& folder,
                                 const geotag_position& position, const std::string& name) {
    const std::string copy_name = name.empty() ? text_of(photo.filename()) : name;
    const auto photo_error = [&](const std::string& why) {
        return std::runtime_error(copy_name + ": " + why);
    };
    std::error_code error;
    const fs::path target = (folder / path_of(copy_name)).make_preferred();
    if (fs::equivalent(photo, target, error))
        throw photo_error("its copy would replace the photo itself");
    std::optional<input_file> in;
    try {
        in.emplace(text_of(photo));
    } catch (const std::runtime_error& e) {
        throw photo_error(e.what());
    }
    // Only the segments before the image data are read and rewritten; the image data is copied
    // inside the kernel where it can be.
    input_source source(*in);
    const auto scan = image_data_start(source);
    if (!scan) {
        // The reason, as the writer gives it.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(source.size()));
        const geotagged_photo refused = source.read_at(0, bytes)
                                            ? geotagged_jpeg(bytes, position)
                                            : geotagged_photo{{}, "cannot be read", {}};
        throw photo_error(refused.problem.empty() ? "its segments do not read" : refused.problem);
    }
    std::vector<unsigned char> head(static_cast<std::size_t>(*scan + 2));
    if (!source.read_at(0, head)) throw photo_error("cannot be read");
    const geotagged_photo copy = geotagged_jpeg(head, position);
    if (!copy.problem.empty()) throw photo_error(copy.problem);

    const fs::file_status there = fs::symlink_status(target, error);
    if (error && there.type() != fs::file_type::not_found)
        throw photo_error("cannot check " + text_of(target) + ": " + error.message());
    if (there.type() != fs::file_type::not_found) {
        file_source earlier(target);
        const auto earlier_scan =
            earlier.problem().empty() ? image_data_start(earlier) : std::nullopt;
        if (!earlier_scan || !same_rest(earlier, *earlier_scan, source, *scan))
            throw photo_error(text_of(target) + " is there already and is no earlier copy of it");
    }
    make_copy_subfolder(target, folder);
    atomic_file out(text_of(target));
    out.write(std::string_view(copy.bytes).substr(0, copy.bytes.size() - 2)); // all but FF DA
    out.write_from(in->descriptor(), *scan, source.size() - *scan);
    out.commit();
    return copy.note;
}

} // namespace tessivane::metadata
