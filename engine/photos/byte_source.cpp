/*
 * Serves reads at any offset from memory or from a file, filling the whole span asked for or
 * returning false. The file source keeps the file's first bytes after the first read and answers
 * from them where it can; other reads go to the file.
 */
#include "byte_source.hpp"

#include <algorithm>
#include <system_error>

namespace tessivane::photos {

bool span_source::read_at(std::uint64_t offset, std::span<unsigned char> out) {
    // Testing the offset first keeps the subtraction from wrapping. Of 10 bytes, 4 at offset 8
    // fail, since 2 are left.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

file_source::file_source(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        problem_ = "cannot be read: " + error.message();
        return;
    }
    size_ = size;
    // Unbuffered: every read takes only the bytes asked for, straight from the file.
    in_.rdbuf()->pubsetbuf(nullptr, 0);
    in_.open(file, std::ios::binary);
    if (!in_) problem_ = "cannot be opened";
}

bool file_source::read_at(std::uint64_t offset, std::span<unsigned char> out) {
    if (!problem_.empty() || offset > size_ || out.size() > size_ - offset) return false;
    if (out.empty()) return true;
    if (start_.empty() && size_ > 0) {
        start_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, first_bytes)));
        if (!read_from_file(0, start_)) {
            // Emptied so that the next call tries the file again instead of serving bytes that
            // were not read.
            start_.clear();
            return false;
        }
    }
    if (offset + out.size() <= start_.size()) {
        std::copy_n(start_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    }
    return read_from_file(offset, out);
}

bool file_source::read_from_file(std::uint64_t offset, std::span<unsigned char> out) {
    // An earlier short read leaves the stream failed, and seekg() would then do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return in_.gcount() == static_cast<std::streamsize>(out.size());
}

} // namespace tessivane::photos
