#pragma once

#include "atomic_file.hpp"
#include "epoch_time.hpp"
#include "time_marks.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// Where the lines of a piece of LF text came from in the input file, for messages and resuming.
struct text_origin {
    std::uint64_t base = 0; // file offset of the piece's first byte, where the text is the file's
    // (text position, file offset) of every line start, where line ends were converted
    const std::vector<std::pair<std::size_t, std::uint64_t>>* line_starts = nullptr;
    std::size_t bias = 0;

    // The file offset of the line that starts at pos.
    std::uint64_t at(std::size_t pos) const;
    // The origin of the text from pos on.
    text_origin from(std::size_t pos) const;
};

// A placement that could not be made: which event was being placed, and why.
struct placement_failure {
    std::size_t event_number;
    std::string message;
};

// Writes the kept lines of the input and puts each event in front of the first later epoch at or
// after a single forward cursor. Events may still arrive while lines are written: lines after the
// last placed event are held back until the next event is known, since it may belong in front of
// any of them. When too much is held back, placement is suspended and later resumed from the
// file offset resume_offset() by a second pass over the rest of the file.
class output_placer {
  public:
    output_placer(atomic_file& out, std::string input_path, std::size_t max_held_bytes);

    // An event to place, already shifted; events arrive in the order they are placed.
    void add_event(located_event event);
    // No further events will arrive.
    void complete();
    // Kept input lines (LF line ends; only the file's last line may lack one), with the
    // positions of those that begin with '>'.
    void put_lines(std::string_view text, const text_origin& origin,
                   const std::vector<std::size_t>& marked);
    // Lines the run adds; they never receive an event.
    void put_added_lines(std::string_view text);
    // Stops all placement: the output will not be used.
    void abandon() { abandoned_ = true; }
    // Lets placement suspend itself once it holds back too much.
    void allow_suspend() { suspend_allowed_ = true; }

    // Sets how each event taken up is reported from now on.
    void on_event_taken(std::function<void(std::size_t)> report) { report_ = std::move(report); }
    // Where a second pass must start, if placement was suspended. At 0 the output was started
    // anew and the second pass must add the run's lines again.
    std::optional<std::uint64_t> resume_offset() const { return resume_offset_; }
    // Continues a suspended placement with the lines from resume_offset() on.
    void resume();
    // Ends placement: held lines are written, events still unplaced are taken up and left out.
    // Returns how many were left out.
    std::size_t finish();

    std::size_t events() const { return dropped_ + events_.size(); }
    std::size_t events_taken() const { return taken_; }
    const std::optional<placement_failure>& failure() const { return failure_; }

  private:
    bool pending() const { return next_ < events(); }
    const located_event& event(std::size_t index) const { return events_[index - dropped_]; }
    void drop_placed_events();
    bool qualifies(std::string_view line, std::uint64_t offset);
    void place_into(std::string_view text, const text_origin& origin,
                    const std::vector<std::size_t>& marked, std::size_t added_end = 0);
    void hold(std::string_view text, const text_origin& origin,
              const std::vector<std::size_t>& marked, std::size_t added_end = 0);
    void suspend();
    void emit(std::string_view text);
    void take_up_next();

    atomic_file& out_;
    std::string input_path_;
    std::size_t max_held_bytes_;
    std::function<void(std::size_t)> report_;
    std::deque<located_event> events_; // from event number dropped_ + 1 on
    std::size_t dropped_ = 0;
    std::size_t next_ = 0, taken_ = 0;
    epoch_key key_;
    bool complete_ = false, abandoned_ = false, suspended_ = false, suspend_allowed_ = false;
    bool ends_open_ = false; // the last line emitted or held has no line break
    std::optional<std::uint64_t> resume_offset_;
    std::optional<placement_failure> failure_;

    // Held-back lines, the positions of their '>' lines, and those lines' file offsets.
    std::string held_;
    std::vector<std::size_t> held_marked_;
    std::vector<std::pair<std::size_t, std::uint64_t>> held_starts_;
    std::uint64_t held_offset_ = 0;
    std::size_t held_added_end_ = 0;      // end of the run's own lines in held_, 0 if it has none
    std::vector<std::size_t> tail_marks_; // scratch: marks of lines held after a placement
    std::string rescan_;
    std::vector<std::size_t> rescan_marked_;
    std::vector<std::pair<std::size_t, std::uint64_t>> rescan_starts_;
};

} // namespace tessivane
