#pragma once

#include "mark_account.hpp"
#include "record_time.hpp"
#include "status_pane.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// How a run has a ".txt" flight record converted to CSV.
struct record_conversion {
    std::string script_path; // where the converter is looked for first, and runs
    // Files the CSV must never replace: the observation file, its backup and its output.
    std::vector<std::string> kept_files;
    // Whether the CSV goes to a temporary file, removed once read, so that nothing is written.
    bool into_temporary = false;
};

// The events of a flight record, in GPS time, and the record time they were read in.
struct loaded_record {
    std::vector<record_event> events;
    record_time time;
};

// Checks the flight-record path, converts a ".txt" record to CSV and reads its events (or an MRK
// file's photo lines), reporting each step in the pane; nullopt when the path is missing or the
// converter's CSV holds no photo event, and the run stopped with a warning. After a conversion
// dji_fr_file names the CSV file beside the record (also when the CSV went to a temporary file).
// Throws before the converter starts when the CSV would replace one of the kept files, and when the
// converter fails.
std::optional<loaded_record> load_flight_record(status_pane& pane, std::string& dji_fr_file,
                                                const record_conversion& conversion,
                                                const std::optional<record_time>& chosen_time);

} // namespace tessivane
