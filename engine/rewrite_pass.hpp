#pragma once

#include "atomic_file.hpp"
#include "output_placer.hpp"
#include "time_marks.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// The rewrite of one observation file, made in as few passes as it can: the first pass finds the
// time marks and writes the output as far as the events allow, a second one finishes the output
// only when placement had to be suspended.
class rewrite_pass {
  public:
    struct request {
        std::string input_path;
        std::string output_path;
        std::string header_comments; // whole lines, added after the input's third line
        long long offset_ms = 0;
        // Events from elsewhere (unshifted); without them the file's valid time marks are used.
        std::optional<std::vector<located_event>> given_events;
        std::function<void()> pump; // called every few megabytes
        std::size_t max_held_bytes = std::size_t{16} << 20;
    };

    // Creates the output's temporary file.
    explicit rewrite_pass(request req);

    // Reads the whole input once.
    void first_pass();
    // Valid and invalid time marks of the input.
    std::size_t valid_marks() const { return valid_; }
    std::size_t invalid_marks() const { return invalid_; }
    // The first event whose time could not be shifted, as a message.
    const std::optional<std::string>& shift_failure() const { return shift_failure_; }
    // The placement; its events, progress and failure.
    output_placer& placer() { return placer_; }
    // Writes the rest of the output if placement was suspended; may add a placement failure.
    void second_pass_if_needed();
    // Puts the finished output in place.
    void commit() { out_.commit(); }

  private:
    void feed_block(std::string_view block, std::uint64_t base, bool collect);
    void find_marks(std::string_view text, const text_origin& origin, bool collect);
    void feed(std::string_view block, const text_origin& origin);
    void feed_lines(std::string_view block, std::size_t from, std::size_t to,
                    const text_origin& origin);
    void take_mark(std::string_view line, std::uint64_t offset);
    bool add_shifted(const located_event& event);
    void read_from(std::uint64_t offset, bool collect);

    request req_;
    atomic_file out_;
    output_placer placer_;
    std::size_t lines_before_comments_ = 3;
    std::size_t valid_ = 0, invalid_ = 0;
    std::optional<std::string> shift_failure_;
    // Where the block's '>' lines start, and those of a stretch of kept lines.
    std::vector<std::size_t> marks_, kept_marks_;
    // Scratch space for blocks whose line ends are converted.
    std::string converted_;
    std::vector<std::pair<std::size_t, std::uint64_t>> converted_starts_;
};

} // namespace tessivane
