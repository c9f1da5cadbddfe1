#pragma once

#include "camera_offset.hpp"
#include "process.hpp"
#include "run_view.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::geotag {

// What a geotagging is asked for.
struct geotag_request {
    std::string positions;     // the positioning result, e.g. NAME_events.pos
    std::string photos_folder; // the photos
    // Where the exposures come from: the observation file that was positioned (its marks), or a
    // DJI Timestamp.MRK (a name ending in ".mrk" in any case: its events, photo numbers and
    // camera offsets).
    std::string observation;
    // "csv", "odm", "kml", "pix4d", "metashape", or "exif" for geotagged copies
    std::string format = "csv";
    // The reference or KML file, empty or "-" for the result's text; for "exif" the folder of the
    // copies.
    std::string output;
    // A hot-shoe rig's lever arm from antenna to camera, turned by each photo's attitude.
    std::optional<lever_arm> arm;
};

// The refusal of geotagged copies without a folder for them.
inline constexpr const char* copy_folder_needed_text =
    "--format exif writes geotagged copies of the photos into a folder: give the folder with -o "
    "FOLDER (never the photos folder)";

// The refusal of a lever arm with an MRK file, whose own offsets already place the cameras.
inline constexpr const char* lever_arm_with_mrk_text =
    "--lever-arm does not go with an MRK file: its camera offsets already lead from the antenna "
    "to the camera";

// The refusal of a format that is none of csv, odm, kml, pix4d, metashape and exif.
std::string format_choice_text(const std::string& format);

// Whether --format names a format a geotagging writes.
bool is_geotag_format(const std::string& format);

// What a geotagging did.
struct geotag_outcome {
    // The matching, the positioning result or photos that share the file name an importer
    // matches (shared_names) stopped it, and nothing was written.
    bool stopped = false;
    // Why the positioning result, or photos that share a file name, stopped it; empty when the
    // matching's own warning did.
    std::string warning;
    // The reference or KML text, when the request's output is empty or "-".
    std::string text;
    // The account for the user: the matching's summary, every photo without a position and why,
    // every row at no mark's time, how many photos got a position, each refused copy and each
    // photo left out of the file and each copy's note.
    std::string summary;
    // "... written to ...", one line without its line end.
    std::string where;
    // How the cameras were placed from the antennas and what the heights are above, lines each
    // ending in a line end: the MRK offsets' range, the lever arm's count, each photo left at its
    // antenna.
    std::string cameras;
    // The lines of cameras that name a photo placed without its whole offset (left at its
    // antenna, or given the lever arm's down part alone), "NAME: ...".
    std::vector<std::string> left_at_antenna;
    // "NAME: reason" for each photo whose copy the writer refused.
    std::vector<std::string> refused;
    // "NAME: reason" for each photo that got a position the file cannot hold (a name with a blank
    // in geo.txt); it is left out of the file.
    std::vector<std::string> left_out;
    // A format whose importer matches file names alone, refused as photos share one: the photos
    // of each shared file name, {"100MEDIA/DJI_0001.JPG", "101MEDIA/DJI_0001.JPG"}.
    std::vector<std::vector<std::string>> shared_names;
    // "NAME: note" for each copy that leaves out something it could have held.
    std::vector<std::string> notes;
    std::size_t photos = 0; // every photo of the folder
    std::size_t placed = 0; // the photos that got a position
    // The photos that got none, in the folder's order.
    std::vector<std::string> without_position;
    // Why those photos got none, one line each as unplaced_photo_lines gives them, for the pane.
    std::vector<std::string> unplaced;
    // The rows of the positioning result at no mark's time.
    std::size_t rows_at_no_mark = 0;
    // Every photo got a position (and its copy), and every row and mark found its partner.
    bool complete = false;
};

// Pairs the photos of a folder with the time marks of the observation file as a photo run pairs
// them (a run over matching_view, which writes nothing), or with the events of an MRK file as a
// run's MRK pairing does, gives each matched photo the row of the
// positioning result at its own mark's time, moves it from the antenna to the camera (the MRK's
// offsets, or the lever arm) and writes the reference or KML file (whole or not at
// all; nothing when nothing can be placed, nor for PIX4D, Metashape or geo.txt, which name the
// photos by their file names alone, when two photos share one) or a geotagged copy of each placed
// photo into the output folder (a photo the writer refuses is named and not copied). Throws
// std::invalid_argument for a format it does not know or copies without a folder,
// std::runtime_error when a file cannot be read or written or the output would replace an input.
geotag_outcome geotag_step(const geotag_request& request, run_view& matching_view,
                           run_context context);

// Where a geotagging writes a format's output beside the positioning result NAME.pos:
// NAME_reference.csv, NAME_geo.txt, NAME.kml, NAME_pix4d.csv, NAME_metashape.csv, or the folder
// NAME_geotagged for the copies.
std::string geotag_output_beside(const std::string& positions, const std::string& format);

} // namespace tessivane::geotag
