/*
 * Collects, in a single pass over the trajectory, the rows each exposure needs, then interpolates
 * them all in finish(). Exposures are walked in time order through by_time_, where next_ marks the
 * first one not yet passed by a row and first_pending_ the first passed one still lacking
 * following rows. Both indexes only move forward, so rows must be added in time order and finish()
 * called after the last.
 */
#include "trajectory_sampler.hpp"

#include <algorithm>

namespace tessivane::positions {

using namespace std::chrono;

namespace {

// Beyond this many different intervals the file is no trajectory at a regular interval; the
// counts stay small whatever it holds.
constexpr std::size_t max_interval_kinds = 1000;

} // namespace

trajectory_sampler::trajectory_sampler(const std::vector<date_time>& exposures)
    : times_(exposures), by_time_(exposures.size()), around_(exposures.size()) {
    // Sorting indexes instead of times keeps around_ and the results in the caller's order.
    for (std::size_t i = 0; i < by_time_.size(); ++i)
        by_time_[i] = i;
    std::stable_sort(by_time_.begin(), by_time_.end(),
                     [&](std::size_t a, std::size_t b) { return times_[a] < times_[b]; });
}

void trajectory_sampler::add(const position_row& row) {
    add(position_record{row});
}

void trajectory_sampler::add(const position_record& record) {
    const position_row& row = record.row;
    if (last_.count > 0) {
        const position_row& previous = last_.rows[last_.count - 1].row;
        // Equal times are dropped too, which guarantees the non-zero time differences that
        // interpolation divides by.
        if (row.time <= previous.time) {
            ++out_of_order_;
            return;
        }
        // Adding half a millisecond before truncating rounds to the nearest: 199.6 ms counts as
        // 200.
        const long long ms =
            duration_cast<milliseconds>(row.time - previous.time + microseconds(500)).count();
        const auto count = interval_counts_.find(ms);
        if (count != interval_counts_.end())
            ++count->second;
        else if (interval_counts_.size() < max_interval_kinds)
            interval_counts_.emplace(ms, 1);
    }
    // Exposures this row passes have their rows before: the last two.
    if (next_ < by_time_.size() && times_[by_time_[next_]] < row.time) {
        // Taken before last_ receives this row. The strict comparison leaves an exposure at
        // exactly row.time waiting for the next row, so that this one ends up among its rows
        // before.
        const epoch_neighbours before = completed_before();
        for (; next_ < by_time_.size() && times_[by_time_[next_]] < row.time; ++next_)
            around_[by_time_[next_]] = before;
    }
    // Passed exposures take this row after them, up to two.
    if (first_pending_ < next_) {
        const position_row kept = completed(record);
        for (std::size_t i = first_pending_; i < next_; ++i) {
            epoch_neighbours& around = around_[by_time_[i]];
            if (around.after_count < 2) around.after[around.after_count++] = kept;
            // Earlier exposures never have fewer following rows than later ones, so full ones
            // leave from the front, several on one row if need be.
            if (i == first_pending_ && around.after_count == 2) ++first_pending_;
        }
    }
    if (last_.count == 2) {
        last_.rows[0] = last_.rows[1];
        last_.rows[1] = record;
    } else {
        last_.rows[last_.count++] = record;
    }
}

epoch_neighbours trajectory_sampler::completed_before() const {
    epoch_neighbours before;
    for (std::size_t i = 0; i < last_.count; ++i)
        before.before[i] = completed(last_.rows[i]);
    before.before_count = last_.count;
    return before;
}

std::vector<exposure_fix> trajectory_sampler::finish() const {
    std::vector<exposure_fix> fixes(times_.size());
    const microseconds step = interval();
    // Exposures no row passed have the last rows before them and none after.
    std::vector<bool> passed(times_.size(), false);
    // Exposures passed near the end may hold fewer than two following rows; they are used as they
    // stand.
    for (std::size_t k = 0; k < next_; ++k)
        passed[by_time_[k]] = true;
    const epoch_neighbours last = completed_before();
    for (std::size_t i = 0; i < times_.size(); ++i)
        fixes[i] = interpolate_at(times_[i], passed[i] ? around_[i] : last, step);
    return fixes;
}

microseconds trajectory_sampler::interval() const {
    long long best = 0;
    std::size_t best_count = 0;
    // The map runs in ascending order and the comparison is strict, so a tie goes to the shorter
    // interval.
    for (const auto& [ms, count] : interval_counts_)
        if (count > best_count) {
            best = ms;
            best_count = count;
        }
    return milliseconds(best);
}

} // namespace tessivane::positions
