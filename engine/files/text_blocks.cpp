/*
 * Cuts a file into blocks that end at line breaks and offers helpers to walk the lines within
 * them. next returns the finished lines in buffer_ and calls read_more when only an unfinished one
 * is left. While the caller works on a block, the worker fills spare_ with the following piece,
 * and take_read_ahead then joins the two at the unfinished line. The job's results are read only
 * after wait has returned, so no lock is needed here.
 */
#include "text_blocks.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessivane {

namespace {
// No RINEX line comes near this; a longer one means the file is not a text file of lines.
constexpr std::size_t max_line_length = std::size_t{64} << 20;
} // namespace

block_reader::block_reader(const std::string& path, std::uint64_t offset, std::size_t block_size)
    : file_(path), block_size_(block_size), read_offset_(offset), buffer_(block_size),
      block_offset_(offset), next_offset_(offset) {}

void block_reader::read_more() {
    if (ahead_in_flight_) {
        take_read_ahead();
        return;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Still full, so one unfinished line takes the whole buffer: from the default 4 MiB it doubles
    // up to 64 MiB, and a line that fills that too is refused.
    if (end_ == buffer_.size()) {
        if (buffer_.size() >= max_line_length)
            throw std::runtime_error(path() +
                                     ": a line longer than 64 MiB, not a text file of lines");
        buffer_.resize(buffer_.size() * 2);
    }
    const std::size_t wanted = buffer_.size() - end_;
    const std::size_t got = file_.read_at(read_offset_, buffer_.data() + end_, wanted);
    if (got == 0) eof_ = true;
    read_offset_ += got;
    end_ += got;
    // The new bytes have not been searched for CR, so nothing is claimed about them.
    data_without_cr_ = false;
    // A full read means more is likely to follow.
    if (got == wanted && !ahead_off_) start_read_ahead();
}

void block_reader::start_read_ahead() {
    if (!ahead_) ahead_ = std::make_unique<worker_thread>();
    spare_.resize(room_before + block_size_);
    ahead_->start([this, offset = read_offset_, into = spare_.data() + room_before,
                   look_for_cr = !file_without_cr_] {
        ahead_got_ = file_.read_at(offset, into, block_size_);
        ahead_without_cr_ = look_for_cr && !std::memchr(into, '\r', ahead_got_);
    });
    ahead_in_flight_ = true;
}

void block_reader::take_read_ahead() {
    // Cleared before wait, which rethrows a failed read: the flag must not stand for a job that
    // has ended.
    ahead_in_flight_ = false;
    ahead_->wait();
    const std::size_t got = ahead_got_;
    const std::size_t left = end_ - begin_;
    // The next data is the leftover plus the new piece, so both must be without CR.
    data_without_cr_ = ahead_without_cr_ && !std::memchr(buffer_.data() + begin_, '\r', left);
    if (left <= room_before) {
        // The unfinished line goes in front of the new piece, and the buffers change places.
        std::memcpy(spare_.data() + room_before - left, buffer_.data() + begin_, left);
        std::swap(buffer_, spare_);
        // With 100 bytes left, they sit at 65436 and the piece at 65536, so the data is contiguous
        // though the piece never moved.
        begin_ = room_before - left;
        end_ = room_before + got;
    } else {
        // A line too long for the room: join the two, and read on without reading ahead.
        std::memmove(buffer_.data(), buffer_.data() + begin_, left);
        buffer_.resize(std::max(buffer_.size(), left + got));
        std::memcpy(buffer_.data() + left, spare_.data() + room_before, got);
        begin_ = 0;
        end_ = left + got;
        ahead_off_ = true;
    }
    read_offset_ += got;
    if (got == 0)
        eof_ = true;
    else if (!ahead_off_)
        start_read_ahead();
}

bool block_reader::next(std::string_view& block) {
    for (;;) {
        const std::string_view data(buffer_.data() + begin_, end_ - begin_);
        std::size_t cut = data.size();
        if (!eof_) {
            // End after the last break, but hold back a final CR whose LF may still be unread.
            std::size_t last = data.find_last_of("\r\n");
            // In "ab\ncd\r" the last break is the CR at 5, so the search goes back to the LF at 2
            // and cut becomes 3; "cd\r" waits for more data.
            if (last != std::string_view::npos && last + 1 == data.size() && data[last] == '\r')
                last = last == 0 ? std::string_view::npos : data.find_last_of("\r\n", last - 1);
            cut = last == std::string_view::npos ? 0 : last + 1;
        }
        if (cut == 0 && !eof_) {
            read_more();
            continue;
        }
        // At the end of the file the rest goes out even without a break; the answer is false only
        // when nothing remains.
        if (cut == 0) return false;
        block = data.substr(0, cut);
        begin_ += cut;
        block_offset_ = next_offset_;
        next_offset_ += cut;
        return true;
    }
}

void read_whole_file(block_reader& reader, const file_state& expected,
                     const std::function<void()>& pump,
                     const std::function<void(const file_block&)>& take) {
    constexpr std::uint64_t bytes_between_pumps = std::uint64_t{4} << 20;
    std::uint64_t next_pump = reader.end_offset() + bytes_between_pumps;
    for (std::string_view block; reader.next(block);) {
        take({block, reader.block_offset(), reader.block_without_cr()});
        if (reader.end_offset() >= next_pump) {
            next_pump = reader.end_offset() + bytes_between_pumps;
            if (pump) pump();
        }
    }
    if (reader.end_offset() != expected.size || reader.file().state() != expected)
        throw std::runtime_error(changed_while_read(reader.path()));
}

bool file_block::may_hold_cr() const {
    return !without_cr && std::memchr(text.data(), '\r', text.size());
}

bool line_cursor::next(text_line& line) {
    if (pos >= block.size()) return false;
    if (next_lf == unknown || next_lf < pos) {
        const void* lf = std::memchr(block.data() + pos, '\n', block.size() - pos);
        next_lf = lf ? static_cast<const char*>(lf) - block.data() : block.size();
    }
    const bool lf_found = next_lf < block.size();
    const char* const start = block.data() + pos;
    const std::size_t lf_at = next_lf - pos;
    const void* cr = std::memchr(start, '\r', lf_at);
    if (cr) {
        const std::size_t cr_at = static_cast<const char*>(cr) - start;
        line = {std::string_view(start, cr_at), true};
        // Takes CR LF as one break: in "ab\r\ncd" cr_at is 2 and lf_at is 3, so pos moves by 4.
        // Without the lf_found test, a CR that ends the block would push pos one past its end.
        pos += cr_at + (cr_at + 1 == lf_at && lf_found ? 2 : 1);
    } else {
        line = {std::string_view(start, lf_at), lf_found};
        pos += lf_at + (lf_found ? 1 : 0);
    }
    return true;
}

std::size_t find_marked_line(std::string_view block, std::size_t pos) {
    while (pos < block.size()) {
        if (block[pos] == '>') return pos;
        const void* hit = std::memchr(block.data() + pos, '>', block.size() - pos);
        if (!hit) return std::string_view::npos;
        pos = static_cast<const char*>(hit) - block.data();
        // The byte before exists: the one at the old pos was not '>', so the hit lies further on.
        if (block[pos - 1] == '\n') return pos;
        // A '>' inside a line rules out the rest of that line. Going on behind its LF keeps pos at
        // a line start, which the first test of the loop relies on.
        pos = line_end(block, pos) + 1;
    }
    return std::string_view::npos;
}

std::size_t find_marked_line_any_ends(std::string_view block, std::size_t pos) {
    while (pos < block.size()) {
        const void* hit = std::memchr(block.data() + pos, '>', block.size() - pos);
        if (!hit) return std::string_view::npos;
        pos = static_cast<const char*>(hit) - block.data();
        if (pos == 0 || block[pos - 1] == '\n' || block[pos - 1] == '\r') return pos;
        ++pos;
    }
    return std::string_view::npos;
}

std::size_t line_end_any_ends(std::string_view block, std::size_t pos) {
    const std::size_t end = block.find_first_of("\r\n", pos);
    return end == std::string_view::npos ? block.size() : end;
}

std::size_t line_end(std::string_view block, std::size_t pos) {
    const void* lf = std::memchr(block.data() + pos, '\n', block.size() - pos);
    return lf ? static_cast<const char*>(lf) - block.data() : block.size();
}

std::size_t count_line_feeds(std::string_view text) {
    // Eight bytes at a time: a byte's top bit ends up set exactly where the byte is LF.
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7full, lf = 0x0a0a0a0a0a0a0a0aull;
    const char* p = text.data();
    std::size_t n = text.size(), count = 0;
    while (n >= 8) {
        std::uint64_t sums = 0; // one counter per byte lane, so at most 255 rounds
        for (std::size_t round = 0; round < 255 && n >= 8; ++round, p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t x = word ^ lf;
            // For an LF, x is 0 in its lane, adding 0x7f leaves the top bit clear, and inversion
            // and shift give 1. For 'A', x is 0x4b, the sum 0xca has the top bit set, and the
            // result is 0. No lane's sum exceeds 0xfe, so none carries into the next.
            sums += ~(((x & low7) + low7) | x | low7) >> 7;
        }
        const std::uint64_t pairs =
            (sums & 0x00ff00ff00ff00ffull) + ((sums >> 8) & 0x00ff00ff00ff00ffull);
        // The four 16-bit lanes hold at most 510 each; the multiplication adds them up in the top
        // lane, where at most 2040 fits easily.
        count += (pairs * 0x0001000100010001ull) >> 48;
    }
    for (; n > 0; --n, ++p)
        count += *p == '\n';
    return count;
}

std::size_t line_number_at(const std::string& path, std::uint64_t offset) {
    block_reader reader(path);
    std::size_t number = 1;
    for (std::string_view block; reader.next(block);) {
        line_cursor cursor{block};
        // Counts the lines that start before offset: in "a\nb\nc", offset 4 passes those at 0 and
        // 2 and gives 3.
        for (text_line line; reader.block_offset() + cursor.pos < offset && cursor.next(line);)
            ++number;
        if (reader.block_offset() + block.size() >= offset) break;
    }
    return number;
}

} // namespace tessivane
