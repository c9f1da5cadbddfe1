#include "atomic_file.hpp"

#include <cstring>

// The buffering in front of a file being written, the same on every platform.

namespace tessivane {

char* atomic_file::buffer() {
    if (!buffer_) buffer_.reset(new char[buffer_size]);
    return buffer_.get();
}

void atomic_file::flush_buffer() {
    if (used_) write_out(buffer_.get(), used_);
    used_ = 0;
}

void atomic_file::write(std::string_view bytes) {
    // Everything goes out in whole buffers: fewer, larger writes cost less than the copying.
    if (bytes.size() > buffer_size - used_) {
        flush_buffer();
        if (bytes.size() >= buffer_size) {
            write_out(bytes.data(), bytes.size());
            return;
        }
    }
    std::memcpy(buffer() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

} // namespace tessivane
