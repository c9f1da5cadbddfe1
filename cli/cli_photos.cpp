/*
 * Runs the photo jobs of the command line and turns their outcome into an exit status. Tables and
 * reference text go to out, summaries and warnings to err, so redirected output holds results
 * alone. print_mrk_photo_matching builds its own report and then ends in print_photo_matching, so
 * both matchings share one output form and one rule for the status.
 */
#include "cli_photos.hpp"

#include "account_table.hpp"
#include "cli_main.hpp"
#include "cli_view.hpp"
#include "mrk_exposures.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

// A short write throws, so lost output cannot end in an exit status of success.
void print(std::FILE* to, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size())
        throw std::runtime_error("cannot write to the output");
}

} // namespace

int run_geotag(const geotag::geotag_request& request, const run_context& context, std::FILE* out,
               std::FILE* err) {
    cli_view::inputs inputs;
    inputs.observation_path = request.observation;
    // The null out hides the status pane, which keeps it from mixing with the text printed to out
    // below.
    cli_view view(inputs, nullptr, err, false);
    const geotag::geotag_outcome outcome = geotag_step(request, view, context);
    // A stopped run returns 1 even when it has no warning text, and prints neither text nor
    // summary.
    if (outcome.stopped) {
        if (!outcome.warning.empty()) print(err, "warning: " + outcome.warning + "\n");
        return cli_warning;
    }
    if (request.output.empty() || request.output == "-") print(out, outcome.text);
    print(err, outcome.summary + outcome.where + "\n" + outcome.cameras);
    return outcome.complete ? cli_finished : cli_warning;
}

int print_photo_matching(const geotag::photo_report& report, const mark_account& account, bool list,
                         std::FILE* out, std::FILE* err) {
    if (list) {
        print(out, std::string(account_table_header) + account_photo_columns + "\n");
        const photos_of_marks photos = geotag::photos_by_mark(report);
        write_account_rows(account, out, &photos);
    } else {
        print(out, geotag::photo_table_text(report));
    }
    print(err, geotag::photo_summary_text(report));
    return geotag::everything_matched(report) ? 0 : 1;
}

int print_mrk_photo_matching(const std::string& mrk_path, const std::string& photos_folder,
                             std::FILE* out, std::FILE* err) {
    geotag::photo_report report;
    const std::string warning = geotag::match_photos_with_mrk(mrk_path, photos_folder, report);
    if (!warning.empty()) {
        print(err, "warning: " + warning + "\n");
        return cli_warning;
    }
    // The empty account is never read, because list is false.
    return print_photo_matching(report, mark_account{}, false, out, err);
}

} // namespace tessivane
