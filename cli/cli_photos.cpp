#include "cli_photos.hpp"

#include "account_table.hpp"
#include "atomic_file.hpp"
#include "cli_main.hpp"
#include "cli_view.hpp"
#include "geotag_output.hpp"
#include "geotag_writing.hpp"
#include "line_ends.hpp"
#include "native_path.hpp"
#include "photo_geotag.hpp"

#include <filesystem>
#include <stdexcept>

namespace tessivane {

namespace {

void print(std::FILE* to, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size())
        throw std::runtime_error("cannot write to the output");
}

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

// The photos and marks of the observation file, paired as --photos pairs them; false when the
// run stopped with a warning.
bool match_with_marks(const geotag_request& request, run_context context, photo_report& report,
                      std::FILE* err) {
    mark_account account;
    context.write_files = false;
    context.account = &account;
    context.photos_folder = request.photos_folder;
    context.photo_result = &report;
    cli_view::inputs inputs;
    inputs.observation_path = request.observation;
    cli_view view(inputs, nullptr, err, false);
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

int run_geotag(const geotag_request& request, const run_context& context, std::FILE* out,
               std::FILE* err) {
    const bool copies = request.format == "exif";
    if (!copies && request.format != "csv" && request.format != "odm" && request.format != "kml")
        throw std::invalid_argument(format_choice_text(request.format));
    const bool to_stdout = request.output.empty() || request.output == "-";
    if (copies && to_stdout) throw std::invalid_argument(copy_folder_needed_text);
    if (!to_stdout) {
        refuse_output_over_inputs(request.output, {{request.positions, "the positioning result"},
                                                   {request.observation, "the observation file"},
                                                   {request.photos_folder, "the photos folder"}});
        if (copies)
            refuse_copy_folder_that_is_a_file(request.output);
        else
            refuse_output_that_is_not_a_regular_file(request.output);
    }
    photo_report report;
    if (!match_with_marks(request, context, report, err)) return cli_warning;
    if (!to_stdout && !copies)
        refuse_output_over_photos(request.output, request.photos_folder, report.photos);

    const mark_positions positions = read_mark_positions(request.positions, report.marks);
    const geotag_result result = geotag_photos(report, positions);
    const std::string stop =
        geotag_stop_reason(report, result, positions, request.positions, request.observation);
    if (!stop.empty()) {
        print(err, "warning: " + stop + "\n");
        return cli_warning;
    }
    geotag_written written;
    if (copies) {
        written = write_geotagged_copies(request.output, request.photos_folder, result);
    } else {
        const std::string text = reference_text(request, report, result);
        if (to_stdout) {
            print(out, text);
        } else {
            atomic_file file(request.output);
            file.write(native_line_ends(text));
            file.commit();
        }
        written.where = format_name(request.format) + " of " + std::to_string(result.placed) +
                        " photos written to " +
                        (to_stdout ? std::string("standard output") : request.output);
    }
    std::string summary = geotag_summary_text(report, result, positions, request.positions);
    for (const std::string& refused : written.refused)
        summary += refused + ": not copied\n";
    print(err, summary + written.where + "\n");
    const bool complete = result.placed == report.photos.size() &&
                          positions.unexplained_count == 0 && everything_matched(report) &&
                          written.refused.empty();
    return complete ? cli_finished : cli_warning;
}

int print_photo_matching(const photo_report& report, const mark_account& account, bool list,
                         std::FILE* out, std::FILE* err) {
    if (list) {
        print(out, std::string(account_table_header) + account_photo_columns + "\n");
        const photos_of_marks photos = photos_by_mark(report);
        write_account_rows(account, out, &photos);
    } else {
        print(out, photo_table_text(report));
    }
    print(err, photo_summary_text(report));
    return everything_matched(report) ? 0 : 1;
}

} // namespace tessivane
