#pragma once

#include "epoch_time.hpp"
#include "mark_account.hpp"
#include "status_pane.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// Checks the flight-record path, converts a ".txt" record to CSV and reads its event rows (or an
// MRK file's photo lines) as events; nullopt when the path is missing and the run stopped with a
// warning. After a conversion dji_fr_file names the CSV file.
std::optional<std::vector<record_event>>
load_flight_record(status_pane& pane, std::string& dji_fr_file, const std::string& script_path);

// Reads a flight-record CSV: every row whose second field is "Yes" becomes an event.
std::vector<record_event> read_flight_record_csv(const std::string& path, status_pane& pane);

// Reads a flight-record time stamp "YYYY/MM/DD hh:mm:ss.ffffff" (one to six decimals).
date_time parse_flight_stamp(std::string_view text);

// The suffix of a path's file name: from its last "." on, unless that dot is first or last.
std::string_view file_suffix(std::string_view path);

// The comment text that names the flight record the events came from.
std::string replacement_comment_text(std::string_view dji_fr_file);

// The output path of a run whose events came from a flight record.
std::string replaced_output_path(std::string_view log_file);

} // namespace tessivane
