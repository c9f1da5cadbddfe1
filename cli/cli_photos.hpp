#pragma once

#include "geotag_step.hpp"
#include "mark_account.hpp"
#include "photo_report.hpp"
#include "process.hpp"

#include <cstdio>
#include <string>

namespace tessivane {

// Pairs the photos of a folder with the observation file's time marks as --photos pairs them,
// gives each matched photo the row of the positioning result at its own mark's time and writes
// the reference or KML file (whole or not at all; nothing when nothing can be placed) or a
// geotagged copy of each placed photo into the output folder (a photo the writer refuses is
// named and not copied), the summary to err. Returns the exit status: 0 when every photo got a
// position (and its copy) and every row and mark found its partner, 1 when some did not or the
// run stopped with a warning. Throws std::runtime_error when a file cannot be read or written, or
// the output would replace an input.
int run_geotag(const geotag::geotag_request& request, const run_context& context, std::FILE* out,
               std::FILE* err);

// Prints the photo matching of a run: the photo table, or with list the account with each
// event's photo; the summary to err. Returns 0 when every photo and every mark was matched, else
// 1.
int print_photo_matching(const geotag::photo_report& report, const mark_account& account, bool list,
                         std::FILE* out, std::FILE* err);

// Pairs the photos of a folder with the exposures of a DJI Timestamp.MRK as --geotag pairs them
// and prints the photo table, the summary to err. Returns 0 when every photo and every exposure
// was matched, else 1 (also when the exposures go back in time, said on err).
int print_mrk_photo_matching(const std::string& mrk_path, const std::string& photos_folder,
                             std::FILE* out, std::FILE* err);

} // namespace tessivane
