#pragma once

#include "photo_report.hpp"
#include "position_file.hpp"
#include "reference_file.hpp"
#include "trajectory_interpolation.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::geotag {

// How far a row of a positioning result may lie from its mark: RTKLIB writes an event's time to
// the millisecond.
inline constexpr std::chrono::microseconds row_tolerance{1000};

// A row of a positioning result at no mark's time.
struct unexplained_row {
    date_time time;
    std::size_t line = 0;
};

// A positioning result read against a run's marks.
struct mark_positions {
    std::vector<std::optional<positions::position_row>> at_mark; // one per mark, in the order given
    std::size_t rows = 0;                                        // every row of the file
    std::size_t rows_at_marks = 0;
    std::vector<unexplained_row> unexplained; // the first max_named rows at no mark's time
    std::size_t unexplained_count = 0;
    std::optional<date_time> first, last; // the earliest and the latest row
    // The interval at which nine rows in ten follow the one before, or a whole number of such
    // intervals, when they do.
    std::optional<std::chrono::microseconds> fixed_interval;
    // A whole trajectory (looks_like_trajectory): at_mark then holds the positions interpolated at
    // the marks, at_exposure each mark's position with its velocity or the gap it lies in, and no
    // row counts as unexplained.
    bool trajectory = false;
    std::vector<positions::exposure_fix> at_exposure; // one per mark, for a trajectory
    std::chrono::microseconds interval{};             // the trajectory's regular interval
    std::size_t rows_out_of_order = 0;                // rows not later than the row before
    std::size_t first_out_of_order_line = 0;          // the line of the first of them

    static constexpr std::size_t max_named = 50;
};

// Reads a positioning result in one pass, keeping only the row within row_tolerance of each
// mark's time (the nearest), the rows either side of each mark and a few words on the others;
// when the rows look like a whole trajectory, each mark gets the position interpolated at its
// time. Fails as read_position_file does.
mark_positions read_mark_positions(const std::string& path,
                                   const std::vector<matching::camera_mark>& marks);

// Whether the rows look like a whole trajectory rather than the positions at the marks: at least
// ten rows at a fixed interval, and more than twice as many rows as marks or more than half of
// them at no mark.
bool looks_like_trajectory(const mark_positions& positions);

// The photos of a matching and the positions their marks got.
struct geotag_result {
    std::vector<photo_position> positions; // one per photo, in the report's photo order
    std::size_t placed = 0;                // photos that got a position
    std::size_t in_gap = 0;                // photos whose mark lies in a gap of a trajectory
    // One line for each matched photo whose mark has no row: "NAME: its mark N at TIME was not
    // solved", or for a trajectory "NAME: its mark N at TIME lies in a gap of the trajectory: WHY".
    std::vector<std::string> unsolved;
    std::size_t unwritable = 0; // photos whose position no output can hold, named in unsolved
};

// Gives each photo matched with a mark the row found at that mark; photos not matched and photos
// whose mark has no row get none.
geotag_result geotag_photos(const photo_report& report, const mark_positions& positions);

// The account of a geotagging for the user, one line each: the matching's summary, every photo
// without a position and why, every row at no mark's time, and how many photos got a position.
std::string geotag_summary_text(const photo_report& report, const geotag_result& result,
                                const mark_positions& positions, const std::string& positions_name);

// Why a geotagging stops with a warning and writes nothing, or empty when it goes on: a file
// without rows, a whole trajectory, rows at none of the marks' times, or no photo placed (for
// photos that are all ambiguous or without a mark, with the matching's notes on why).
std::string geotag_stop_reason(const photo_report& report, const geotag_result& result,
                               const mark_positions& positions, const std::string& positions_name,
                               const std::string& observation_name);

} // namespace tessivane::geotag
