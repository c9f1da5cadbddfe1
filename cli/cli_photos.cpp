#include "cli_photos.hpp"

#include "account_table.hpp"
#include "atomic_file.hpp"
#include "cli_main.hpp"
#include "cli_view.hpp"
#include "geotag_output.hpp"
#include "line_ends.hpp"
#include "photo_geotag.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

void print(std::FILE* to, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size())
        throw std::runtime_error("cannot write to the output");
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

} // namespace

int run_geotag(const geotag_request& request, const run_context& context, std::FILE* out,
               std::FILE* err) {
    if (request.format != "csv" && request.format != "odm")
        throw std::invalid_argument("--format must be csv or odm, not '" + request.format + "'");
    const bool to_file = !request.output.empty() && request.output != "-";
    if (to_file) {
        refuse_output_over_inputs(request.output, {{request.positions, "the positioning result"},
                                                   {request.observation, "the observation file"},
                                                   {request.photos_folder, "the photos folder"}});
        refuse_output_that_is_not_a_regular_file(request.output);
    }
    photo_report report;
    if (!match_with_marks(request, context, report, err)) return cli_warning;
    if (to_file) refuse_output_over_photos(request.output, request.photos_folder, report.photos);

    const mark_positions positions = read_mark_positions(request.positions, report.marks);
    const geotag_result result = geotag_photos(report, positions);
    const std::string stop =
        geotag_stop_reason(report, result, positions, request.positions, request.observation);
    if (!stop.empty()) {
        print(err, "warning: " + stop + "\n");
        return cli_warning;
    }
    const std::string text = request.format == "odm" ? odm_geo_text(result.positions)
                                                     : reference_csv_text(result.positions);
    if (to_file) {
        atomic_file file(request.output);
        file.write(native_line_ends(text));
        file.commit();
    } else {
        print(out, text);
    }
    print(err, geotag_summary_text(report, result, positions, request.positions));
    const bool complete = result.placed == report.photos.size() &&
                          positions.unexplained_count == 0 && everything_matched(report);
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
