#pragma once

#include "window_face.hpp"
#include "window_model.hpp"

#include <windows.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace tessivane {

// The program's window on the Windows API: the same controls as the Linux window, drawn in the
// system's message font and sized from its metrics, with the geotag row below them. It draws what
// its window model says and forwards what the user does to it.
class windows_window : private window_face {
  public:
    // Creates the window and its controls (hidden); script_path is the folder searched for the
    // converter.
    windows_window(HINSTANCE instance, std::string script_path);
    ~windows_window() override;
    windows_window(const windows_window&) = delete;
    windows_window& operator=(const windows_window&) = delete;

    // Shows the window with the focus in the observation field.
    void show(int how);
    // Hands a message of the loop to the window's keyboard handling (Tab, Space on buttons);
    // false when it is for the loop to dispatch.
    bool handle_dialog_keys(MSG& message);

    HWND handle() const { return window_; }
    // A control's window, for tests and the probe.
    HWND control_handle(control which) const { return controls_.at(which); }
    window_model& model() { return *model_; }

  private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK field_procedure(HWND field, UINT message, WPARAM w, LPARAM l,
                                            UINT_PTR id, DWORD_PTR self);
    LRESULT on_message(UINT message, WPARAM w, LPARAM l);
    void on_command(int id, int code, HWND from);
    void create_controls();
    void make_fonts();
    void lay_out();
    void draw_exit_button(const DRAWITEMSTRUCT& item);
    std::optional<control> control_of(HWND handle) const;
    std::string text_of_window(HWND handle) const;

    // window_face
    void show_text(control field, std::string_view text) override;
    void show_checked(bool checked) override;
    void show_choice(control choice, std::size_t index) override;
    void show_pane(std::string_view text) override;
    void show_pane_end() override;
    void select_all(control field) override;
    void enable(control which, bool enabled) override;
    void focus_window() override;
    std::optional<control> focused() const override;
    void focus(control which) override;
    void handle_pending_events() override;
    void show_warning_box(std::string_view message) override;
    std::optional<std::string> ask_for_file(const file_question& question) override;
    std::optional<std::string> ask_for_folder(const std::string& title,
                                              const std::string& start_folder) override;
    void close_window() override;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND offset_label_ = nullptr, record_time_label_ = nullptr;
    // The line above the geotag row.
    HWND geotag_line_ = nullptr;
    std::map<control, HWND> controls_;
    // The message font at the window's DPI, and the sizes the layout names in points.
    HFONT font_ = nullptr, label_font_ = nullptr, bold_font_ = nullptr, button_font_ = nullptr;
    HBRUSH pane_brush_ = nullptr;
    UINT dpi_ = 96;
    std::chrono::steady_clock::time_point last_pump_{};
    // Set while the face itself changes a control, so that the change is not forwarded back.
    bool drawing_ = false;
    std::unique_ptr<window_model> model_;
};

} // namespace tessivane
