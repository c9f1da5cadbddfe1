#include "window_model.hpp"

#include "converter.hpp"
#include "derived_paths.hpp"
#include "header_comment.hpp"
#include "native_path.hpp"
#include "photo_guidance.hpp"
#include "photo_report.hpp"
#include "photos_after_run.hpp"
#include "process.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace tessivane {

namespace {

// A positioning result: a file whose name ends in ".pos", in any case.
bool names_positioning_result(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    for (char& c : ending)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ending == ".pos";
}

} // namespace

window_model::window_model(window_face& face, std::string script_path)
    : face_(face), script_path_(std::move(script_path)), observation_(observation_placeholder),
      record_(record_placeholder), photos_(photos_placeholder), positions_(pos_placeholder) {
    face_.show_text(control::observation_field, observation_);
    face_.show_text(control::record_field, record_);
    face_.show_text(control::photos_field, photos_);
    face_.show_text(control::offset_field, offset_);
    face_.show_checked(false);
    face_.show_choice(control::record_time_choice, record_time_);
    show_record_time_usable();
    show_geotag_row();
    if (!converter_beside_program(script_path_)) pane_ = converter_missing_line;
    face_.show_pane(pane_);
}

std::optional<std::string> window_model::own_folder(control field) const {
    const std::string& shown = text(field);
    if (shown.empty() || shown == placeholder_of(field)) return std::nullopt;
    const std::filesystem::path path = path_of(shown);
    const std::filesystem::path folder = field == control::photos_field ? path : path.parent_path();
    std::error_code not_there;
    if (folder.empty() || !std::filesystem::is_directory(folder, not_there)) return std::nullopt;
    return field == control::photos_field ? shown : tessivane::text_of(folder);
}

std::string window_model::start_folder_for(control field) const {
    if (const auto own = own_folder(field)) return *own;
    // rnx2rtkp writes NAME_events.pos beside the observation file it positions.
    if (field == control::pos_field)
        if (const auto beside = own_folder(control::observation_field)) return *beside;
    std::error_code gone;
    if (!last_folder_.empty() && std::filesystem::is_directory(path_of(last_folder_), gone))
        return last_folder_;
    return "/";
}

void window_model::choose_pos() {
    const auto path = face_.ask_for_file({"...",
                                          start_folder_for(control::observation_field),
                                          {{"obs files", {"*.obs"}},
                                           {"RINEX files", {"*.rnx", "*.??o", "*.??O"}},
                                           {"all files", {"*"}}}});
    if (path) set_path(control::observation_field, *path);
}

void window_model::choose_dji_fr() {
    const auto path = face_.ask_for_file({"...",
                                          start_folder_for(control::record_field),
                                          {{"txt files", {"*.txt"}},
                                           {"csv files", {"*.csv"}},
                                           {"mrk files", {"*.MRK", "*.mrk"}},
                                           {"all files", {"*"}}}});
    if (!path) return;
    set_checked(true);
    set_path(control::record_field, *path);
}

void window_model::choose_photos() {
    const auto folder = face_.ask_for_folder("...", start_folder_for(control::photos_field));
    if (folder) set_path(control::photos_field, *folder);
}

std::string window_model::photos_folder() const {
    return photos_ == photos_placeholder ? std::string() : photos_;
}

run_context window_model::context_for_run(geotag::photo_report* photos) const {
    run_context context;
    context.script_path = script_path_;
    context.local_time = local_time_now;
    if (const std::string folder = photos_folder(); !folder.empty())
        context.photos = std::make_shared<geotag::photos_after_run>(folder, photos);
    return context;
}

void window_model::files_dropped(const std::vector<std::string>& paths) {
    if (running_) return;
    // The observation file first: a photos folder dropped with it is the one for it.
    std::vector<std::string> in_order = paths;
    std::stable_partition(in_order.begin(), in_order.end(), [](const std::string& path) {
        std::error_code no_folder;
        return names_observation_file(path) &&
               !std::filesystem::is_directory(path_of(path), no_folder);
    });
    for (const std::string& path : in_order) {
        std::error_code no_folder;
        if (std::filesystem::is_directory(path_of(path), no_folder)) {
            set_path(control::photos_field, path);
        } else if (names_observation_file(path)) {
            set_path(control::observation_field, path);
        } else if (names_positioning_result(path)) {
            set_path(control::pos_field, path);
        } else {
            set_path(control::record_field, path);
            set_checked(true);
        }
    }
}

void window_model::lock_inputs(bool locked) {
    for (const control c : locked_during_run)
        face_.enable(c, !locked && (c != control::record_time_choice || record_time_applies()));
    for (const control c : geotag_row)
        if (c != control::geotag) face_.enable(c, !locked);
    show_geotag_ready();
}

bool window_model::locked_work(const std::function<void()>& work) {
    running_ = true;
    // The focus waits on the window itself: were it left on a control that the run disables, it
    // would move on to Exit, and the next Space would end the program.
    const std::optional<control> had_focus = face_.focused();
    face_.focus_window();
    lock_inputs(true);
    try {
        work();
    } catch (const run_cancelled&) {
    } catch (const std::exception& e) {
        // The pane already shows the failure; the description also goes to stderr.
        std::cerr << "error: " << e.what() << std::endl;
    }
    running_ = false;
    lock_inputs(false);
    if (quit_requested_) {
        face_.close_window();
        return false;
    }
    face_.show_pane_end();
    // Unless the user has put it elsewhere during the run, the focus goes back where it was.
    if (had_focus && !face_.focused()) face_.focus(*had_focus);
    return true;
}

void window_model::execute() {
    if (running_) return;
    locked_work([this] {
        geotag::photo_report photos;
        run_context context = context_for_run(&photos);
        std::string written;
        context.written_output = &written;
        // A run that fails after writing its output still wrote it.
        struct keep_output {
            std::string& written;
            std::string& last;
            ~keep_output() {
                if (!written.empty()) last = written;
            }
        } keep{written, last_output_};
        // After a run with photos: what to position next and how the photos' clock was found.
        // For an MRK that is the drone's own observation file, not the run's output.
        const bool from_mrk = geotag_mrk().has_value();
        const std::string input = without_line_breaks(observation_);
        if (process(*this, context) == run_outcome::finished && context.photos)
            append_status(from_mrk ? geotag::mrk_next_step_lines(photos, input)
                                   : geotag::photo_next_step_lines(photos, written));
    });
}

void window_model::close_root() {
    if (running_)
        quit_requested_ = true; // the run ends at its next pump, then the window closes
    else
        face_.close_window();
}

bool window_model::close_requested() {
    if (!running_) return true;
    quit_requested_ = true;
    return false;
}

void window_model::clear_status() {
    pane_.clear();
    face_.show_pane(pane_);
}

void window_model::append_status(std::string_view text) {
    pane_ += text;
    face_.show_pane(pane_);
}

void window_model::replace_last_status_line(std::string_view text) {
    // The last line goes with the line break in front of it; a new break and the text follow.
    const std::size_t last_break = pane_.rfind('\n');
    pane_.erase(last_break == std::string::npos ? 0 : last_break);
    pane_ += '\n';
    pane_ += text;
    face_.show_pane(pane_);
}

void window_model::show_status_end() {
    face_.show_pane_end();
}

void window_model::pump_events() {
    face_.handle_pending_events();
    if (quit_requested_) throw run_cancelled();
}

void window_model::show_warning(std::string_view message) {
    face_.show_warning_box(message);
}

} // namespace tessivane
