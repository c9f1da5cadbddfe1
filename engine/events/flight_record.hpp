#pragma once

#include "epoch_time.hpp"
#include "mark_account.hpp"
#include "status_pane.hpp"

#include <optional>
#include <string>
#include <string_view>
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

// Checks the flight-record path, converts a ".txt" record to CSV and reads its event rows (or an
// MRK file's photo lines) as events; nullopt when the path is missing and the run stopped with a
// warning. After a conversion dji_fr_file names the CSV file beside the record (also when the
// CSV went to a temporary file). Throws before the converter starts when the CSV would replace
// one of the kept files.
std::optional<std::vector<record_event>> load_flight_record(status_pane& pane,
                                                            std::string& dji_fr_file,
                                                            const record_conversion& conversion);

// The CSV that a ".txt" flight record is converted into: its name with the final ".txt" made
// ".csv".
std::string converted_csv_path(std::string_view txt_path);

// Reads a flight-record CSV: every row whose second field is "Yes" becomes an event. Messages name
// the file as shown_as when it is given.
std::vector<record_event> read_flight_record_csv(const std::string& path, status_pane& pane,
                                                 std::string_view shown_as = {});

// Reads a flight-record time stamp "YYYY/MM/DD hh:mm:ss.ffffff" (one to six decimals).
date_time parse_flight_stamp(std::string_view text);

// The suffix of a path's file name: from its last "." on, unless that dot is first or last.
std::string_view file_suffix(std::string_view path);

// The comment text that names the flight record the events came from.
std::string replacement_comment_text(std::string_view dji_fr_file);

// The output path of a run whose events came from a flight record.
std::string replaced_output_path(std::string_view log_file);

} // namespace tessivane
