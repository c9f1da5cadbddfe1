#pragma once

#include "path_field.hpp"
#include "run_view.hpp"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>

namespace tessivane {

// The program's window: the two path fields with their choosers, the check box, the offset
// field, the status pane and the Execute and Exit buttons. It is the run's view.
class main_window : public QWidget, public run_view {
  public:
    // Asks the user for a file: title, start folder, filters; an empty text when cancelled.
    using file_dialog = std::function<QString(const QString&, const QString&, const QString&)>;

    // Builds the window; script_path is the folder searched for the converter.
    explicit main_window(std::string script_path);

    // Observation file chooser.
    void choose_pos();
    // Flight-record file chooser; ticks the check box, also when cancelled.
    void choose_dji_fr();
    // Exit: closes the window, or ends the run at its next pump.
    void close_root();
    // Execute: one run over the fields' contents.
    void execute();
    // Files dropped on the window: ".obs" fills the observation field, any other file the
    // flight-record field and ticks the check box.
    void take_dropped_files(const QStringList& paths);

    // Replaces the file dialog (tests answer it themselves).
    void set_file_dialog(file_dialog dialog) { open_file_ = std::move(dialog); }
    bool running() const { return running_; }

    path_field* output_gps;
    path_field* output_dji_fr;
    QCheckBox* dji_chk;
    QLineEdit* entry_t;
    QPlainTextEdit* processing;
    QPushButton* choose_pos_button;
    QPushButton* choose_dji_fr_button;
    QPushButton* execute_button;
    QPushButton* exit_button;

    // run_view
    void clear_status() override;
    void append_status(std::string_view text) override;
    void replace_last_status_line(std::string_view text) override;
    void show_status_end() override;
    void pump_events() override;
    void show_warning(std::string_view message) override;
    std::string observation_path() override;
    std::string flight_record_path() override;
    bool flight_record_mode() override;
    std::string offset_text() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void build_widgets();
    void set_inputs_enabled(bool enabled);

    std::string script_path_;
    file_dialog open_file_;
    bool running_ = false;
    bool quit_requested_ = false;
};

} // namespace tessivane
