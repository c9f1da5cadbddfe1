#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// The window's controls, as the model names them to a face.
enum class control {
    observation_field,
    observation_chooser,
    record_check,
    record_field,
    record_chooser,
    record_time_choice,
    photos_field,
    photos_chooser,
    offset_field,
    status_pane,
    execute,
    exit,
    // The geotag row, below the run's controls.
    pos_field,
    pos_chooser,
    lever_arm_field,
    geotag_output_choice,
    geotag
};

// A group of files a file dialog offers: its name and its patterns ("*" for every file).
struct file_filter {
    std::string name;
    std::vector<std::string> patterns;
};

// What a file dialog asks.
struct file_question {
    std::string title;
    std::string start_folder;
    std::vector<file_filter> filters;
};

// What a toolkit's window does for the window model: it draws what the model says and asks the
// user. It holds no behaviour of its own.
class window_face {
  public:
    virtual ~window_face() = default;

    // Shows the text of a field (observation_field, record_field, photos_field, offset_field,
    // pos_field or lever_arm_field).
    virtual void show_text(control field, std::string_view text) = 0;
    // Ticks or clears the check box.
    virtual void show_checked(bool checked) = 0;
    // Shows the item of a choice (record_time_choice or geotag_output_choice) at the given index.
    virtual void show_choice(control choice, std::size_t index) = 0;
    // Shows the status pane's whole text.
    virtual void show_pane(std::string_view text) = 0;
    // Scrolls the status pane so that the start of its last line is in view.
    virtual void show_pane_end() = 0;
    // Selects the whole text of a path field.
    virtual void select_all(control field) = 0;
    // Enables or disables a control.
    virtual void enable(control which, bool enabled) = 0;
    // Puts the focus on the window itself, away from every control.
    virtual void focus_window() = 0;
    // The control that has the focus, if any.
    virtual std::optional<control> focused() const = 0;
    // Gives a control the focus.
    virtual void focus(control which) = 0;
    // Handles every pending event of the window (repaint, input) and returns.
    virtual void handle_pending_events() = 0;
    // A modal information box titled "Warning"; returns when the user has closed it.
    virtual void show_warning_box(std::string_view message) = 0;
    // A modal file-open dialog; nullopt when cancelled.
    virtual std::optional<std::string> ask_for_file(const file_question& question) = 0;
    // A modal folder chooser titled title, opening at start_folder; nullopt when cancelled.
    virtual std::optional<std::string> ask_for_folder(const std::string& title,
                                                      const std::string& start_folder) = 0;
    // Closes the window, which ends the program.
    virtual void close_window() = 0;
};

} // namespace tessivane
