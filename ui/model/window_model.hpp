#pragma once

#include "process.hpp"
#include "run_view.hpp"
#include "window_face.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessivane {

namespace geotag {
struct geotag_outcome;
struct photo_report;
} // namespace geotag

// What the window does, whatever toolkit draws it: the fields' texts, the check box and the
// status pane, the choosers, drops, Execute and Exit, what a run locks and where the focus goes
// after it. It is the run's view; a face only draws what it says and forwards what the user does.
class window_model : public run_view {
  public:
    static constexpr std::string_view observation_placeholder = "please select RINEX file";
    static constexpr std::string_view record_placeholder = "please select DJI flight record file";
    static constexpr std::string_view photos_placeholder = "no photos folder (optional)";
    static constexpr std::string_view pos_placeholder = "please select positioning result (.pos)";
    static constexpr std::string_view lever_arm_placeholder = "lever arm F,R,D [m]";
    // The geotag row's button.
    static constexpr std::string_view geotag_label = "Geotag";
    // The label beside the flight record's time choice.
    static constexpr std::string_view record_time_label = "record time:";

    // The items of the record-time choice, in order: what the record says, GPS, UTC, and UTC at
    // each offset that local times use.
    static const std::vector<std::string>& record_time_choices();

    // The items of the geotag row's output choice, in order: the reference CSV, OpenDroneMap's
    // geo.txt, geotagged copies of the photos, and KML.
    static const std::vector<std::string>& geotag_output_choices();

    // Puts the start state on the face: the placeholders, the offset 0, and the converter-missing
    // line when script_path (the folder searched for the converter) does not hold it.
    window_model(window_face& face, std::string script_path);

    // The user changed a field's text (observation_field, record_field, photos_field,
    // offset_field, pos_field or lever_arm_field).
    void text_edited(control field, std::string_view text);
    // The user ticked or cleared the check box; the record-time choice is usable only while it
    // is ticked and the record field holds no MRK, whose times are GPS time.
    void check_toggled(bool checked);
    // The user chose an item of the record-time choice.
    void record_time_chosen(std::size_t index);
    // The user chose an item of the geotag row's output choice.
    void geotag_output_chosen(std::size_t index);
    // The user changed the status pane's text.
    void pane_edited(std::string_view text);
    // A path field took the focus (by_click: by a mouse press, which places the cursor itself).
    void field_focused(control field, bool by_click);
    // A click in a path field ended; text_selected: whether the user selected some of it.
    void field_clicked(control field, bool text_selected);

    // The choosers open at the folder of the path in their field when that folder exists, else at
    // the last folder a chooser or a drop filled in (while it exists), else at the file-system
    // root "/". The positioning result's chooser tries the observation file's folder before the
    // last one used.

    // The observation file's chooser: a chosen file fills the field; cancelling changes nothing.
    void choose_pos();
    // The flight record's chooser: a chosen file fills the field and ticks the check box;
    // cancelling changes nothing.
    void choose_dji_fr();
    // The photos folder's chooser: a chosen folder fills the field; cancelling changes nothing.
    void choose_photos();
    // The positioning result's chooser: a chosen file fills the field; cancelling changes nothing.
    void choose_events_pos();
    // The folder a chooser for the field (observation_field, record_field, photos_field or
    // pos_field) opens at.
    std::string start_folder_for(control field) const;
    // Files dropped on the window or a field: a folder fills the photos field, an observation file
    // (".obs" in its name, or ending in ".rnx" or ".YYo") the observation field, any other file
    // the flight-record field and ticks the check box. Ignored during a run.
    void files_dropped(const std::vector<std::string>& paths);
    // Execute: one run over the fields' contents.
    void execute();
    // The geotag button: pairs the photos folder's photos through the exposures of the record
    // field's MRK (geotag_mrk) or else the marks of the positioned observation file
    // (geotag_observation) with the rows of the positioning result, moves them by the lever arm
    // field's arm if one is given, and writes the chosen output beside it (geotag_output); the pane
    // says what was written where, how many photos got a position and which did not. A lever arm
    // that does not read, or one given with an MRK, is a warning and nothing is written.
    void geotag();
    // Whether the geotag button is usable: no run, a photos folder and a positioning result.
    bool geotag_ready() const;
    // The observation file the geotag step pairs through: the output of the last run that wrote
    // one, else the observation field's file; with whether it is the former.
    std::pair<std::string, bool> geotag_observation() const;
    // The MRK the geotag step takes its exposures from: the flight-record field's file while the
    // check box is ticked and its name ends in ".mrk" in any case.
    std::optional<std::string> geotag_mrk() const;
    // The lever arm field's text, empty while it shows its placeholder.
    std::string lever_arm_text() const;
    // Where the geotag step writes the chosen output.
    std::string geotag_output() const;
    // The format of the chosen output: "csv", "odm", "exif" or "kml".
    std::string geotag_format() const;
    // Exit: closes the window, or during a run ends it at its next pump and then closes.
    void close_root();
    // The window's close box: true when it may close now; during a run it behaves as Exit.
    bool close_requested();

    bool running() const { return running_; }
    // A field's text (observation_field, record_field, photos_field, offset_field, pos_field or
    // lever_arm_field).
    const std::string& text(control field) const;
    // The photos folder a run gets: the field's text, empty while it shows its placeholder.
    std::string photos_folder() const;
    // Whether the record-time choice applies: the check box ticked and no MRK in the record field.
    bool record_time_applies() const;
    // What Execute hands the run besides the fields: the converter's folder, the clock and the
    // photos folder.
    run_context context_for_run(geotag::photo_report* photos = nullptr) const;
    bool checked() const { return checked_; }
    std::size_t record_time_choice() const { return record_time_; }
    std::size_t geotag_output_choice() const { return geotag_output_; }
    // The positioning result's path: the field's text, empty while it shows its placeholder.
    std::string positions_path() const;
    const std::string& pane() const { return pane_; }

    // The controls a run disables; Exit and the pane stay usable.
    static constexpr control locked_during_run[] = {
        control::observation_field, control::observation_chooser,
        control::record_check,      control::record_field,
        control::record_chooser,    control::record_time_choice,
        control::photos_field,      control::photos_chooser,
        control::offset_field,      control::execute};
    // The geotag row, which a run and the geotag step also disable; its button stays disabled
    // until a photos folder and a positioning result are given.
    static constexpr control geotag_row[] = {control::pos_field, control::pos_chooser,
                                             control::lever_arm_field,
                                             control::geotag_output_choice, control::geotag};

    // run_view
    void clear_status() override;
    void append_status(std::string_view text) override;
    void replace_last_status_line(std::string_view text) override;
    void show_status_end() override;
    void pump_events() override;
    void show_warning(std::string_view message) override;
    std::string observation_path() override { return observation_; }
    std::string flight_record_path() override { return record_; }
    bool flight_record_mode() override { return checked_; }
    std::string offset_text() override { return offset_; }
    std::string record_time_text() override;

  private:
    std::string& text_of(control field);
    void set_text(control field, std::string text);
    // A path put into a field by a chooser or a drop: its folder is the last one used.
    void set_path(control field, std::string path);
    // What follows a change of a field's text, by the user or by the model.
    void text_changed(control field);
    void set_checked(bool checked);
    void show_record_time_usable();
    // A new observation file: a photos folder chosen with another one goes back to the
    // placeholder, and the pane says so; one chosen before any is kept for the new file.
    void forget_photos_of_other_file();
    // A path field emptied by hand shows its placeholder again, selected, so typing replaces it.
    bool shows_placeholder_when_emptied(control field, std::string_view text);
    std::string_view placeholder_of(control field) const;
    // The folder of the path a field holds, when that folder exists.
    std::optional<std::string> own_folder(control field) const;
    void lock_inputs(bool locked);
    void show_geotag_ready();
    // Puts the geotag row's start state on the face.
    void show_geotag_row();
    // Runs work with the inputs locked and the focus kept off them; true unless the user quit.
    bool locked_work(const std::function<void()>& work);
    void report_geotag(const geotag::geotag_outcome& outcome, const std::string& output);

    window_face& face_;
    std::string script_path_;
    std::string observation_, record_, photos_, offset_ = "0", pane_, positions_;
    std::string lever_arm_{lever_arm_placeholder};
    bool checked_ = false;
    std::size_t record_time_ = 0;
    std::size_t geotag_output_ = 0;
    std::string last_output_; // of the last run that wrote one
    std::string last_folder_; // of the last path a chooser or a drop filled in
    // The observation field's text when the photos folder was given; empty when none was chosen.
    std::string photos_for_;
    bool running_ = false, quit_requested_ = false;
};

} // namespace tessivane
