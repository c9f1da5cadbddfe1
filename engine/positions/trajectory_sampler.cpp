#include "trajectory_sampler.hpp"

#include <algorithm>

namespace tessivane::positions {

using namespace std::chrono;

namespace {

// Beyond this many different intervals the file is no trajectory at a regular interval; the
// counts stay small whatever it holds.
constexpr std::size_t max_interval_kinds = 1000;

void push_before(epoch_neighbours& around, const position_row& row) {
    if (around.before_count == 2) {
        around.before[0] = around.before[1];
        around.before[1] = row;
    } else {
        around.before[around.before_count++] = row;
    }
}

} // namespace

trajectory_sampler::trajectory_sampler(const std::vector<date_time>& exposures)
    : times_(exposures), by_time_(exposures.size()), around_(exposures.size()) {
    for (std::size_t i = 0; i < by_time_.size(); ++i)
        by_time_[i] = i;
    std::stable_sort(by_time_.begin(), by_time_.end(),
                     [&](std::size_t a, std::size_t b) { return times_[a] < times_[b]; });
}

void trajectory_sampler::add(const position_row& row) {
    if (last_.before_count > 0) {
        const position_row& previous = last_.before[last_.before_count - 1];
        if (row.time <= previous.time) {
            ++out_of_order_;
            return;
        }
        const long long ms =
            duration_cast<milliseconds>(row.time - previous.time + microseconds(500)).count();
        const auto count = interval_counts_.find(ms);
        if (count != interval_counts_.end())
            ++count->second;
        else if (interval_counts_.size() < max_interval_kinds)
            interval_counts_.emplace(ms, 1);
    }
    // Exposures this row passes have their rows before: the last two.
    for (; next_ < by_time_.size() && times_[by_time_[next_]] < row.time; ++next_)
        around_[by_time_[next_]] = last_;
    // Passed exposures take this row after them, up to two.
    for (std::size_t i = first_pending_; i < next_; ++i) {
        epoch_neighbours& around = around_[by_time_[i]];
        if (around.after_count < 2) around.after[around.after_count++] = row;
        if (i == first_pending_ && around.after_count == 2) ++first_pending_;
    }
    push_before(last_, row);
}

std::vector<exposure_fix> trajectory_sampler::finish() const {
    std::vector<exposure_fix> fixes(times_.size());
    const microseconds step = interval();
    // Exposures no row passed have the last rows before them and none after.
    std::vector<bool> passed(times_.size(), false);
    for (std::size_t k = 0; k < next_; ++k)
        passed[by_time_[k]] = true;
    for (std::size_t i = 0; i < times_.size(); ++i)
        fixes[i] = interpolate_at(times_[i], passed[i] ? around_[i] : last_, step);
    return fixes;
}

microseconds trajectory_sampler::interval() const {
    long long best = 0;
    std::size_t best_count = 0;
    for (const auto& [ms, count] : interval_counts_)
        if (count > best_count) {
            best = ms;
            best_count = count;
        }
    return milliseconds(best);
}

} // namespace tessivane::positions
