/*
 * Performs the rewrite on a list of lines held in memory and, beside it, drives the real run on a
 * file, reporting both as a rewrite_outcome so that a test can compare them. In the plain rewrite
 * the comment lines go in first, then valid marks are taken out as events and invalid ones
 * dropped. The events are shifted by the offset and put back one by one, each before the first
 * later epoch. The pane text grows along with these steps, so their order shows in the result.
 */
#include "reference_rewrite.hpp"

#include "epoch_time.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace tessivane::testing {

namespace {

std::string without_break(const std::string& line) {
    return line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
}

// The pane must hold a line break already, since erase throws when rfind finds none. The text
// after the last break is swapped, so "moving events: 0%" becomes "moving events: 50%" while the
// lines above it stay.
void replace_last_line(std::string& pane, const std::string& text) {
    pane.erase(pane.rfind('\n'));
    pane += "\n" + text;
}

// Whether the file has observation epochs (flag 0 or 1) whose first and last times read, and no
// event lies within a minute of the span between them.
bool all_events_off_the_epochs(const std::vector<std::string>& contents,
                               const std::vector<std::string>& events) {
    std::string first, last;
    for (const std::string& line : contents) {
        const std::string text = without_break(line);
        // The flag stands at index 31, as in "> 2024 05 07 09 05 03.0000000  0  1", and the size
        // test keeps shorter lines from being indexed there.
        if (text.starts_with('>') && text.size() > 31 && (text[31] == '0' || text[31] == '1')) {
            if (first.empty()) first = text;
            last = text;
        }
    }
    if (first.empty()) return false;
    date_time from, to;
    try {
        from = parse_epoch_time(first) - std::chrono::minutes(1);
        to = parse_epoch_time(last) + std::chrono::minutes(1);
    } catch (const std::runtime_error&) {
        return false;
    }
    for (const std::string& event : events) {
        const date_time t = parse_epoch_time(event);
        // Both bounds count as near: with epochs from 09:05:00 to 09:10:00, one event at exactly
        // 09:04:00 is enough for false.
        if (t >= from && t <= to) return false;
    }
    return true;
}

} // namespace

// A warning clears the pane, while a failure keeps it as far as it got; output stays empty in both
// cases.
rewrite_outcome reference_rewrite(const std::string& bytes, long long offset,
                                  const std::string& comment_lines) {
    rewrite_outcome r;
    r.pane = "processing started\n loading RINEX file, please be patient\n";
    std::vector<std::string> contents = lf_lines(bytes);
    // In a file this short the comment goes behind the last line, which needs a break or the
    // comment would run on in the same line.
    if (contents.size() <= 3 && !contents.empty() && !contents.back().ends_with('\n'))
        contents.back() += "\n";
    std::vector<std::string> comments = lf_lines(comment_lines);
    contents.insert(contents.begin() + std::min<std::size_t>(3, contents.size()), comments.begin(),
                    comments.end());

    std::vector<std::string> result, events;
    std::size_t invalid = 0;
    for (const std::string& line : contents) {
        // For a line of blanks only, find_last_not_of gives npos, and adding 1 wraps it to 0, so
        // end is empty and matches no mark.
        const std::string text = without_break(line);
        // Blanks after the count never hide a mark.
        const std::string_view end =
            std::string_view(text).substr(0, text.find_last_not_of(' ') + 1);
        if (text.starts_with('>') && end.ends_with("5  1"))
            ++invalid;
        else if (text == " Time mark is not valid                                     COMMENT"
                         "             ")
            ;
        else if (text.starts_with('>') && end.ends_with("5  0"))
            events.push_back(text);
        else
            result.push_back(line);
    }
    contents = result;
    if (events.empty()) {
        r.warned = true;
        r.pane.clear();
        return r;
    }
    r.pane += "time marks, valid: " + std::to_string(events.size()) +
              ", invalid: " + std::to_string(invalid) + "\n";
    std::vector<std::string> events_off;
    try {
        for (const std::string& event : events)
            events_off.push_back(shift_event_line(event, offset));
    } catch (const std::runtime_error&) {
        r.failed = true;
        return r;
    }
    // The shifted times are tested, so an offset can move events away from the epochs or back
    // among them.
    if (all_events_off_the_epochs(contents, events_off)) {
        r.warned = true;
        r.pane.clear();
        return r;
    }
    if (offset != 0) r.pane += "time offset [ms]: " + std::to_string(offset) + "\n";
    r.pane += "moving events: 0%";
    // x is not reset between events: lines passed for one event are not searched again for the
    // next, even if that one is earlier. Once x reaches the end, all remaining events are left
    // out.
    std::size_t x = 0, y = 0, left_out = 0;
    try {
        for (const std::string& event : events_off) {
            const epoch_key key = epoch_key_of(event);
            ++y;
            // In the default rounding mode halves go to the even number: event 1 of 8 is 12.5 and
            // shows 12%, event 3 of 8 is 37.5 and shows 38%.
            const double percent = std::nearbyint(double(y) / double(events_off.size()) * 100.0);
            replace_last_line(
                r.pane, "moving events: " + std::to_string(static_cast<long long>(percent)) + "%");
            bool placed = false;
            while (x < contents.size()) {
                if (is_later_epoch(without_break(contents[x]), key)) {
                    contents.insert(contents.begin() + x, event + "\n");
                    placed = true;
                    break;
                }
                ++x;
            }
            if (!placed) ++left_out;
        }
    } catch (const std::runtime_error&) {
        r.failed = true;
        return r;
    }
    if (left_out == events_off.size()) {
        r.warned = true;
        r.pane.clear();
        return r;
    }
    // The progress line has no break of its own, so whatever follows it must begin with one.
    if (left_out > 0) r.pane += "\nevents left out, no later epoch: " + std::to_string(left_out);
    r.pane += "\nwriting output file\nprocessing finished\n";
    for (const std::string& line : contents)
        r.output += line;
    return r;
}

rewrite_outcome outcome_of_run(const std::string& path, long long offset, std::size_t block_size) {
    recording_view view;
    view.observation = path;
    view.offset = std::to_string(offset);
    run_context context = test_context();
    context.block_size = block_size;
    rewrite_outcome run;
    try {
        run.warned = process(view, context) == run_outcome::stopped_by_warning;
        run.pane = view.pane;
    } catch (const std::runtime_error& e) {
        // The pane without the failure's own line, whose description may quote the file.
        run.failed = true;
        const std::string failure_line = std::string("run failed: ") + e.what() + "\n";
        // Cutting by length is right only if the pane really ends with this line; otherwise the
        // logic_error passes on to the test instead of counting as a failed run.
        if (!view.pane.ends_with(failure_line))
            throw std::logic_error("no failure line: " + view.pane);
        run.pane = view.pane.substr(0, view.pane.size() - failure_line.size());
    }
    // The path must end in a four-character suffix such as ".obs": "f.obs" with offset -120 gives
    // "f_-120ms_offset.obs".
    const std::string output =
        path.substr(0, path.size() - 4) + "_" + std::to_string(offset) + "ms_offset.obs";
    if (exists(output)) run.output = read_bytes(output);
    return run;
}

} // namespace tessivane::testing
