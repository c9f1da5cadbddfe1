#include "process.hpp"

#include "atomic_file.hpp"
#include "background_copy.hpp"
#include "derived_paths.hpp"
#include "epoch_time.hpp"
#include "event_range.hpp"
#include "event_sources.hpp"
#include "file_checks.hpp"
#include "flight_record.hpp"
#include "flight_record_loading.hpp"
#include "header_comment.hpp"
#include "input_file.hpp"
#include "mark_scan.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "offset_text.hpp"
#include "placement_pass.hpp"
#include "status_pane.hpp"
#include "time_system.hpp"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tessivane {

namespace {

constexpr std::string_view observation_placeholder = "please select RINEX file";

// Whole percent of events taken up, halves to the even neighbour.
std::string percent_text(std::size_t taken, std::size_t total) {
    const double percent = std::nearbyint(double(taken) / double(total) * 100.0);
    return std::to_string(static_cast<long long>(percent));
}

std::string backup_path_for(const std::string& log_file) {
    return beside_observation_file(log_file, "_backup");
}

// Starts the backup beside the input, noting the input's state first; the run reads the input
// meanwhile.
std::unique_ptr<background_copy> start_backup(const std::string& log_file,
                                              std::optional<file_state>& state_before) {
    const std::string backup = backup_path_for(log_file);
    if (backup == log_file)
        throw std::runtime_error("cannot back up " + log_file +
                                 ": its file name holds no \".obs\" and does not end in \".rnx\" "
                                 "or \".YYo\"");
    require_regular_file(log_file);
    state_before = state_of(log_file);
    return std::make_unique<background_copy>(log_file, backup);
}

std::string output_path_for(const std::string& log_file, long long offset, bool replaced) {
    if (replaced) return replaced_output_path(log_file);
    std::string piece = "_";
    piece += std::to_string(offset);
    piece += "ms_offset";
    return beside_observation_file(log_file, piece);
}

// How a flight record is converted: never over the observation file, its backup or its output,
// and into a temporary file when the run writes nothing.
record_conversion conversion_for(const run_context& context, const std::string& log_file) {
    record_conversion conversion;
    conversion.script_path = context.script_path;
    conversion.into_temporary = !context.write_files;
    if (!log_file.empty() && log_file != observation_placeholder)
        conversion.kept_files = {log_file, backup_path_for(log_file),
                                 replaced_output_path(log_file)};
    return conversion;
}

// The files of a run that its photo table may not replace. The output is among them when the
// offset reads; when it does not, the run stops at it before writing any output.
std::vector<run_file> files_of_run(run_view& view, const std::string& log_file,
                                   const std::string& record) {
    const bool replacing = view.flight_record_mode();
    std::vector<run_file> files = {{log_file, "the observation file"},
                                   {backup_path_for(log_file), "its backup"}};
    try {
        const long long offset = parse_offset_ms(view.offset_text());
        files.push_back({output_path_for(log_file, offset, replacing), "its output"});
    } catch (const std::runtime_error&) {
    }
    if (replacing) {
        files.push_back({record, "the flight record"});
        if (file_suffix(record) == ".txt")
            files.push_back({converted_csv_path(record), "the flight record's CSV"});
    }
    return files;
}

// Whole-line comments the run adds after the input's third line.
std::string header_comments(long long offset, const run_context& context, bool replacing,
                            const std::string& dji_fr_file, const std::string& record_time) {
    std::string lines = comment_lines(manipulation_comment_text(offset, context.local_time()));
    if (replacing) lines += comment_lines(replacement_comment_text(dji_fr_file, record_time));
    return lines;
}

// The times of the observation file's own valid marks, read again from the file: the run keeps
// no more of them than where they are.
std::vector<date_time> own_mark_times(const mark_account& account) {
    std::vector<date_time> times;
    const input_file observation(account.observation_path);
    for (const time_mark& mark : account.marks) {
        if (!mark.valid) continue;
        try {
            times.push_back(parse_epoch_time(observation.line_at(mark.offset)));
        } catch (const std::runtime_error&) {
        } // a mark whose time does not read tells nothing of the record's time
    }
    return times;
}

// The warning for a run whose events all lie outside the observation file's epochs, if they do.
std::optional<std::string> off_span_warning_for(const mark_account& account,
                                                const mark_scan_result& found, bool replacing,
                                                bool from_mrk, const record_time& used) {
    if (!found.first_epoch || !found.last_epoch) return std::nullopt;
    const epoch_span span{*found.first_epoch, *found.last_epoch};
    std::optional<events_off_span> off = found.shifted_marks.off(span);
    if (replacing) {
        std::vector<date_time> times;
        for (const record_event& event : account.record_events)
            times.push_back(event.time + std::chrono::milliseconds(account.offset_ms));
        off = events_off(times, span);
    }
    if (!off) return std::nullopt;
    if (!replacing) return off_span_warning("the time marks", *off);
    if (from_mrk) return off_span_warning("the MRK file's events", *off);
    return off_span_warning("the flight record's events", *off) +
           record_time_hint(account.record_events, account.offset_ms, used, span,
                            own_mark_times(account));
}

// The first pass: every time mark of the observation file into the account.
mark_scan_result read_marks(const run_context& context, mark_account& account, bool own_marks,
                            const std::optional<file_state>& state_before,
                            const std::function<void()>& pump) {
    mark_scan_request scan;
    scan.path = account.observation_path;
    scan.offset_ms = account.offset_ms;
    scan.shift_marks = own_marks;
    scan.count_lines = account.lines_counted;
    scan.block_size = context.block_size;
    scan.state_before = state_before;
    scan.pump = pump;
    return scan_marks(scan, account.marks);
}

// The second pass: the output written with every event placed, the progress line kept up to
// date. Returns how many events were left out.
std::size_t place_all(status_pane& pane, const run_context& context, mark_account& account,
                      const mark_scan_result& found, std::size_t event_count, atomic_file* out,
                      std::string comments, bool replacing) {
    std::string shown = "0";
    placement_request placing;
    placing.path = account.observation_path;
    placing.expected_state = found.state;
    placing.without_cr = !found.holds_cr;
    placing.header_comments = std::move(comments);
    placing.out = out;
    placing.count_lines = account.lines_counted;
    placing.block_size = context.block_size;
    placing.pump = [&] { pane.pump(); };
    placing.on_taken = [&](std::size_t taken) {
        // The line is rewritten only when its text changes; the pump comes for every event.
        if (std::string now = percent_text(taken, event_count); now != shown) {
            shown = std::move(now);
            pane.replace_last_line("moving events: " + shown + "%");
        }
        pane.show_end();
        pane.pump();
    };
    if (replacing) {
        record_events events(account.record_events, account.offset_ms);
        return place_events(placing, events);
    }
    observation_events events(account.observation_path, account.marks, found.valid,
                              account.offset_ms);
    return place_events(placing, events);
}

run_outcome run(run_view& view, status_pane& pane, const run_context& context,
                mark_account& account) {
    pane.clear();
    pane.append("processing started\n");
    pane.pump();
    // A photos folder that cannot be read fails the run before anything is written.
    photo_step* const photos = context.photos.get();
    if (photos) photos->read_photos();

    const std::string log_file = without_line_breaks(view.observation_path());
    std::string dji_fr_file = without_line_breaks(view.flight_record_path());
    if (photos && context.write_files && !log_file.empty() && log_file != observation_placeholder)
        photos->refuse_table_over(log_file, files_of_run(view, log_file, dji_fr_file));

    record_time used_time;
    if (view.flight_record_mode()) {
        const std::optional<record_time> chosen_time = parse_record_time(view.record_time_text());
        account.record_given = dji_fr_file;
        std::optional<loaded_record> read =
            load_flight_record(pane, dji_fr_file, conversion_for(context, log_file), chosen_time);
        if (!read) return run_outcome::stopped_by_warning;
        account.record_events = std::move(read->events);
        account.record_path = dji_fr_file;
        used_time = read->time;
        if (used_time != record_time{}) account.record_time = record_time_text(used_time);
    }

    const long long offset = parse_offset_ms(view.offset_text());
    account.offset_ms = offset;

    if (log_file.empty() || log_file == observation_placeholder) {
        pane.warn("please select observation file");
        return run_outcome::stopped_by_warning;
    }
    account.observation_path = log_file;
    // The backup is copied while the file is read. The loading line shows once the backup is
    // made, and a backup failure comes before anything the reading finds, as if the two had run
    // one after the other.
    std::unique_ptr<background_copy> backup;
    std::optional<file_state> state_before;
    if (context.write_files) {
        backup = start_backup(log_file, state_before);
    } else {
        require_regular_file(log_file);
    }
    bool loading_shown = false;
    const auto show_loading = [&] {
        if (backup) backup->wait([&] { pane.pump(); });
        pane.append(" loading RINEX file, please be patient\n");
        pane.pump();
        loading_shown = true;
    };
    if (!backup) show_loading();
    const auto pump = [&] {
        if (!loading_shown && backup->ended()) show_loading();
        pane.pump();
    };

    // The flight-record points after reading the file are all decided here, once.
    const bool replacing = view.flight_record_mode();
    // MRK photo times are GPS time, and the observation file often has no time marks of its own.
    const bool from_mrk = replacing && is_mrk_path(dji_fr_file);
    if (!replacing) {
        account.record_events.clear();
        account.record_path.clear();
        account.record_given.clear();
        account.record_time.clear();
    }
    account.lines_counted = context.account != nullptr;
    mark_scan_result found;
    std::exception_ptr reading_failure;
    try {
        if (from_mrk) require_gps_time(log_file);
        found = read_marks(context, account, !replacing, state_before, pump);
    } catch (const run_cancelled&) {
        throw;
    } catch (...) {
        reading_failure = std::current_exception();
    }
    if (!loading_shown) show_loading();
    if (reading_failure) std::rethrow_exception(reading_failure);

    // Replaced marks are not needed: the record's events take their place.
    if (found.valid == 0 && !replacing) {
        pane.warn("no valid events found in observation file");
        return run_outcome::stopped_by_warning;
    }
    std::size_t event_count = found.valid;
    std::optional<std::string> shift_failure = found.shift_failure;
    if (replacing) {
        event_count = account.record_events.size();
        shift_failure = first_unshiftable(account.record_events, account.record_path, offset);
        pane.append("time marks replaced, valid: " + std::to_string(event_count) + "\n");
        if (found.valid == 0)
            pane.append("time marks of the observation file, valid: 0, invalid: " +
                        std::to_string(found.invalid) +
                        ": replaced by the flight record's events\n");
    } else {
        pane.append("time marks, valid: " + std::to_string(found.valid) +
                    ", invalid: " + std::to_string(found.invalid) + "\n");
    }
    if (shift_failure) throw std::runtime_error(*shift_failure);
    if (const auto warning = off_span_warning_for(account, found, replacing, from_mrk, used_time)) {
        pane.warn(*warning);
        return run_outcome::stopped_by_warning;
    }
    if (offset != 0) pane.append("time offset [ms]: " + std::to_string(offset) + "\n");
    if (event_count == 0) throw std::runtime_error("no events to place");

    std::optional<atomic_file> out;
    if (context.write_files) out.emplace(output_path_for(log_file, offset, replacing));
    pane.append("moving events: 0%");
    const std::size_t left_out = place_all(
        pane, context, account, found, event_count, out ? &*out : nullptr,
        header_comments(offset, context, replacing, dji_fr_file, account.record_time), replacing);

    // With every event left out the output would hold no time mark: it is dropped unwritten.
    if (left_out == event_count) {
        pane.warn(all_left_out_warning(events_named(replacing, from_mrk)));
        return run_outcome::stopped_by_warning;
    }
    if (left_out > 0) pane.append("\nevents left out, no later epoch: " + std::to_string(left_out));
    pane.append("\nwriting output file\n");
    if (out) {
        out->commit([&] { pane.pump(); });
        if (context.written_output)
            *context.written_output = output_path_for(log_file, offset, replacing);
    }
    pane.append("processing finished\n");
    pane.show_end();
    if (photos) photos->report(pane, context.write_files, account);
    return run_outcome::finished;
}

} // namespace

run_outcome process(run_view& view, const run_context& context) {
    status_pane pane(view);
    mark_account own_account;
    mark_account& account = context.account ? *context.account : own_account;
    account = mark_account{};
    try {
        return run(view, pane, context, account);
    } catch (const run_cancelled&) {
        throw;
    } catch (const std::exception& e) {
        pane.report_failure(e.what());
        throw std::runtime_error(e.what());
    }
}

} // namespace tessivane
