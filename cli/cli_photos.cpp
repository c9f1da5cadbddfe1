#include "cli_photos.hpp"

#include "account_table.hpp"
#include "atomic_file.hpp"
#include "native_path.hpp"
#include "photo_folder.hpp"
#include "photo_geotag.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

void print(std::FILE* to, const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), to) != text.size())
        throw std::runtime_error("cannot write to the output");
}

} // namespace

int run_geotag(const geotag_request& request, std::FILE* out, std::FILE* err) {
    if (request.format != "csv" && request.format != "odm")
        throw std::invalid_argument("--format must be csv or odm, not '" + request.format + "'");
    const std::vector<position_row> rows = read_position_file(request.positions);
    geotag_result result = geotag_photos(read_photo_folder(path_of(request.photos_folder)), rows);
    const std::string text = request.format == "odm" ? odm_geo_text(result.positions)
                                                     : reference_csv_text(result.positions);
    if (request.output.empty()) {
        print(out, text);
    } else {
        atomic_file file(request.output);
        file.write(text);
        file.commit();
    }
    std::string summary = photo_summary_text(result.report, "position row");
    summary += "positions given: " + std::to_string(result.placed) + " of " +
               std::to_string(result.positions.size()) + " photos\n";
    for (const photo_position& photo : result.positions)
        if (!photo.position) summary += "no position: " + photo.name + "\n";
    print(err, summary);
    return everything_matched(result.report) ? 0 : 1;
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
