#pragma once

#include "photo_geotag.hpp"
#include "photo_report.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

// The window pane's lines after a run with photos that wrote its output (output_path): the camera
// clock found (as the command line's photo summary gives it) and the next step, positioning the
// output and then geotagging with its .pos in the geotag row. Each line ends
// in a line break; empty when output_path is empty or no photo matched a mark.
std::string photo_next_step_lines(const photo_report& report, const std::string& output_path);

// The same after a run on a DJI drone's Timestamp.MRK: the geotag step needs the trajectory of
// the drone's own observation file (observation_path, the run's input), not the run's output.
// Empty when observation_path is empty or no photo matched a mark.
std::string mrk_next_step_lines(const photo_report& report, const std::string& observation_path);

// Why each photo of a geotagging got no position, one line each without its line end, as the
// command line's summary says it: first each photo the matching left without a mark of its own
// ("photo NAME: ambiguous (...)", "... no mark", "... unreadable (...)") in the report's photo
// order, then each matched photo whose mark was not solved, then the matching's notes (the
// reasons for ambiguous photos) where any photo is ambiguous.
std::vector<std::string> unplaced_photo_lines(const photo_report& report,
                                              const geotag_result& result);

} // namespace tessivane::geotag
