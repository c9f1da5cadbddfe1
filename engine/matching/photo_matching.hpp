#pragma once

#include "epoch_time.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::matching {

// A photo as its camera dated it.
struct photo_shot {
    date_time camera_time;           // the camera's clock, no time zone
    bool has_subseconds = false;     // without them the time is cut to the whole second
    std::optional<long long> number; // the digits that end the photo's name
    // Which camera took the photo (its make, model and serial number, or its name's prefix):
    // each camera's photos are matched on that camera's own clock. Empty: one camera.
    std::string camera;
    // Files of one shot (a JPEG and its raw file) share this name and their time: they are
    // matched once and each gets the shot's mark. Empty: a shot of its own.
    std::string shot;
};

// A camera time mark logged by the receiver.
struct camera_mark {
    int number = 0;                        // 1-based index of the mark in its file
    date_time time;                        // GPS time, the receiver's offset applied
    std::optional<long long> photo_number; // the photo number an MRK file gives the mark
    std::string decimals_beyond = "000";   // the fifth to seventh decimals of the time's seconds
};

enum class match_status {
    matched,     // the photo has its mark
    no_mark,     // the photo has no mark
    ambiguous,   // the data allow more than one pairing for this photo or mark
    unreadable,  // the photo has no time (given by the caller)
    no_photo,    // the mark has no photo
    double_mark, // the mark follows or precedes a paired mark closer than photos follow each other
};

// What became of one photo.
struct photo_match_row {
    std::size_t photo = 0;   // index into the photo list
    std::optional<int> mark; // the mark's number; for an ambiguous row the likeliest mark, which
                             // must not be used to place the photo
    std::optional<date_time> mark_time;
    // Photo time minus (mark time + clock offset); for a whole-second photo time only how far the
    // mark falls outside that second, zero inside it.
    std::optional<std::chrono::microseconds> residual;
    match_status status = match_status::no_mark;
    std::string why; // for an ambiguous row, why the data do not decide it
};

// A valid mark that no photo took: no_photo, double_mark or ambiguous.
struct mark_match_row {
    int mark = 0;
    date_time time;
    match_status status = match_status::no_photo;
};

// One camera of a folder that holds several, matched on its own clock.
struct camera_clock {
    std::string camera;
    std::size_t photos = 0; // its files
    std::size_t matched = 0;
    bool offset_found = false;
    std::chrono::microseconds clock_offset{};
    std::chrono::microseconds clock_rate_per_hour{};
};

struct match_summary {
    bool offset_found = false;
    bool by_photo_number = false; // the MRK photo numbers made the pairs
    std::chrono::microseconds
        clock_offset{}; // camera time minus GPS time (at the first mark's second)
    std::chrono::microseconds clock_rate_per_hour{}; // what the camera clock gains in an hour
    std::chrono::microseconds median_residual{};     // of the absolute residuals of the pairs
    std::chrono::microseconds max_residual{};
    std::size_t matched = 0;
    std::size_t no_mark = 0;
    std::size_t ambiguous_photos = 0;
    std::size_t no_photo = 0;
    std::size_t double_marks = 0;
    std::size_t ambiguous_marks = 0;
    std::vector<std::string> notes; // one line each, for the user
    // Where the photos came from several cameras, each one's clock (the figures above are those
    // of the camera with the most photos); empty for one camera.
    std::vector<camera_clock> cameras;
};

struct photo_match_result {
    std::vector<photo_match_row> photos; // one per photo, in the order of the photo list
    std::vector<mark_match_row> marks;   // the marks left over, in time order
    match_summary summary;
};

// Finds the camera clock's offset from GPS time and pairs the photos with the marks in time order,
// allowing photos without a mark, marks without a photo and double marks anywhere; rows the data
// cannot decide are marked ambiguous. Files of one shot are matched once; each camera's photos on
// that camera's clock, a mark taking at most one photo of each camera.
photo_match_result match_photos(const std::vector<photo_shot>& photos,
                                const std::vector<camera_mark>& marks);

// The word a status is shown with, e.g. "no mark".
std::string_view match_status_text(match_status status);

} // namespace tessivane::matching
