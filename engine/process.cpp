/*
 * Runs one processing job on an observation file: reads the choices from the view, backs the file
 * up, passes it through rewrite_pass and commits the output at the end. Events come from the
 * file's own time marks or, in flight-record mode, from a flight record that replaces them. A run
 * ends in one of three ways: finished, stopped by a warning shown in the pane, or an exception
 * that process() reports and passes on. The pane is pumped throughout, including from within the
 * copy and the passes.
 */
#include "process.hpp"

#include "atomic_file.hpp"
#include "derived_paths.hpp"
#include "epoch_time.hpp"
#include "file_checks.hpp"
#include "flight_record.hpp"
#include "header_comment.hpp"
#include "offset_text.hpp"
#include "rewrite_pass.hpp"
#include "status_pane.hpp"
#include "time_marks.hpp"

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace tessivane {

namespace {

namespace fs = std::filesystem;

// run() treats this text in the path field the same as an empty path.
constexpr std::string_view observation_placeholder = "please select RINEX file";

// Whole percent of events taken up, halves to the even neighbour.
std::string percent_text(std::size_t taken, std::size_t total) {
    // With the default rounding mode 1 of 8 (12.5) gives 12 and 3 of 8 (37.5) gives 38. The total
    // must not be zero, which run() checks before showing progress.
    const double percent = std::nearbyint(double(taken) / double(total) * 100.0);
    return std::to_string(static_cast<long long>(percent));
}

void write_backup(const std::string& log_file, status_pane& pane) {
    const std::string backup = replace_in_file_name(log_file, ".obs", "_backup.obs");
    // An unchanged name means there was nothing to replace, and the copy would then have the log
    // file as its own target.
    if (backup == log_file)
        throw std::runtime_error("cannot back up " + log_file +
                                 ": its file name holds no \".obs\"");
    require_regular_file(log_file);
    copy_file_atomically(log_file, backup, [&] { pane.pump(); });
}

// For a.obs and an offset of 120 the name becomes a_120ms_offset.obs; an offset of 0 is written
// out as well. When events are replaced, the offset does not appear in the arguments that form the
// name.
std::string output_path_for(const std::string& log_file, long long offset, bool replaced) {
    if (replaced) return replaced_output_path(log_file);
    std::string ending = "_";
    ending += std::to_string(offset);
    ending += "ms_offset.obs";
    return replace_in_file_name(log_file, ".obs", ending);
}

run_outcome run(run_view& view, status_pane& pane, const run_context& context) {
    pane.clear();
    pane.append("processing started\n");
    pane.pump();

    const std::string log_file = without_line_breaks(view.observation_path());
    std::string dji_fr_file = without_line_breaks(view.flight_record_path());

    std::vector<located_event> events_fr;
    if (view.flight_record_mode()) {
        std::optional<std::vector<located_event>> read =
            load_flight_record(pane, dji_fr_file, context.script_path);
        if (!read) return run_outcome::stopped_by_warning;
        events_fr = std::move(*read);
    }

    // Read ahead of write_backup, so an exception here leaves no backup behind.
    const long long offset = parse_offset_ms(view.offset_text());

    if (log_file.empty() || log_file == observation_placeholder) {
        pane.warn("please select observation file");
        return run_outcome::stopped_by_warning;
    }
    write_backup(log_file, pane);

    pane.append(" loading RINEX file, please be patient\n");
    pane.pump();

    // The flight-record points after reading the file are all decided here, once.
    const bool replacing = view.flight_record_mode();
    rewrite_pass::request request;
    request.input_path = log_file;
    request.output_path = output_path_for(log_file, offset, replacing);
    request.header_comments =
        comment_lines(manipulation_comment_text(offset, context.local_time()));
    if (replacing) {
        request.header_comments += comment_lines(replacement_comment_text(dji_fr_file));
        // events_fr is empty from here on, and request is likewise given away to the pass below;
        // later steps rely on offset and replacing instead.
        request.given_events = std::move(events_fr);
    }
    request.offset_ms = offset;
    request.pump = [&] { pane.pump(); };
    request.max_held_bytes = context.max_held_bytes;
    rewrite_pass pass(std::move(request));
    pass.first_pass();

    // Applies in flight-record mode too: the observation file needs a valid mark of its own even
    // though its marks are being replaced.
    if (pass.valid_marks() == 0) {
        pane.warn("no valid events found in observation file");
        return run_outcome::stopped_by_warning;
    }
    output_placer& placer = pass.placer();
    if (replacing)
        pane.append("time marks replaced, valid: " + std::to_string(placer.events()) + "\n");
    else
        pane.append("time marks, valid: " + std::to_string(pass.valid_marks()) +
                    ", invalid: " + std::to_string(pass.invalid_marks()) + "\n");
    // Thrown only after the mark counts are in the pane, so the user sees them along with the
    // failure.
    if (pass.shift_failure()) throw std::runtime_error(*pass.shift_failure());
    if (offset != 0) pane.append("time offset [ms]: " + std::to_string(offset) + "\n");
    // Also keeps percent_text from dividing by zero.
    if (placer.events() == 0) throw std::runtime_error("no events to place");

    // Progress: the events the first pass took up are shown now, the rest as they are taken up.
    std::string shown = "0";
    pane.append("moving events: 0%");
    const auto show_progress = [&, total = placer.events()](std::size_t taken) {
        // The line is rewritten only when the whole percent changes: of 300 events the first
        // (0.33) still shows 0 and the second (0.67) shows 1.
        if (std::string now = percent_text(taken, total); now != shown) {
            shown = std::move(now);
            pane.replace_last_line("moving events: " + shown + "%");
        }
        pane.show_end();
        pane.pump();
    };
    // Replays the progress up to the event that failed before throwing, so the pane shows how far
    // placement got. Called after each pass, since either may record a failure.
    const auto fail_if_placement_failed = [&] {
        if (!placer.failure()) return;
        for (std::size_t k = 1; k <= placer.failure()->event_number; ++k)
            show_progress(k);
        throw std::runtime_error(placer.failure()->message);
    };
    fail_if_placement_failed();
    // The first pass ran without a progress callback, so its events are shown here; the callback
    // is set afterwards and covers those of the second pass.
    for (std::size_t k = 1; k <= placer.events_taken(); ++k)
        show_progress(k);
    placer.on_event_taken(show_progress);
    pass.second_pass_if_needed();
    fail_if_placement_failed();
    const std::size_t left_out = placer.finish();

    // The progress line has no line break of its own, so the texts that follow begin with one.
    if (left_out > 0) pane.append("\nevents left out, no later epoch: " + std::to_string(left_out));
    pane.append("\nwriting output file\n");
    // The only commit in the run: every warning or exception above leaves before reaching it.
    pass.commit();
    pane.append("processing finished\n");
    pane.show_end();
    return run_outcome::finished;
}

} // namespace

run_outcome process(run_view& view, const run_context& context) {
    status_pane pane(view);
    try {
        // Cancellation is caught first and passed on unreported. Other standard exceptions are
        // shown in the pane and rethrown as std::runtime_error with the same text, so a caller has
        // one type to handle.
        return run(view, pane, context);
    } catch (const run_cancelled&) {
        throw;
    } catch (const std::exception& e) {
        pane.report_failure(e.what());
        throw std::runtime_error(e.what());
    }
}

} // namespace tessivane
