#include "geotag_step.hpp"

#include "atomic_file.hpp"
#include "camera_placement.hpp"
#include "derived_paths.hpp"
#include "event_course.hpp"
#include "geotag_output.hpp"
#include "geotag_writing.hpp"
#include "imported_names.hpp"
#include "line_ends.hpp"
#include "mrk_exposures.hpp"
#include "mrk_record.hpp"
#include "native_path.hpp"
#include "photo_folder.hpp"
#include "photo_geotag.hpp"
#include "photo_guidance.hpp"
#include "photo_report.hpp"
#include "photogrammetry_files.hpp"
#include "photos_after_run.hpp"
#include "xmp_attitude.hpp"

#include <filesystem>
#include <stdexcept>

namespace tessivane::geotag {

namespace {

// The name of a format for the summary.
std::string format_name(const std::string& format) {
    if (format == "odm") return "OpenDroneMap's geo.txt";
    if (format == "pix4d") return "PIX4D image geolocation file";
    if (format == "metashape") return "Metashape reference file";
    if (format == "kml") return "KML";
    return "reference CSV";
}

// A folder's own name, for the KML document: "photos" for "flight/photos/".
std::string folder_name(const std::string& folder) {
    std::error_code error;
    std::filesystem::path path =
        std::filesystem::absolute(path_of(folder), error).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    return text_of(path.filename());
}

// The copies go into a folder: a file of that name is refused before the photos are read.
void refuse_copy_folder_that_is_a_file(const std::string& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path_of(folder), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw std::runtime_error(folder +
                                 " is not a folder: --format exif writes geotagged copies of "
                                 "the photos into the folder given with -o");
}

// The photos and marks of the observation file, paired as a photo run pairs them; false when the
// run stopped with a warning.
bool match_with_marks(const geotag_request& request, run_context context, photo_report& report,
                      run_view& view) {
    mark_account account;
    context.write_files = false;
    context.account = &account;
    context.photos = std::make_shared<photos_after_run>(request.photos_folder, &report);
    return process(view, context) != run_outcome::stopped_by_warning;
}

// The photos and the events of an MRK file, paired as a run's MRK pairing pairs them; the
// events' camera offsets go to inputs. Why the events cannot be used, or empty.
std::string match_with_mrk(const geotag_request& request, photo_report& report,
                           camera_inputs& inputs) {
    inputs.from_mrk = true;
    return match_photos_with_mrk(request.observation, request.photos_folder, report,
                                 &inputs.offset_at_mark);
}

// The placed photos geo.txt cannot hold, each "NAME: reason", and the photos without them.
std::vector<photo_position> fitting_geo_txt(const std::vector<photo_position>& photos,
                                            std::vector<std::string>& left_out) {
    std::vector<photo_position> fitting = photos;
    for (photo_position& photo : fitting) {
        // geo.txt holds the file name alone: a blank in a subfolder's name does no harm.
        if (!photo.position || fits_geo_txt(file_name_alone(photo.name))) continue;
        left_out.push_back(photo.name + ": its name holds a blank, which geo.txt cannot hold");
        photo.position.reset();
    }
    return fitting;
}

// The reference file, or the KML file, of the photos that got a position; left_out gets the
// placed photos the file cannot hold.
std::string reference_text(const geotag_request& request, const photo_report& report,
                           const geotag_result& result, std::vector<std::string>& left_out) {
    // The importers of these find a photo by its file name alone.
    if (request.format == "odm")
        return odm_geo_text(under_file_names_alone(fitting_geo_txt(result.positions, left_out)));
    if (request.format == "pix4d")
        return pix4d_geolocation_text(under_file_names_alone(result.positions));
    if (request.format == "metashape")
        return metashape_reference_text(under_file_names_alone(result.positions));
    if (request.format == "kml")
        return photo_kml_text(kml_photos_of(report, result), folder_name(request.photos_folder));
    return reference_csv_text(result.positions);
}

} // namespace

std::string format_choice_text(const std::string& format) {
    return "--format must be csv, odm, kml, pix4d, metashape or exif, not '" + format + "'";
}

bool is_geotag_format(const std::string& format) {
    for (const char* known : {"csv", "odm", "kml", "pix4d", "metashape", "exif"})
        if (format == known) return true;
    return false;
}

geotag_outcome geotag_step(const geotag_request& request, run_view& matching_view,
                           run_context context) {
    const bool copies = request.format == "exif";
    if (!is_geotag_format(request.format))
        throw std::invalid_argument(format_choice_text(request.format));
    const bool as_text = request.output.empty() || request.output == "-";
    const bool from_mrk = is_mrk_path(request.observation);
    if (from_mrk && request.arm) throw std::invalid_argument(lever_arm_with_mrk_text);
    const std::string source_role = from_mrk ? "the MRK file" : "the observation file";
    if (copies && as_text) throw std::invalid_argument(copy_folder_needed_text);
    if (!as_text) {
        refuse_output_over_inputs(request.output, {{request.positions, "the positioning result"},
                                                   {request.observation, source_role},
                                                   {request.photos_folder, "the photos folder"}});
        if (copies) {
            refuse_copy_folder_that_is_a_file(request.output);
            refuse_copy_folder_inside_photos(request.output, request.photos_folder);
        } else
            refuse_output_that_is_not_a_regular_file(request.output);
    }
    geotag_outcome outcome;
    photo_report report;
    camera_inputs cameras;
    cameras.arm = request.arm;
    cameras.attitude_of = [&](const std::string& name) -> std::optional<body_attitude> {
        const auto attitude = metadata::read_photo_attitude(
            path_of(without_line_breaks(request.photos_folder)) / path_of(name));
        if (!attitude) return std::nullopt;
        return body_attitude{attitude->yaw, attitude->pitch, attitude->roll};
    };
    if (from_mrk) {
        outcome.warning = match_with_mrk(request, report, cameras);
        if (!outcome.warning.empty()) {
            outcome.stopped = true;
            return outcome;
        }
    } else if (!match_with_marks(request, std::move(context), report, matching_view)) {
        outcome.stopped = true;
        return outcome;
    }
    if (!as_text && !copies)
        refuse_output_over_photos(request.output, request.photos_folder, report.photos);

    const mark_positions positions = read_mark_positions(request.positions, report.marks);
    // A trajectory gives each exposure the antenna's velocity: the course over ground that
    // turns a lever arm where a photo has no attitude of its own.
    for (const auto& fix : positions.at_exposure)
        cameras.velocity_at_mark.push_back(fix.position ? velocity_ned(*fix.position)
                                                        : std::nullopt);
    // Positions at the marks alone: the course over ground from the neighbouring events.
    if (!positions.trajectory && request.arm)
        cameras.velocity_at_mark = velocities_from_neighbours(report.marks, positions.at_mark);
    geotag_result result = geotag_photos(report, positions);
    const camera_account placed_cameras = place_cameras(result, cameras);
    leave_out_unwritable_positions(result);
    outcome.photos = result.positions.size();
    outcome.placed = result.placed;
    outcome.rows_at_no_mark = positions.unexplained_count;
    for (const photo_position& photo : result.positions)
        if (!photo.position) outcome.without_position.push_back(photo.name);
    outcome.unplaced = unplaced_photo_lines(report, result);
    outcome.warning =
        geotag_stop_reason(report, result, positions, request.positions, request.observation);
    if (!outcome.warning.empty()) {
        // Copies of an earlier run among the photos are the likelier cause than the positions.
        if (const std::string copies = copies_line(report.photos); !copies.empty())
            outcome.warning += "; " + copies;
        outcome.stopped = true;
        return outcome;
    }
    if (matches_file_name_alone(request.format)) {
        outcome.shared_names = photos_sharing_a_file_name(result.positions);
        if (!outcome.shared_names.empty()) {
            outcome.warning =
                shared_file_name_refusal(request.format, outcome.shared_names, std::size_t(-1));
            outcome.stopped = true;
            return outcome;
        }
    }
    if (copies) {
        geotag_written written =
            write_geotagged_copies(request.output, request.photos_folder, result);
        outcome.refused = std::move(written.refused);
        outcome.notes = std::move(written.notes);
        outcome.where = std::move(written.where);
    } else {
        std::string text = reference_text(request, report, result, outcome.left_out);
        if (as_text) {
            outcome.text = std::move(text);
        } else {
            atomic_file file(request.output);
            file.write(native_line_ends(text));
            file.commit();
        }
        outcome.where = format_name(request.format) + " of " +
                        std::to_string(result.placed - outcome.left_out.size()) +
                        " photos written to " +
                        (as_text ? std::string("standard output") : request.output);
    }
    outcome.summary = geotag_summary_text(report, result, positions, request.positions);
    outcome.cameras = camera_summary_text(placed_cameras) +
                      "heights: above the WGS84 ellipsoid (not above sea level)\n";
    outcome.left_at_antenna = placed_cameras.notes;
    for (const std::string& refused : outcome.refused)
        outcome.summary += refused + ": not copied\n";
    for (const std::string& left : outcome.left_out)
        outcome.summary += left + ": left out\n";
    for (const std::string& note : outcome.notes)
        outcome.summary += note + "\n";
    outcome.complete = result.placed == report.photos.size() && positions.unexplained_count == 0 &&
                       everything_matched(report) && outcome.refused.empty() &&
                       placed_cameras.notes.empty() && outcome.left_out.empty();
    return outcome;
}

std::string geotag_output_beside(const std::string& positions, const std::string& format) {
    const std::filesystem::path pos = path_of(positions);
    const std::string name = text_of(pos.stem());
    const std::string piece = format == "exif"        ? "_geotagged"
                              : format == "odm"       ? "_geo.txt"
                              : format == "kml"       ? ".kml"
                              : format == "pix4d"     ? "_pix4d.csv"
                              : format == "metashape" ? "_metashape.csv"
                                                      : "_reference.csv";
    return text_of(pos.parent_path() / path_of(name + piece));
}

} // namespace tessivane::geotag
