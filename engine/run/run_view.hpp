#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessivane {

// What a run sees of its front end: the status pane, the input fields and the event pump.
class run_view {
  public:
    virtual ~run_view() = default;

    // Empties the status pane.
    virtual void clear_status() = 0;
    // Adds text at the end of the pane; a line break in it starts a new line.
    virtual void append_status(std::string_view text) = 0;
    // Replaces the pane's last line with the text.
    virtual void replace_last_status_line(std::string_view text) = 0;
    // Scrolls the pane so that its end is visible.
    virtual void show_status_end() = 0;
    // Lets the front end handle its pending events; may throw run_cancelled.
    virtual void pump_events() = 0;
    // Shows a modal warning and returns when the user has closed it.
    virtual void show_warning(std::string_view message) = 0;

    // The observation path field as typed.
    virtual std::string observation_path() = 0;
    // The flight-record path field as typed.
    virtual std::string flight_record_path() = 0;
    // Whether events come from a flight record.
    virtual bool flight_record_mode() = 0;
    // The offset field's text.
    virtual std::string offset_text() = 0;
    // The flight record's time scale as chosen ("gps", "utc", "utc+02:00"); empty for what the
    // record says.
    virtual std::string record_time_text() { return {}; }
};

// Thrown by a front end's pump when the user quits during a run; the run unwinds without a trace.
class run_cancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "run cancelled"; }
};

} // namespace tessivane
