#include "geotag_step.hpp"

#include "atomic_file.hpp"
#include "geotag_output.hpp"
#include "geotag_writing.hpp"
#include "line_ends.hpp"
#include "native_path.hpp"
#include "photo_geotag.hpp"
#include "photo_report.hpp"
#include "photos_after_run.hpp"

#include <filesystem>
#include <stdexcept>

namespace tessivane::geotag {

namespace {

// The name of a format for the summary.
std::string format_name(const std::string& format) {
    if (format == "odm") return "OpenDroneMap's geo.txt";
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

// The reference file, or the KML file, of the photos that got a position.
std::string reference_text(const geotag_request& request, const photo_report& report,
                           const geotag_result& result) {
    if (request.format == "odm") return odm_geo_text(result.positions);
    if (request.format == "kml")
        return photo_kml_text(kml_photos_of(report, result), folder_name(request.photos_folder));
    return reference_csv_text(result.positions);
}

} // namespace

std::string format_choice_text(const std::string& format) {
    return "--format must be csv, odm, kml or exif, not '" + format + "'";
}

geotag_outcome geotag_step(const geotag_request& request, run_view& matching_view,
                           run_context context) {
    const bool copies = request.format == "exif";
    if (!copies && request.format != "csv" && request.format != "odm" && request.format != "kml")
        throw std::invalid_argument(format_choice_text(request.format));
    const bool as_text = request.output.empty() || request.output == "-";
    if (copies && as_text) throw std::invalid_argument(copy_folder_needed_text);
    if (!as_text) {
        refuse_output_over_inputs(request.output, {{request.positions, "the positioning result"},
                                                   {request.observation, "the observation file"},
                                                   {request.photos_folder, "the photos folder"}});
        if (copies)
            refuse_copy_folder_that_is_a_file(request.output);
        else
            refuse_output_that_is_not_a_regular_file(request.output);
    }
    geotag_outcome outcome;
    photo_report report;
    if (!match_with_marks(request, std::move(context), report, matching_view)) {
        outcome.stopped = true;
        return outcome;
    }
    if (!as_text && !copies)
        refuse_output_over_photos(request.output, request.photos_folder, report.photos);

    const mark_positions positions = read_mark_positions(request.positions, report.marks);
    const geotag_result result = geotag_photos(report, positions);
    outcome.photos = result.positions.size();
    outcome.placed = result.placed;
    outcome.rows_at_no_mark = positions.unexplained_count;
    for (const photo_position& photo : result.positions)
        if (!photo.position) outcome.without_position.push_back(photo.name);
    outcome.warning =
        geotag_stop_reason(report, result, positions, request.positions, request.observation);
    if (!outcome.warning.empty()) {
        outcome.stopped = true;
        return outcome;
    }
    if (copies) {
        geotag_written written =
            write_geotagged_copies(request.output, request.photos_folder, result);
        outcome.refused = std::move(written.refused);
        outcome.notes = std::move(written.notes);
        outcome.where = std::move(written.where);
    } else {
        std::string text = reference_text(request, report, result);
        if (as_text) {
            outcome.text = std::move(text);
        } else {
            atomic_file file(request.output);
            file.write(native_line_ends(text));
            file.commit();
        }
        outcome.where = format_name(request.format) + " of " + std::to_string(result.placed) +
                        " photos written to " +
                        (as_text ? std::string("standard output") : request.output);
    }
    outcome.summary = geotag_summary_text(report, result, positions, request.positions);
    for (const std::string& refused : outcome.refused)
        outcome.summary += refused + ": not copied\n";
    for (const std::string& note : outcome.notes)
        outcome.summary += note + "\n";
    outcome.complete = result.placed == report.photos.size() && positions.unexplained_count == 0 &&
                       everything_matched(report) && outcome.refused.empty();
    return outcome;
}

std::string geotag_output_beside(const std::string& positions, const std::string& format) {
    const std::filesystem::path pos = path_of(positions);
    const std::string name = text_of(pos.stem());
    const std::string piece = format == "exif"  ? "_geotagged"
                              : format == "odm" ? "_geo.txt"
                              : format == "kml" ? ".kml"
                                                : "_reference.csv";
    return text_of(pos.parent_path() / path_of(name + piece));
}

} // namespace tessivane::geotag
