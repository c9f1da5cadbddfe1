#pragma once

#include "run_view.hpp"

#include <cstdio>
#include <string>

namespace tessivane {

// The command line's run view: the pane goes to stdout line by line, a line that is still being
// rewritten is printed once final (redrawn in place on a terminal), warnings go to stderr.
class cli_view : public run_view {
  public:
    struct inputs {
        std::string observation_path;
        std::string offset_text = "0";
        std::string flight_record_path;
        bool flight_record_mode = false;
        std::string record_time_text; // empty: what the record says
    };

    // Without out (null) the pane is not shown; warnings still go to err, with label (the file's
    // name when there are several) in front.
    cli_view(inputs in, std::FILE* out, std::FILE* err, bool redraw_in_place,
             std::string label = {});

    void clear_status() override;
    void append_status(std::string_view text) override;
    void replace_last_status_line(std::string_view text) override;
    void show_status_end() override {}
    void pump_events() override {}
    void show_warning(std::string_view message) override;

    std::string observation_path() override { return in_.observation_path; }
    std::string flight_record_path() override { return in_.flight_record_path; }
    bool flight_record_mode() override { return in_.flight_record_mode; }
    std::string offset_text() override { return in_.offset_text; }
    std::string record_time_text() override { return in_.record_time_text; }

    // Prints the pane's unfinished last line, if any, and ends it.
    void finish();

  private:
    void draw_last_line();

    inputs in_;
    std::FILE* out_;
    std::FILE* err_;
    bool redraw_;
    std::string label_;
    std::string last_line_; // the text after the pane's last line break, not yet printed
};

} // namespace tessivane
