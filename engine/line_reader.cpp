/*
 * Splits a file into lines that are views into one buffer, so no line is copied out. next looks
 * for a line end among the loaded bytes from begin_ to end_ and calls fill when it needs more.
 * fill moves the unread bytes to the front and may grow the buffer, which is why a line is valid
 * only until the next call.
 */
#include "line_reader.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tessivane {

namespace {
constexpr std::size_t block_size = 1 << 20;
// No RINEX line comes near this; a longer one means the file is not a text file of lines.
constexpr std::size_t max_line_length = std::size_t{64} << 20;
} // namespace

line_reader::line_reader(const std::string& path) : path_(path), buffer_(block_size) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    // Reads already come in large blocks, so a second buffer in stdio would only add a copy.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

line_reader::~line_reader() {
    if (file_) std::fclose(file_);
}

bool line_reader::fill() {
    if (eof_) return false;
    // next brings newline_ up to begin_ or beyond before it calls, so the subtraction cannot wrap.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        newline_ -= begin_;
        begin_ = 0;
    }
    // The buffer is full of one unfinished line: it doubles from 1 MiB up to 64 MiB, then gives
    // up.
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= max_line_length)
            throw std::runtime_error(path_ + ", line " + std::to_string(line_number_ + 1) +
                                     ": line longer than 64 MiB, not a text file of lines");
        buffer_.resize(buffer_.size() * 2);
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) {
        if (std::ferror(file_))
            throw std::runtime_error("cannot read " + path_ + ": " + std::strerror(errno));
        eof_ = true;
        return false;
    }
    const std::size_t old_end = end_;
    end_ += got;
    bytes_read_ += got;
    // No LF was found in the older bytes, so only the new ones are searched.
    if (newline_ == old_end) {
        const void* lf = std::memchr(buffer_.data() + old_end, '\n', got);
        newline_ = lf ? static_cast<const char*>(lf) - buffer_.data() : end_;
    }
    return true;
}

bool line_reader::next(text_line& line) {
    for (;;) {
        // Fetched anew in each round, since fill may have moved the buffer.
        char* const data = buffer_.data();
        // newline_ falls behind once its line is handed out. After a lone CR it still lies ahead
        // and is kept, without a new search.
        if (newline_ < begin_) {
            const void* lf = std::memchr(data + begin_, '\n', end_ - begin_);
            newline_ = lf ? static_cast<const char*>(lf) - data : end_;
        }
        const void* cr = std::memchr(data + begin_, '\r', newline_ - begin_);
        std::size_t stop = newline_, next = newline_ + 1;
        if (cr) {
            stop = static_cast<const char*>(cr) - data;
            if (stop + 1 == end_ && !eof_) { // the LF of a CR LF may still be unread
                fill();
                continue;
            }
            next = (stop + 1 < end_ && data[stop + 1] == '\n') ? stop + 2 : stop + 1;
        } else if (newline_ == end_) {
            if (!eof_) {
                fill();
                continue;
            }
            // A file that ends in a line break gives no extra empty line; leftover bytes without
            // one are the last line.
            if (begin_ == end_) return false;
            line = {std::string_view(data + begin_, end_ - begin_), false};
            begin_ = end_;
            ++line_number_;
            return true;
        }
        line = {std::string_view(data + begin_, stop - begin_), true};
        begin_ = next;
        ++line_number_;
        return true;
    }
}

} // namespace tessivane
