/*
 * Each change of text goes to the view first and then updates at_line_start_, which report_failure
 * reads to decide whether a line break must come before its message.
 */
#include "status_pane.hpp"

#include <string>

namespace tessivane {

void status_pane::clear() {
    view_.clear_status();
    at_line_start_ = true;
}

void status_pane::append(std::string_view text) {
    // Empty text leaves the flag as it was, and back() below needs at least one character.
    if (text.empty()) return;
    view_.append_status(text);
    at_line_start_ = text.back() == '\n';
}

void status_pane::replace_last_line(std::string_view text) {
    view_.replace_last_status_line(text);
    at_line_start_ = text.empty();
}

void status_pane::warn(std::string_view message) {
    view_.show_warning(message);
    clear();
}

void status_pane::report_failure(std::string_view description) {
    std::string line = at_line_start_ ? "" : "\n";
    line += "run failed: ";
    line += description;
    line += '\n';
    append(line);
    show_end();
}

} // namespace tessivane
