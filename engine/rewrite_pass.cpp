/*
 * Reads the input block by block and hands the placer two things: shifted events and stretches of
 * lines to keep. Within a block the order is fixed: CR line ends are converted, '>' lines are
 * located, valid marks become events, and then the text is fed. Positions in marks_ refer to the
 * block after conversion, and text_origin maps them back to file offsets. A second read repeats
 * the feeding without collecting, so marks are counted and events added only once.
 */
#include "rewrite_pass.hpp"

#include "epoch_time.hpp"
#include "text_blocks.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessivane {

namespace {
constexpr std::size_t none = std::string_view::npos;
}

// req_ is declared before out_ and placer_, so their initialisers read the stored request, not the
// moved-from parameter. Given events are shifted and added here, and complete() is called before
// any block is read.
rewrite_pass::rewrite_pass(request req)
    : req_(std::move(req)), out_(req_.output_path),
      placer_(out_, req_.input_path, req_.max_held_bytes) {
    if (!req_.given_events) return;
    for (const located_event& event : *req_.given_events)
        if (!add_shifted(event)) break;
    placer_.complete();
}

void rewrite_pass::first_pass() {
    read_from(0, true);
    // An input of fewer than three lines never brings the count to zero, so the header comments go
    // at its end.
    if (lines_before_comments_ > 0) placer_.put_added_lines(req_.header_comments);
    placer_.complete();
}

void rewrite_pass::second_pass_if_needed() {
    const std::optional<std::uint64_t> offset = placer_.resume_offset();
    if (!offset) return;
    placer_.resume();
    // Only a restart from offset 0 passes the first three lines again; from any other offset the
    // count is 0 and no header comments are added.
    lines_before_comments_ = *offset == 0 ? 3 : 0;
    read_from(*offset, false);
    if (lines_before_comments_ > 0) placer_.put_added_lines(req_.header_comments);
}

void rewrite_pass::read_from(std::uint64_t offset, bool collect) {
    block_reader reader(req_.input_path, offset);
    std::uint64_t next_pump = offset + bytes_between_pumps;
    for (std::string_view block; reader.next(block);) {
        feed_block(block, reader.block_offset(), collect);
        if (reader.block_offset() + block.size() >= next_pump) {
            next_pump = reader.block_offset() + block.size() + bytes_between_pumps;
            req_.pump();
        }
    }
}

void rewrite_pass::feed_block(std::string_view block, std::uint64_t base, bool collect) {
    text_origin origin{base, nullptr, 0};
    if (std::memchr(block.data(), '\r', block.size())) {
        // Line ends become LF; each line remembers where it started in the file.
        converted_.clear();
        converted_starts_.clear();
        line_cursor cursor{block};
        std::size_t start = 0;
        for (text_line line; cursor.next(line); start = cursor.pos) {
            // Pairs a position in the converted text with a file offset: for lines ab and cd, each
            // ending in CR LF, and base 100, the entries are (0, 100) and (3, 104).
            converted_starts_.emplace_back(converted_.size(), base + start);
            converted_ += line.text;
            if (line.has_break) converted_ += '\n';
        }
        block = converted_;
        origin.line_starts = &converted_starts_;
    }
    // The block's time marks are taken first: with its events known, the lines in front of
    // them need not wait.
    find_marks(block, origin, collect);
    feed(block, origin);
}

void rewrite_pass::find_marks(std::string_view text, const text_origin& origin, bool collect) {
    marks_.clear();
    for (std::size_t start = find_marked_line(text, 0); start != none;) {
        // Recorded even when nothing is collected, because feed_lines needs the positions in both
        // passes; its lower_bound relies on their ascending order.
        marks_.push_back(start);
        const std::size_t end = line_end(text, start);
        if (collect) {
            const std::string_view line = text.substr(start, end - start);
            const line_class kind = classify_line(line);
            if (kind == line_class::invalid_mark) ++invalid_;
            if (kind == line_class::valid_mark) take_mark(line, origin.at(start));
        }
        start = find_marked_line(text, end + 1);
    }
}

void rewrite_pass::feed(std::string_view block, const text_origin& origin) {
    std::size_t pos = 0;
    // The first lines go one by one, so the run's own lines land after the third.
    while (lines_before_comments_ > 0 && pos < block.size()) {
        const std::size_t end = std::min(line_end(block, pos) + 1, block.size());
        feed_lines(block, pos, end, origin);
        pos = end;
        // Suspending is first allowed once the header comments are out, so a later resume need not
        // add them.
        if (--lines_before_comments_ == 0) {
            placer_.put_added_lines(req_.header_comments);
            placer_.allow_suspend();
        }
    }
    feed_lines(block, pos, block.size(), origin);
}

void rewrite_pass::feed_lines(std::string_view block, std::size_t from, std::size_t to,
                              const text_origin& origin) {
    // Only lines that begin with '>' and the exact comment line can be taken out; the stretches
    // between them go to the placement whole, with the places of their '>' lines.
    const std::string_view text = block.substr(0, to);
    std::size_t kept_from = from;
    kept_marks_.clear();
    const auto put_kept = [&](std::size_t end) {
        placer_.put_lines(text.substr(kept_from, end - kept_from), origin.from(kept_from),
                          kept_marks_);
        kept_marks_.clear();
    };
    auto mark = std::lower_bound(marks_.begin(), marks_.end(), from);
    std::size_t comment = find_invalid_mark_comment(text, from);
    for (;;) {
        const std::size_t marked = mark != marks_.end() && *mark < to ? *mark : none;
        const std::size_t start = std::min(marked, comment);
        if (start == none) break;
        const std::size_t end = line_end(text, start);
        if (classify_line(text.substr(start, end - start)) == line_class::kept) {
            // Marks are relative to their stretch: after a dropped line whose LF is at 60,
            // kept_from is 61 and a kept '>' at 100 is stored as 39.
            kept_marks_.push_back(start - kept_from);
        } else {
            put_kept(start);
            // A dropped last line without LF has end equal to to; end + 1 would then make substr
            // throw in the final put_kept.
            kept_from = std::min(end + 1, to);
        }
        if (start == marked) ++mark;
        if (start == comment) comment = find_invalid_mark_comment(text, end + 1);
    }
    put_kept(to);
}

void rewrite_pass::take_mark(std::string_view line, std::uint64_t offset) {
    ++valid_;
    // Marks are counted even when given events take their place; after one failed shift no further
    // event is added.
    if (!req_.given_events && !shift_failure_)
        add_shifted({std::string(line), req_.input_path, offset});
}

bool rewrite_pass::add_shifted(const located_event& event) {
    try {
        located_event moved = event;
        moved.text = shift_event_line(event.text, req_.offset_ms);
        placer_.add_event(std::move(moved));
        return true;
    } catch (const std::runtime_error& e) {
        // The first event that cannot be shifted fails the run; the output will not be used.
        shift_failure_ = origin_of(event) + ": " + e.what();
        placer_.abandon();
        return false;
    }
}

} // namespace tessivane
