#pragma once

#include "path_field.hpp"
#include "window_face.hpp"
#include "window_model.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace tessivane {

// The program's window in Qt: the three path fields with their choosers, the check box, the
// record-time choice, the offset field, the status pane and the Execute and Exit buttons, and below
// them the geotag row. It draws
// what its window model says and forwards what the user does to it.
class main_window : public QWidget, private window_face {
  public:
    // Asks the user for a file: title, start folder, filters; an empty text when cancelled.
    using file_dialog = std::function<QString(const QString&, const QString&, const QString&)>;
    // Asks the user for a folder: title, start folder; an empty text when cancelled.
    using folder_dialog = std::function<QString(const QString&, const QString&)>;

    // Builds the window; script_path is the folder searched for the converter.
    explicit main_window(std::string script_path);

    // Observation file chooser.
    void choose_pos() { model_->choose_pos(); }
    // Flight-record file chooser.
    void choose_dji_fr() { model_->choose_dji_fr(); }
    // Photos folder chooser.
    void choose_photos() { model_->choose_photos(); }
    // Exit: closes the window, or ends the run at its next pump.
    void close_root() { model_->close_root(); }
    // Execute: one run over the fields' contents.
    void execute() { model_->execute(); }
    // The positioning result's chooser.
    void choose_events_pos() { model_->choose_events_pos(); }
    // The geotag button: geotags the photos with the positioning result.
    void geotag() { model_->geotag(); }
    // Files dropped on the window or a field.
    void take_dropped_files(const QStringList& paths);

    // Replaces the file dialog (tests answer it themselves).
    void set_file_dialog(file_dialog dialog) { open_file_ = std::move(dialog); }
    // Replaces the folder dialog (tests answer it themselves).
    void set_folder_dialog(folder_dialog dialog) { open_folder_ = std::move(dialog); }
    bool running() const { return model_->running(); }
    window_model& model() { return *model_; }

    path_field* output_gps;
    path_field* output_dji_fr;
    QCheckBox* dji_chk;
    QComboBox* record_time;
    path_field* photos_folder;
    QLineEdit* entry_t;
    QPlainTextEdit* processing;
    QPushButton* choose_pos_button;
    QPushButton* choose_dji_fr_button;
    QPushButton* choose_photos_button;
    QPushButton* execute_button;
    QPushButton* exit_button;
    // The geotag row below them.
    path_field* events_pos;
    QPushButton* choose_events_pos_button;
    // The lever arm from antenna to camera, "FORWARD,RIGHT,DOWN" in metres, or its placeholder.
    path_field* lever_arm;
    QComboBox* geotag_output;
    QPushButton* geotag_button;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void build_widgets();
    void connect_controls();
    QWidget* widget_of(control which) const;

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

    // The path fields' last column, which takes the window's growth across.
    static constexpr int growth_column = 9;
    // The path fields' width and the pane's size at the window's start size.
    int field_width_ = 0;
    // An empty cell left of Execute as wide as the growth across.
    QWidget* run_buttons_shift_ = nullptr;
    QSize pane_size_;
    file_dialog open_file_;
    folder_dialog open_folder_;
    // Set while the face itself changes a control, so that the change is not forwarded back.
    bool drawing_ = false;
    std::unique_ptr<window_model> model_;
};

} // namespace tessivane
