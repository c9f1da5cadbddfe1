#pragma once

#include "epoch_time.hpp"
#include "flight_log_dialect.hpp"
#include "flight_log_times.hpp"
#include "mark_account.hpp"
#include "record_time.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// How the events of a log service's export are timed: from the row where its clock is tied to
// its milliseconds, by the milliseconds since that row.
struct export_timing {
    clock_reading tie;                                // the clock at that row
    std::vector<std::chrono::milliseconds> since_tie; // one for each event
};

// What a flight record's CSV holds: its events, with their times as read, and its dialect.
struct flight_record_csv {
    flight_log_dialect dialect = flight_log_dialect::converter;
    std::vector<record_event> events;
    std::optional<export_timing> timing; // for a log service's export
    std::vector<std::string> notes;      // what the reading noticed, for the status pane
    // The header row is the converter's own (source_line third), so the file is a record even
    // when no row follows it.
    bool converter_header = false;
};

// Reads a flight-record CSV. A file is read in an export's dialect only when its header row names
// every column of that export and its first data row reads so: each run of rows with the photo
// flag set is then one event, timed by its first row. Any other file is the converter's CSV,
// whatever its header row: every row whose second field is "Yes" is an event. A file that finds
// no event so, or has a row without a second field, and whose first lines come close to an
// export's header fails naming the columns it lacks. Calls pump after each event. Messages name
// the file as shown_as when it is given.
flight_record_csv read_flight_record_csv(const std::string& path, const std::function<void()>& pump,
                                         std::string_view shown_as = {});

// Reads the rows of an export's dialect after its header row; used by read_flight_record_csv.
flight_record_csv read_flight_log_export(const std::string& path, const flight_log_columns& columns,
                                         std::size_t header_line, const std::function<void()>& pump,
                                         const std::string& shown);

// Why a data row does not read in an export's dialect ("FILE, line N, column C: ..."); nullopt
// when every column the dialect needs reads.
std::optional<std::string> flight_log_row_problem(const flight_log_columns& columns,
                                                  std::string_view row, std::size_t line,
                                                  const std::string& shown);

// Sets each event's GPS time from its time as read, in the record time chosen or else the one the
// dialect says; returns the record time used. Throws std::runtime_error naming the file when the
// times are local and no record time was chosen.
record_time apply_record_time(std::vector<record_event>& events, flight_log_dialect dialect,
                              const std::optional<record_time>& chosen, const std::string& shown);

// The same for a whole record: an export's events are timed from its tie row in GPS time, so
// that the leap seconds of that moment count and none is lost between.
record_time apply_record_time(flight_record_csv& record, const std::optional<record_time>& chosen,
                              const std::string& shown);

// The CSV that a ".txt" flight record is converted into: its name with the final ".txt" made
// ".csv".
std::string converted_csv_path(std::string_view txt_path);

// Reads a flight-record time stamp "YYYY/MM/DD hh:mm:ss.ffffff" (one to six decimals).
date_time parse_flight_stamp(std::string_view text);

// The suffix of a path's file name: from its last "." on, unless that dot is first or last.
std::string_view file_suffix(std::string_view path);

// The comment text that names the flight record the events came from, and its time scale when
// that is not GPS time.
std::string replacement_comment_text(std::string_view dji_fr_file,
                                     std::string_view record_time = {});

// The output path of a run whose events came from a flight record.
std::string replaced_output_path(std::string_view log_file);

} // namespace tessivane
