/*
 * Serves positioned reads from memory or a file, checking each range against the known size first
 * and keeping the file's opening bytes for reuse.
 */
#include "byte_source.hpp"

#include <algorithm>

namespace tessivane::metadata {

bool span_source::read_at(std::uint64_t offset, std::span<unsigned char> out) {
    // Subtracting after the offset test avoids the wrap that offset + out.size() could make near
    // 2^64.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
}

bool file_source::read_at(std::uint64_t offset, std::span<unsigned char> out) {
    if (!problem_.empty() || offset > size_ || out.size() > size_ - offset) return false;
    if (out.empty()) return true;
    if (start_.empty() && size_ > 0) {
        start_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, first_bytes)));
        if (!read_from_file(0, start_)) {
            // Emptied so that the next call tries again instead of serving zeros.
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

} // namespace tessivane::metadata
