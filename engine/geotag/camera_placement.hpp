#pragma once

#include "camera_offset.hpp"
#include "photo_geotag.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::geotag {

// What turns each exposure's antenna position into the camera's.
struct camera_inputs {
    // The exposures are a DJI MRK's: each mark's offset from antenna to camera (metres, north,
    // east, down), in the order of the report's marks; none where its line gives none.
    bool from_mrk = false;
    std::vector<std::optional<positions::ned_vector>> offset_at_mark;
    // A hot-shoe rig's lever arm, turned by each photo's attitude or course over ground.
    std::optional<lever_arm> arm;
    // Each mark's velocity (north, east, down, m/s) where a trajectory gives one, or for the rows
    // of an _events.pos, where neighbouring events near enough in time give one.
    std::vector<std::optional<positions::ned_vector>> velocity_at_mark;
    // The attitude a photo's XMP gives, by its file name; none where it gives none.
    std::function<std::optional<body_attitude>(const std::string& name)> attitude_of;
};

// How the cameras were placed, for the summary.
struct camera_account {
    std::size_t by_mrk = 0;                  // photos moved by their MRK offset
    std::size_t by_xmp = 0;                  // by the lever arm turned by their XMP attitude
    std::size_t by_course = 0;               // by the lever arm turned by the course over ground
    std::size_t by_down_part = 0;            // by its down part alone, level flight assumed
    std::optional<double> shortest, longest; // the MRK offsets' lengths, metres
    std::vector<std::string> notes; // "NAME: ..." for each placed photo left at its antenna
};

// Moves each placed photo of the result from its antenna to its camera, exactly on the WGS-84
// ellipsoid, and records the offset applied; a photo without an attitude or course gets the lever
// arm's down part alone (level flight), named where the arm has a part forward or right; a photo
// without an offset stays at its antenna and is named.
camera_account place_cameras(geotag_result& result, const camera_inputs& inputs);

// The account's lines for the summary, each ending in a line end: "camera offsets of the MRK
// applied: 8-21 cm", "lever arm applied: ...", "lever arm's down part alone applied to ...", and
// the notes.
std::string camera_summary_text(const camera_account& account);

} // namespace tessivane::geotag
