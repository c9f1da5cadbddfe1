#pragma once

#include "mark_account.hpp"
#include "photo_report.hpp"

#include <cstdio>
#include <string>

namespace tessivane {

// What --geotag is asked for.
struct geotag_request {
    std::string positions;      // the positioning result, e.g. NAME_events.pos
    std::string photos_folder;  // the photos
    std::string format = "csv"; // "csv" or "odm"
    std::string output;         // the reference file; empty for standard output
};

// Writes the reference file of a folder's photos from a positioning result (whole or not at
// all), the summary to err; returns the exit status: 0 when every photo and every row found its
// partner, 1 when some did not. Throws std::runtime_error when a file cannot be read or written.
int run_geotag(const geotag_request& request, std::FILE* out, std::FILE* err);

// Prints the photo matching of a run: the photo table, or with list the account with each
// event's photo; the summary to err. Returns 0 when every photo and every mark was matched, else
// 1.
int print_photo_matching(const photo_report& report, const mark_account& account, bool list,
                         std::FILE* out, std::FILE* err);

} // namespace tessivane
