#pragma once

#include "run_view.hpp"

#include <string_view>

namespace tessivane {

// The run's side of the status pane: forwards to the view and knows whether the pane's last line
// is empty, so a failure can be put on a line of its own.
class status_pane {
  public:
    explicit status_pane(run_view& view) : view_(view) {}

    // Empties the pane.
    void clear();
    // Adds text at the end of the pane.
    void append(std::string_view text);
    // Replaces the pane's last line.
    void replace_last_line(std::string_view text);
    // Scrolls to the end of the pane.
    void show_end() { view_.show_status_end(); }
    // Lets the front end handle its events.
    void pump() { view_.pump_events(); }
    // Shows a warning; once it is closed the pane is cleared.
    void warn(std::string_view message);
    // Puts "run failed: " and the description on a line of its own.
    void report_failure(std::string_view description);

  private:
    run_view& view_;
    bool at_line_start_ = true;
};

} // namespace tessivane
