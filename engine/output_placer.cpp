/*
 * Merges events into the kept input lines while both are still arriving. With an event pending,
 * lines go straight to the output and each marked line is tested against that event's epoch key;
 * with none pending, lines are held until another event arrives or complete() says none will. A
 * new event sends the held lines through the same placement again. Once suspension is allowed,
 * holding more than the limit drops the held lines and records the file offset from which a second
 * pass must supply them, after resume().
 */
#include "output_placer.hpp"

#include "text_blocks.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tessivane {

namespace {
constexpr std::size_t none = std::string_view::npos;
} // namespace

std::uint64_t text_origin::at(std::size_t pos) const {
    if (!line_starts) return base + pos;
    // The entries must be sorted by text position. An offset of 0 sorts before any other at the
    // same position, so the search lands on the line's own entry.
    const auto hit = std::lower_bound(line_starts->begin(), line_starts->end(),
                                      std::pair<std::size_t, std::uint64_t>{pos + bias, 0});
    return hit == line_starts->end() ? base : hit->second;
}

// Lookups in the table go by position in the whole text, so a later piece shifts the bias: after
// from(40), position 10 is looked up as 50. Without a table the file offset itself moves.
text_origin text_origin::from(std::size_t pos) const {
    text_origin moved = *this;
    if (line_starts)
        moved.bias += pos;
    else
        moved.base += pos;
    return moved;
}

output_placer::output_placer(atomic_file& out, std::string input_path, std::size_t max_held_bytes)
    : out_(out), input_path_(std::move(input_path)), max_held_bytes_(max_held_bytes) {}

void output_placer::add_event(located_event event) {
    events_.push_back(std::move(event));
    // Goes on only when the new event is the one to place next: with 2 placed, next_ is 2 and the
    // third event makes events() 3. Otherwise an earlier one is still pending and this one waits
    // its turn.
    if (abandoned_ || suspended_ || next_ + 1 != events()) return;
    take_up_next();
    if (held_.empty()) return;
    // The new event may belong in front of any held line. The held lines move to the spare
    // buffers, whose room the lines held anew reuse.
    rescan_.swap(held_);
    rescan_marked_.swap(held_marked_);
    rescan_starts_.swap(held_starts_);
    // After the swap these hold what the last rescan left behind. They must be empty before
    // place_into(), which reads the spare buffers and may hold their tail here again.
    held_.clear();
    held_marked_.clear();
    held_starts_.clear();
    const std::size_t added_end = std::exchange(held_added_end_, 0);
    place_into(rescan_, text_origin{0, &rescan_starts_, 0}, rescan_marked_, added_end);
}

void output_placer::complete() {
    complete_ = true;
    if (!pending() && !abandoned_ && !suspended_) {
        emit(held_);
        held_.clear();
        held_marked_.clear();
        held_starts_.clear();
        held_added_end_ = 0;
    }
}

void output_placer::put_lines(std::string_view text, const text_origin& origin,
                              const std::vector<std::size_t>& marked) {
    place_into(text, origin, marked);
}

void output_placer::put_added_lines(std::string_view text) {
    if (abandoned_ || suspended_) return;
    // If the last line lacks its break, one is added first, or the new lines would run on from it.
    const std::string_view lines[] = {ends_open_ ? "\n" : "", text};
    for (std::string_view piece : lines) {
        if (piece.empty()) continue;
        if (!pending() && !complete_) {
            static const std::vector<std::size_t> no_marks;
            hold(piece, text_origin{}, no_marks, piece.size());
        } else {
            emit(piece);
        }
    }
}

void output_placer::resume() {
    resume_offset_.reset();
    suspended_ = false;
    take_up_next();
}

std::size_t output_placer::finish() {
    complete();
    // Events never taken up are still reported, so each number up to events() has had its report.
    for (std::size_t k = taken_ + 1; k <= events(); ++k) {
        taken_ = k;
        if (report_) report_(k);
    }
    return events() - next_;
}

bool output_placer::qualifies(std::string_view line, std::uint64_t offset) {
    try {
        return is_later_epoch(line, key_);
    } catch (const std::runtime_error& e) {
        // A line whose epoch cannot be read ends all placement; the message counts events from 1
        // and gives the line's number in the input file.
        failure_ = placement_failure{
            next_ + 1, input_path_ + ", line " +
                           std::to_string(line_number_at(input_path_, offset)) + ": " + e.what()};
        abandoned_ = true;
        return false;
    }
}

void output_placer::place_into(std::string_view text, const text_origin& origin,
                               const std::vector<std::size_t>& marked, std::size_t added_end) {
    if (abandoned_ || suspended_ || text.empty()) return;
    if (!pending()) {
        if (complete_)
            emit(text);
        else
            hold(text, origin, marked, added_end);
        return;
    }
    std::size_t marked_index = 0;
    // Moves forward only, so the marks must be in ascending order.
    const auto next_marked = [&](std::size_t pos) {
        while (marked_index < marked.size() && marked[marked_index] < pos)
            ++marked_index;
        return marked_index < marked.size() ? marked[marked_index] : none;
    };
    std::size_t written = 0;
    for (std::size_t start = next_marked(0); start != none;) {
        const std::size_t end = line_end(text, start);
        const std::string_view line = text.substr(start, end - start);
        // Several events can go in front of the same line: the next one is tested against it
        // before the cursor moves on.
        while (pending() && qualifies(line, origin.at(start))) {
            emit(text.substr(written, start - written));
            // The line itself is not written yet; it goes out behind the events, with the text
            // that follows.
            written = start;
            emit(event(next_).text);
            emit("\n");
            ++next_;
            drop_placed_events();
            take_up_next();
        }
        if (abandoned_) return;
        if (!pending()) {
            // Every known event is placed; the rest waits for the next one unless none can come.
            if (complete_) break;
            tail_marks_.clear();
            // Marks count from the start of the tail: with 300 bytes written, a mark at 340
            // becomes 40.
            for (std::size_t m : marked)
                if (m >= written) tail_marks_.push_back(m - written);
            hold(text.substr(written), origin.from(written), tail_marks_,
                 added_end > written ? added_end - written : 0);
            return;
        }
        start = next_marked(end + 1);
    }
    emit(text.substr(written));
}

void output_placer::hold(std::string_view text, const text_origin& origin,
                         const std::vector<std::size_t>& marked, std::size_t added_end) {
    if (text.empty()) return;
    // Where a second pass would start, so it is set by the first piece held and kept as more is
    // added.
    if (held_.empty()) held_offset_ = origin.at(0);
    // Counted from the start of held_, so it must be worked out before the text is appended, like
    // the marks below.
    if (added_end > 0) held_added_end_ = held_.size() + added_end;
    const auto keep_mark = [&](std::size_t pos) {
        held_marked_.push_back(held_.size() + pos);
        held_starts_.emplace_back(held_.size() + pos, origin.at(pos));
    };
    for (std::size_t m : marked)
        keep_mark(m);
    held_ += text;
    ends_open_ = text.back() != '\n';
    // Until suspension is allowed, the held text may grow past the limit.
    if (suspend_allowed_ && held_.size() > max_held_bytes_) suspend();
}

void output_placer::suspend() {
    suspended_ = true;
    if (held_added_end_ > 0) {
        // The run's own lines are among the held ones: the output starts anew.
        out_.restart();
        next_ = 0;
        ends_open_ = false;
        resume_offset_ = 0;
    } else {
        // What was written before the held lines stays, and the second pass continues behind it.
        resume_offset_ = held_offset_;
    }
    held_.clear();
    held_marked_.clear();
    held_starts_.clear();
    held_added_end_ = 0;
}

void output_placer::drop_placed_events() {
    // Placed events are needed again only if the output may still start anew, which it cannot
    // once the run's own lines are written.
    if (!suspend_allowed_ || held_added_end_ > 0) return;
    for (; dropped_ < next_; ++dropped_)
        events_.pop_front();
}

void output_placer::emit(std::string_view text) {
    // Also guards back(), which must not be called on empty text.
    if (text.empty()) return;
    out_.write(text);
    ends_open_ = text.back() != '\n';
}

void output_placer::take_up_next() {
    if (!pending()) return;
    // The key is needed for every event taken up, reported before or not, as qualifies() compares
    // lines with it.
    key_ = epoch_key_of(event(next_).text);
    // After a fresh start the events are taken up a second time; they are reported once.
    if (next_ + 1 <= taken_) return;
    taken_ = next_ + 1;
    if (report_) report_(taken_);
}

} // namespace tessivane
