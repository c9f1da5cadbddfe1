/*
 * Makes the first pass over an observation file, collecting its time marks and its first and last
 * epochs. scan_marks hands each block to a mark_scanner, which finds the lines beginning with '>'
 * by one of two routes, depending on whether the block may hold a CR; both end in look_at. There a
 * line is taken as an epoch, a valid or invalid mark, or neither, and valid marks are shifted on
 * trial if the request asks for it. Blocks have to arrive in file order, because the line count
 * and the epochs carry over, and finish has to come last.
 */
#include "mark_scan.hpp"

#include "text_blocks.hpp"
#include "time_marks.hpp"

#include <cstring>
#include <stdexcept>

namespace tessivane {

namespace {

constexpr std::size_t none = std::string_view::npos;

class mark_scanner {
  public:
    mark_scanner(const mark_scan_request& request, std::deque<time_mark>& marks,
                 mark_scan_result& result)
        : request_(request), marks_(marks), result_(result) {}

    // Looks at the lines of one block: LF only, or any line ends.
    void scan_block(const file_block& block) {
        if (block.may_hold_cr()) {
            result_.holds_cr = true;
            scan_any_line_ends(block.text, block.base);
        } else {
            scan_line_feeds(block.text, block.base);
        }
        // Only the block's last epoch is kept, so the pass stays one look per line.
        if (!last_epoch_in_block_.empty()) last_epoch_.assign(last_epoch_in_block_);
        // The view points into this block's text, so it is cleared once copied and never outlives
        // the block.
        last_epoch_in_block_ = {};
    }

    // The times of the first and last observation epochs, once every block is scanned.
    void finish() {
        result_.first_epoch = time_of(first_epoch_);
        result_.last_epoch = time_of(last_epoch_);
    }

  private:
    void scan_line_feeds(std::string_view block, std::uint64_t base) {
        std::size_t counted_to = 0;
        for (std::size_t start = find_marked_line(block, 0); start != none;) {
            const std::size_t end = line_end(block, start);
            if (request_.count_lines) {
                // Only the breaks since the last counted place are added, so no stretch of the
                // block is counted twice. With two breaks before a mark line_ is 2, and look_at
                // numbers the mark 3.
                line_ += count_line_feeds(block.substr(counted_to, start - counted_to));
                counted_to = start;
            }
            look_at(block.substr(start, end - start), base + start);
            start = find_marked_line(block, end + 1);
        }
        // Breaks after the last marked line still count, so that line_ is right where the next
        // block begins.
        if (request_.count_lines) line_ += count_line_feeds(block.substr(counted_to));
    }

    void scan_any_line_ends(std::string_view block, std::uint64_t base) {
        if (!request_.count_lines) {
            // Only the lines that begin with '>' need a look.
            for (std::size_t start = find_marked_line_any_ends(block, 0); start != none;) {
                const std::size_t end = line_end_any_ends(block, start);
                look_at(block.substr(start, end - start), base + start);
                // The search resumes at the break itself, not one past it as with LF only, since a
                // break here may be one character or two.
                start = find_marked_line_any_ends(block, end);
            }
            return;
        }
        line_cursor cursor{block};
        std::size_t start = 0;
        // start takes the cursor's place after each line, so it is the offset in the block at
        // which the next line begins.
        for (text_line line; cursor.next(line); start = cursor.pos) {
            if (line.text.starts_with('>')) look_at(line.text, base + start);
            if (line.has_break) ++line_;
        }
    }

    static std::optional<date_time> time_of(const std::string& epoch) {
        if (epoch.empty()) return std::nullopt;
        try {
            return parse_epoch_time(epoch);
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }

    void look_at(std::string_view text, std::uint64_t offset) {
        const line_class kind = classify_line(text);
        if (kind == line_class::kept) {
            // An observation epoch: flag 0 or 1 in column 32.
            if (text.size() > 31 && (text[31] == '0' || text[31] == '1')) {
                if (first_epoch_.empty()) {
                    first_epoch_.assign(text);
                    // Marks wait for the first epoch only; one that does not read ends the
                    // check, and nothing waits on.
                    if (const std::optional<date_time> first = time_of(first_epoch_)) {
                        result_.shifted_marks.set_first_epoch(*first);
                    } else {
                        checking_span_ = false;
                        // Drops the marks already waiting for a first epoch; with checking_span_
                        // off, no later mark is added either.
                        result_.shifted_marks = {};
                    }
                }
                last_epoch_in_block_ = text;
            }
            return;
        }
        if (kind != line_class::valid_mark && kind != line_class::invalid_mark) return;
        time_mark mark{};
        mark.offset = offset;
        // Zero means that lines are not counted; check_shift then works the number out from the
        // offset if it needs one.
        mark.line = request_.count_lines ? line_ + 1 : 0;
        mark.valid = kind == line_class::valid_mark;
        // Invalid marks are kept in the list too, so whoever walks it has to test valid.
        marks_.push_back(mark);
        if (!mark.valid) {
            ++result_.invalid;
            return;
        }
        ++result_.valid;
        // After the first failure no later mark is shifted, so the message names the earliest one
        // and shifted_marks lacks those that follow.
        if (request_.shift_marks && !result_.shift_failure) check_shift(text, mark);
    }

    void check_shift(std::string_view text, const time_mark& mark) {
        try {
            const date_time shifted = parse_epoch_time(shift_event_line(text, request_.offset_ms));
            if (checking_span_) result_.shifted_marks.add(shifted);
        } catch (const std::runtime_error& e) {
            // Without a running count, the line number is looked up only here, on failure, so an
            // ordinary pass does not pay for it.
            const std::size_t line =
                mark.line ? mark.line : line_number_at(request_.path, mark.offset);
            result_.shift_failure =
                request_.path + ", line " + std::to_string(line) + ": " + e.what();
        }
    }

    const mark_scan_request& request_;
    std::deque<time_mark>& marks_;
    mark_scan_result& result_;
    std::uint64_t line_ = 0; // line breaks before the place being looked at
    std::string first_epoch_, last_epoch_;
    bool checking_span_ = true;
    std::string_view last_epoch_in_block_;
};

} // namespace

mark_scan_result scan_marks(const mark_scan_request& request, std::deque<time_mark>& marks) {
    mark_scan_result result;
    block_reader reader(request.path, 0, request.block_size);
    result.state = reader.file().state();
    // Stops before any block is scanned when the file no longer matches the state noted at the
    // start of the run.
    if (request.state_before && *request.state_before != result.state)
        throw std::runtime_error(changed_while_read(request.path));
    mark_scanner scanner(request, marks, result);
    read_whole_file(reader, result.state, request.pump,
                    [&](const file_block& block) { scanner.scan_block(block); });
    scanner.finish();
    return result;
}

} // namespace tessivane
