/*
 * Copies the input's kept lines to the output in a single forward pass and puts events in between
 * by time. write_placed_output reads and filters the lines, while placer holds the cursor next_
 * and the epoch key of the event it points at. The cursor never goes back, so events are written
 * in the order of the job's list. The output is committed last, after the left-out count has been
 * reported.
 */
#include "event_placement.hpp"

#include "atomic_file.hpp"
#include "line_reader.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

constexpr std::size_t comment_line_index = 3;

// The output stream and the single forward cursor over the events still to place.
class placer {
  public:
    // The first event is taken up here, so an unreadable one throws before the input is opened.
    placer(const placement_job& job, atomic_file& out) : job_(job), out_(out) { take_up_next(); }

    void put_line(std::string_view text, bool has_break, std::size_t line_number) {
        try {
            // One line can release several events: those at 10 s and 11 s both go before an epoch
            // at 12 s. The bounds test comes first because key_ still belongs to the last event
            // once the list is used up.
            while (next_ < job_.events.size() && is_later_epoch(text, key_)) {
                put(job_.events[next_].text, true);
                ++next_;
                take_up_next();
            }
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(job_.input_path + ", line " + std::to_string(line_number) +
                                     ": " + e.what());
        }
        put(text, has_break);
    }

    void put_block(std::string_view whole_lines) {
        if (missing_break_) out_.write("\n"), missing_break_ = false;
        out_.write(whole_lines);
    }

    // Events the scan never placed are taken up and left out, as the cursor is at the end.
    std::size_t finish() {
        // Counted before the loop moves next_. With 5 events and next_ at 2 the result is 3, yet
        // only events 4 and 5 are reported below, as take_up_next already reported event 3.
        const std::size_t left_out = job_.events.size() - next_;
        while (next_ + 1 < job_.events.size()) {
            ++next_;
            job_.on_event_taken(next_ + 1);
        }
        return left_out;
    }

  private:
    void take_up_next() {
        if (next_ >= job_.events.size()) return;
        const located_event& event = job_.events[next_];
        try {
            key_ = epoch_key_of(event.text);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(event.origin + ": " + e.what());
        }
        job_.on_event_taken(next_ + 1);
    }

    void put(std::string_view text, bool has_break) {
        // A last line without a break gets one before anything follows it.
        if (missing_break_) out_.write("\n");
        out_.write(text);
        if (has_break) out_.write("\n");
        missing_break_ = !has_break;
    }

    const placement_job& job_;
    atomic_file& out_;
    std::size_t next_ = 0;
    epoch_key key_;
    bool missing_break_ = false;
};

} // namespace

std::size_t write_placed_output(const placement_job& job) {
    atomic_file out(job.output_path);
    placer place(job, out);
    line_reader reader(job.input_path);
    std::size_t next_pump = bytes_between_pumps;
    for (text_line line; reader.next(line);) {
        if (reader.line_number() == comment_line_index + 1) place.put_block(job.header_comments);
        if (classify_line(line.text) == line_class::kept)
            place.put_line(line.text, line.has_break, reader.line_number());
        if (reader.bytes_read() >= next_pump) {
            // Counting on from the bytes read gives one pump, not several, after a line longer
            // than the interval.
            next_pump = reader.bytes_read() + bytes_between_pumps;
            job.pump();
        }
    }
    if (reader.line_number() <= comment_line_index) place.put_block(job.header_comments);
    const std::size_t left_out = place.finish();
    job.on_placed(left_out);
    out.commit();
    return left_out;
}

} // namespace tessivane
