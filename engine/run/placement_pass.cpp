#include "placement_pass.hpp"

#include "line_ends.hpp"
#include "text_blocks.hpp"
#include "time_marks.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessivane {

namespace {

constexpr std::size_t none = std::string_view::npos;

// A piece of LF text and where its bytes are in the file.
struct lf_piece {
    std::string_view text;
    std::uint64_t base = 0; // file offset of the text's first byte
    // When line ends were converted: (text position, bytes the file holds more than the text
    // before that position), one entry from each CR LF made LF on.
    const std::vector<std::pair<std::size_t, std::uint64_t>>* removed = nullptr;

    bool converted() const { return removed != nullptr; }

    std::uint64_t offset_of(std::size_t pos) const {
        if (!removed || removed->empty()) return base + pos;
        const auto after =
            std::upper_bound(removed->begin(), removed->end(), pos,
                             [](std::size_t p, const std::pair<std::size_t, std::uint64_t>& e) {
                                 return p < e.first;
                             });
        return base + pos + (after == removed->begin() ? 0 : std::prev(after)->second);
    }
};

class placer {
  public:
    placer(const placement_request& request, event_source& events, int input_fd)
        : request_(request), events_(events), input_fd_(input_fd) {}

    void take_up_next() {
        if (taken_ == events_.count()) {
            pending_ = false;
            return;
        }
        event_line_ = events_.next_line(raw_block_, raw_base_);
        key_ = epoch_key_of(event_line_);
        ++taken_;
        pending_ = true;
        if (request_.on_taken) request_.on_taken(taken_);
    }

    void feed(const file_block& read) {
        const std::string_view block = read.text;
        const std::uint64_t base = read.base;
        raw_block_ = block;
        raw_base_ = base;
        if (!read.may_hold_cr()) {
            feed_piece({block, base, nullptr});
            return;
        }
        convert_line_ends(block);
        feed_piece({converted_, base, &removed_});
    }

    // After the last block: the run's lines if the file had fewer than four, and the events that
    // found no later epoch. Returns how many were left out.
    std::size_t finish() {
        if (lines_before_comments_ > 0) put_header_comments();
        // The rest can go nowhere: they are only counted and shown in the progress.
        const std::size_t left_out = pending_ ? events_.count() - taken_ + 1 : 0;
        while (taken_ < events_.count()) {
            events_.skip();
            ++taken_;
            if (request_.on_taken) request_.on_taken(taken_);
        }
        pending_ = false;
        return left_out;
    }

  private:
    // The block with every CR LF and lone CR made LF into converted_, noting where bytes went.
    void convert_line_ends(std::string_view block) {
        removed_.clear();
        if (!std::memchr(block.data(), '\n', block.size())) {
            // CR alone ends every line: the bytes stay where they are. (A loop the compiler can
            // vectorise, unlike std::replace.)
            converted_.resize(block.size());
            char* const out = converted_.data();
            for (std::size_t i = 0; i < block.size(); ++i)
                out[i] = block[i] == '\r' ? '\n' : block[i];
            return;
        }
        converted_.resize(block.size());
        char* const out = converted_.data();
        std::size_t in = 0, put = 0;
        for (;;) {
            const void* hit = std::memchr(block.data() + in, '\r', block.size() - in);
            const std::size_t cr =
                hit ? static_cast<const char*>(hit) - block.data() : block.size();
            std::memcpy(out + put, block.data() + in, cr - in);
            put += cr - in;
            if (!hit) break;
            out[put++] = '\n';
            in = cr + 1;
            if (in < block.size() && block[in] == '\n') {
                ++in;
                removed_.emplace_back(put, in - put);
            }
        }
        converted_.resize(put);
    }

    // The run's own lines; a last line without a break gets one first.
    void put_header_comments() {
        if (ends_open_) emit("\n");
        emit(request_.header_comments);
    }

    void feed_piece(const lf_piece& piece) {
        std::size_t pos = 0;
        // The first lines go one by one, so the run's own lines land after the third.
        while (lines_before_comments_ > 0 && pos < piece.text.size()) {
            const std::size_t end = std::min(line_end(piece.text, pos) + 1, piece.text.size());
            feed_lines(piece, pos, end);
            pos = end;
            if (--lines_before_comments_ == 0) put_header_comments();
        }
        feed_lines(piece, pos, piece.text.size());
    }

    // Only lines that begin with '>' and the exact comment line need a look; the stretches
    // between them go out whole.
    void feed_lines(const lf_piece& piece, std::size_t from, std::size_t to) {
        const std::string_view text = piece.text.substr(0, to);
        std::size_t written = from;
        std::size_t marked = find_marked_line(text, from);
        std::size_t comment = find_invalid_mark_comment(text, from);
        for (;;) {
            const std::size_t start = std::min(marked, comment);
            if (start == none) break;
            const std::size_t end = line_end(text, start);
            const std::string_view line = text.substr(start, end - start);
            if (classify_line(line) == line_class::kept) {
                if (pending_) {
                    const std::uint64_t at = piece.offset_of(start);
                    if (is_later(line, at)) {
                        emit_stretch(piece, written, start);
                        written = start;
                        place_before(line, at);
                    }
                }
            } else {
                emit_stretch(piece, written, start);
                written = std::min(end + 1, to);
            }
            if (start == marked) marked = find_marked_line(text, end + 1);
            if (start == comment) comment = find_invalid_mark_comment(text, end + 1);
        }
        emit_stretch(piece, written, to);
    }

    void place_before(std::string_view epoch, std::uint64_t epoch_offset) {
        do {
            const std::uint64_t line = output_lines_ + 1;
            emit(event_line_);
            emit("\n");
            events_.place_last({epoch_offset, request_.count_lines ? line : 0});
            take_up_next();
        } while (pending_ && is_later(epoch, epoch_offset));
    }

    bool is_later(std::string_view line, std::uint64_t offset) {
        try {
            return is_later_epoch(line, key_);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(request_.path + ", line " +
                                     std::to_string(line_number_at(request_.path, offset)) + ": " +
                                     e.what());
        }
    }

    // Input lines that go out unchanged: long stretches of the file's own bytes are copied
    // inside the kernel where LF is the line end written. Short ones are written from the block:
    // many small in-kernel copies cost more than the writes (on ext4, a 1 GiB file with a mark
    // every 50 kB took 0.5 s longer).
    void emit_stretch(const lf_piece& piece, std::size_t from, std::size_t to) {
        if (to - from < min_kernel_copy || piece.converted() || !request_.out ||
            request_.count_lines || !lf_is_native) {
            emit(piece.text.substr(from, to - from));
            return;
        }
        request_.out->write_from(input_fd_, piece.base + from, to - from);
        ends_open_ = piece.text[to - 1] != '\n';
    }

    void emit(std::string_view text) {
        if (text.empty()) return;
        if (request_.out) write_out(text);
        if (request_.count_lines) output_lines_ += count_line_feeds(text);
        ends_open_ = text.back() != '\n';
    }

    // Where LF is not the platform's line end (Windows), every LF goes out as the native one.
    void write_out(std::string_view lf_text) {
        if constexpr (lf_is_native) {
            request_.out->write(lf_text);
        } else {
            native_.clear();
            append_native_line_ends(native_, lf_text);
            request_.out->write(native_);
        }
    }

    static constexpr std::size_t min_kernel_copy = 1 << 20;

    const placement_request& request_;
    event_source& events_;
    int input_fd_;
    std::size_t lines_before_comments_ = 3;
    std::size_t taken_ = 0;
    bool pending_ = false, ends_open_ = false;
    std::string event_line_;
    epoch_key key_;
    std::uint64_t output_lines_ = 0;
    std::string converted_;
    std::string native_; // the text with native line ends, where those are not LF
    std::vector<std::pair<std::size_t, std::uint64_t>> removed_;
    std::string_view raw_block_; // the block being read, as it is in the file
    std::uint64_t raw_base_ = 0;
};

} // namespace

std::size_t place_events(const placement_request& request, event_source& events) {
    block_reader reader(request.path, 0, request.block_size);
    if (reader.file().state() != request.expected_state)
        throw std::runtime_error(changed_while_read(request.path));
    if (request.without_cr) reader.know_without_cr();
    placer placing(request, events, reader.file().descriptor());
    placing.take_up_next();
    read_whole_file(reader, request.expected_state, request.pump,
                    [&](const file_block& block) { placing.feed(block); });
    return placing.finish();
}

} // namespace tessivane
