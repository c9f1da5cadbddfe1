#pragma once

#include "epoch_time.hpp"
#include "event_range.hpp"
#include "input_file.hpp"
#include "mark_account.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// How the first pass reads an observation file.
struct mark_scan_request {
    std::string path;
    long long offset_ms = 0;
    bool shift_marks = true;  // the file's own valid marks are the events to place
    bool count_lines = false; // give each mark its line number
    std::size_t block_size = std::size_t{4} << 20;
    std::optional<file_state> state_before; // the file as it was when the run began, if noted
    std::function<void()> pump;             // called every few megabytes
};

// What the first pass found.
struct mark_scan_result {
    std::size_t valid = 0, invalid = 0;
    // The first valid mark whose time cannot be shifted, as "FILE, line N: reason".
    std::optional<std::string> shift_failure;
    file_state state;      // the file as it was read
    bool holds_cr = false; // whether any line ends with CR
    // The times of the first and the last observation epoch (flag 0 or 1), where they read.
    std::optional<date_time> first_epoch, last_epoch;
    // Where the valid marks lie after the offset against the epochs.
    event_span_check shifted_marks;
};

// Reads the observation file once and appends its time marks, valid and invalid, to marks.
mark_scan_result scan_marks(const mark_scan_request& request, std::deque<time_mark>& marks);

} // namespace tessivane
