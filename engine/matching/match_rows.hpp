#pragma once

#include "doubt_reason.hpp"
#include "mark_pairing.hpp"
#include "photo_matching.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tessivane::matching {

// The photos and marks in time order, with where each came from.
struct sorted_photos_and_marks {
    std::vector<dated_photo> photos;
    std::vector<std::size_t> photo_index; // into the caller's photo list
    std::vector<std::optional<long long>> photo_numbers;
    mark_times marks;
    std::vector<int> mark_numbers;
    std::vector<std::optional<long long>> mark_photo_numbers;
};

// One way to pair: a clock offset and the marks the photos take under it.
struct pairing_plan {
    microseconds offset{};
    mark_choice choice;
    std::size_t pairs = 0;
    std::size_t close_pairs = 0; // pairs whose residual is within half the tolerance
    microseconds median{};       // of the absolute residuals
};

// The rows and counts of the best pairing. A row is ambiguous where a rival pairing differs from
// it or where another free mark fits the photo about as well; photos flagged as fixed (paired by
// their number) never are.
photo_match_result match_rows(const sorted_photos_and_marks& input, const pairing_plan& best,
                              const std::vector<pairing_plan>& rivals,
                              const std::vector<bool>& fixed_photo, microseconds tolerance);

// The rows and counts of a pairing whose doubted rows are known, each doubted photo with its
// reason; residuals are taken against the marks as the camera clock reads them (clock_marks),
// less the offset.
photo_match_result rows_from_doubts(const sorted_photos_and_marks& input,
                                    const mark_times& clock_marks, const pairing_plan& best,
                                    const std::vector<bool>& photo_doubt,
                                    const std::vector<bool>& mark_doubt,
                                    const std::vector<doubt_reason>& photo_why,
                                    const shown_losses& losses);

// Counts the photo and mark rows by status into the summary; the residual figures stay.
void count_statuses(photo_match_result& result);

// A clock offset as "+1 h 59 min 42.005 s", the way every clock offset is shown.
std::string offset_text(microseconds offset);

} // namespace tessivane::matching
