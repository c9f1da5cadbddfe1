#pragma once

#include "epoch_time.hpp"
#include "time_marks.hpp"

#include <functional>
#include <string>
#include <vector>

namespace tessivane {

// Everything the output pass needs besides the input file.
struct placement_job {
    std::string input_path;
    std::string output_path;
    std::string header_comments;       // whole lines, inserted as the fourth line on
    std::vector<located_event> events; // already shifted, in the order they are placed
    std::function<void(std::size_t)> on_event_taken; // called with 1..n as each event is taken up
    std::function<void()> pump;                      // called every few megabytes
    std::function<void(std::size_t)> on_placed;      // called with the left-out count before the
                                                     // output is put in place
};

// Writes the output: the input's kept lines with LF line ends, the header comments, and each
// event in front of the first later epoch at or after the scan cursor. Returns how many events
// found no later epoch and were left out. The output appears only when complete.
std::size_t write_placed_output(const placement_job& job);

} // namespace tessivane
