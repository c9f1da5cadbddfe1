// The window's geotag row: the positioning result, the output chosen, and the step itself.

#include "camera_offset.hpp"
#include "derived_paths.hpp"
#include "geotag_step.hpp"
#include "imported_names.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "window_model.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace tessivane {

namespace {

// The photos without a position the pane names; the others are counted.
constexpr std::size_t names_shown = 5;

// The formats of the output choice's items, in their order.
constexpr const char* formats[] = {"csv", "odm", "exif", "kml", "pix4d", "metashape"};

// The view of the matching run inside the geotag step: it writes nothing to the pane, but lets
// the window handle its events and shows its warnings.
class matching_view : public run_view {
  public:
    matching_view(run_view& window, std::string observation)
        : window_(window), observation_(std::move(observation)) {}

    void clear_status() override {}
    void append_status(std::string_view) override {}
    void replace_last_status_line(std::string_view) override {}
    void show_status_end() override {}
    void pump_events() override { window_.pump_events(); }
    void show_warning(std::string_view message) override { window_.show_warning(message); }
    std::string observation_path() override { return observation_; }
    std::string flight_record_path() override { return {}; }
    bool flight_record_mode() override { return false; }
    std::string offset_text() override { return "0"; }

  private:
    run_view& window_;
    std::string observation_;
};

// "A, B, C" for the first names, then "and N more".
std::string names_text(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < names_shown; ++i)
        text += (i ? ", " : "") + names[i];
    if (names.size() > names_shown)
        text += " and " + std::to_string(names.size() - names_shown) + " more";
    return text;
}

} // namespace

const std::vector<std::string>& window_model::geotag_output_choices() {
    static const std::vector<std::string> choices = {
        "reference CSV", "geo.txt", "photos with positions", "KML", "PIX4D CSV", "Metashape CSV"};
    return choices;
}

void window_model::geotag_output_chosen(std::size_t index) {
    geotag_output_ = index < geotag_output_choices().size() ? index : 0;
}

std::string window_model::geotag_format() const {
    return formats[geotag_output_];
}

std::string window_model::positions_path() const {
    return positions_ == pos_placeholder ? std::string() : without_line_breaks(positions_);
}

void window_model::choose_events_pos() {
    const auto path = face_.ask_for_file({"...",
                                          start_folder_for(control::pos_field),
                                          {{"pos files", {"*.pos"}}, {"all files", {"*"}}}});
    if (path) set_path(control::pos_field, *path);
}

bool window_model::geotag_ready() const {
    return !running_ && !photos_folder().empty() && !positions_path().empty();
}

void window_model::show_geotag_ready() {
    face_.enable(control::geotag, geotag_ready());
}

void window_model::show_geotag_row() {
    face_.show_text(control::pos_field, positions_);
    face_.show_text(control::lever_arm_field, lever_arm_);
    face_.show_choice(control::geotag_output_choice, geotag_output_);
    show_geotag_ready();
}

std::optional<std::string> window_model::geotag_mrk() const {
    if (!checked_ || record_ == record_placeholder) return std::nullopt;
    const std::string path = without_line_breaks(record_);
    if (!is_mrk_path(path)) return std::nullopt;
    return path;
}

std::string window_model::lever_arm_text() const {
    return lever_arm_ == lever_arm_placeholder ? std::string() : without_line_breaks(lever_arm_);
}

std::pair<std::string, bool> window_model::geotag_observation() const {
    if (!last_output_.empty()) return {last_output_, true};
    return {observation_ == observation_placeholder ? std::string()
                                                    : without_line_breaks(observation_),
            false};
}

std::string window_model::geotag_output() const {
    return geotag::geotag_output_beside(positions_path(), geotag_format());
}

void window_model::geotag() {
    if (!geotag_ready()) return;
    // Plain variables: the lambda below takes them, which a structured binding cannot be in C++20.
    const std::optional<std::string> mrk = geotag_mrk();
    const std::pair<std::string, bool> chosen = geotag_observation();
    const std::string observation = mrk ? *mrk : chosen.first;
    const bool from_run = chosen.second;
    const std::string arm = lever_arm_text();
    geotag::geotag_request request;
    request.positions = positions_path();
    request.photos_folder = without_line_breaks(photos_folder());
    request.observation = observation;
    request.format = geotag_format();
    request.output = geotag_output();
    clear_status();
    append_status("geotagging started\n");
    if (mrk)
        append_status("exposures of the MRK file: " + *mrk + "\n");
    else
        append_status(std::string(from_run ? "time marks of the last run's output: "
                                           : "time marks of the observation file (no run made): ") +
                      (observation.empty() ? std::string("none chosen") : observation) + "\n");
    locked_work([&] {
        if (observation.empty()) {
            show_warning("please select observation file");
            return;
        }
        // A lever arm that does not read, or one an MRK's own offsets leave no room for, stops the
        // step before it reads anything.
        if (!arm.empty()) {
            try {
                if (mrk) throw std::invalid_argument(geotag::lever_arm_with_mrk_text);
                request.arm = geotag::parse_lever_arm(arm);
            } catch (const std::invalid_argument& e) {
                show_warning(e.what());
                append_status("geotagging stopped, nothing written\n");
                return;
            }
        }
        matching_view view(*this, observation);
        try {
            const geotag::geotag_outcome outcome =
                geotag::geotag_step(request, view, context_for_run());
            report_geotag(outcome, request.positions);
        } catch (const run_cancelled&) {
            throw;
        } catch (const std::exception& e) {
            append_status(std::string("geotagging failed: ") + e.what() + "\n");
            throw;
        }
    });
}

void window_model::report_geotag(const geotag::geotag_outcome& outcome,
                                 const std::string& positions) {
    if (outcome.stopped) {
        // The box names the first shared file names of a restarted numbering; the command line
        // names them all.
        if (!outcome.shared_names.empty())
            show_warning(geotag::shared_file_name_refusal(geotag_format(), outcome.shared_names,
                                                          names_shown));
        else if (!outcome.warning.empty())
            show_warning(outcome.warning);
        append_status("geotagging stopped, nothing written\n");
        return;
    }
    // Why photos got no position, as the command line says it (no mark, ambiguous and the rule,
    // mark not solved), the camera offsets applied and which height the positions give; then
    // what was written where: the pane shows its last lines, the photos' account.
    for (std::size_t i = 0; i < outcome.unplaced.size() && i < names_shown; ++i)
        append_status(outcome.unplaced[i] + "\n");
    if (outcome.unplaced.size() > names_shown)
        append_status(std::to_string(outcome.unplaced.size() - names_shown) +
                      " more lines on photos without a position: see tessivane-cli --geotag\n");
    for (const std::string& left : outcome.left_out)
        append_status(left + ": left out\n");
    // The camera lines, of the photos placed without their whole offset the first few.
    std::istringstream camera_lines(outcome.cameras);
    std::size_t left_named = 0;
    for (std::string line; std::getline(camera_lines, line);) {
        const bool left = std::find(outcome.left_at_antenna.begin(), outcome.left_at_antenna.end(),
                                    line) != outcome.left_at_antenna.end();
        if (left && left_named++ >= names_shown) continue;
        append_status(line + "\n");
    }
    if (outcome.left_at_antenna.size() > names_shown)
        append_status(std::to_string(outcome.left_at_antenna.size() - names_shown) +
                      " more photos placed without their whole camera offset\n");
    append_status(outcome.where + "\n");
    append_status("positions given: " + std::to_string(outcome.placed) + " of " +
                  std::to_string(outcome.photos) + " photos\n");
    if (!outcome.without_position.empty())
        append_status("no position: " + names_text(outcome.without_position) + "\n");

    for (std::size_t i = 0; i < outcome.refused.size() && i < names_shown; ++i)
        append_status(outcome.refused[i] + ": not copied\n");
    if (outcome.refused.size() > names_shown)
        append_status(std::to_string(outcome.refused.size() - names_shown) +
                      " more photos not copied\n");
    for (std::size_t i = 0; i < outcome.notes.size() && i < names_shown; ++i)
        append_status(outcome.notes[i] + "\n");
    if (outcome.notes.size() > names_shown)
        append_status(std::to_string(outcome.notes.size() - names_shown) +
                      " more copies with a note\n");
    if (outcome.rows_at_no_mark > 0)
        append_status(positions + ": " + std::to_string(outcome.rows_at_no_mark) +
                      " rows lie at no time mark\n");
}

} // namespace tessivane
