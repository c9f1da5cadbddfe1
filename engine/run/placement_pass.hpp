#pragma once

#include "atomic_file.hpp"
#include "epoch_time.hpp"
#include "input_file.hpp"
#include "mark_account.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tessivane {

// The events a placement puts into the output, taken up one after the other.
class event_source {
  public:
    virtual ~event_source() = default;
    // How many events there are.
    virtual std::size_t count() const = 0;
    // The shifted event line of the next event, without its line break. The block of the file
    // being read (starting at file offset base) may hold the event's own line.
    virtual std::string next_line(std::string_view block, std::uint64_t base) = 0;
    // Passes over the next event: it is left out.
    virtual void skip() = 0;
    // Records where the event last taken up went.
    virtual void place_last(const placement& where) = 0;
};

// How the second pass writes the output.
struct placement_request {
    std::string path;            // the observation file
    file_state expected_state;   // as the first pass read it
    bool without_cr = false;     // the first pass found no CR in it
    std::string header_comments; // whole lines, added after the input's third line
    atomic_file* out = nullptr;  // nothing is written without one
    bool count_lines = false;    // give placed events their output line numbers
    std::size_t block_size = std::size_t{4} << 20;
    std::function<void()> pump;                // called every few megabytes
    std::function<void(std::size_t)> on_taken; // called with k as the k-th event is taken up
};

// Writes the observation file's lines in order without its time marks and their comment lines,
// with the run's comment lines after the third line, and puts each event in front of the first
// later epoch at or after one forward cursor. Returns how many events were left out because no
// later epoch came.
std::size_t place_events(const placement_request& request, event_source& events);

} // namespace tessivane
