#pragma once

#include "position_record.hpp"
#include "trajectory_interpolation.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <vector>

namespace tessivane::positions {

// Positions at exposures from a trajectory read in one pass: it is given the rows in file order
// and keeps only the two rows either side of each exposure, and a ring of the last two rows.
class trajectory_sampler {
  public:
    // The exposures' times, in any order.
    explicit trajectory_sampler(const std::vector<date_time>& exposures);

    // Takes the next row of the trajectory; a row not later than the one before is left out and
    // counted.
    void add(const position_row& row);

    // Takes the next row as a record, as add(row) does: what the record leaves pending is
    // completed only for the rows kept around an exposure.
    void add(const position_record& record);

    // The position at each exposure, or its gap, in the order given.
    std::vector<exposure_fix> finish() const;

    // The trajectory's regular interval: the commonest time between consecutive rows, to the
    // millisecond (zero before two rows).
    std::chrono::microseconds interval() const;

    // Rows left out because they were not later than the row before.
    std::size_t rows_out_of_order() const { return out_of_order_; }

  private:
    // The last two rows taken, the later last, as read.
    struct last_rows {
        std::array<position_record, 2> rows{};
        std::size_t count = 0;
    };
    // The last rows completed, as the rows before an exposure.
    epoch_neighbours completed_before() const;

    std::vector<date_time> times_;         // the exposures, as given
    std::vector<std::size_t> by_time_;     // their indexes in time order
    std::vector<epoch_neighbours> around_; // by exposure, as given
    std::size_t next_ = 0;                 // in by_time_: the first exposure not yet passed
    std::size_t first_pending_ = 0; // in by_time_: the first passed still short of rows after
    last_rows last_;                // the last two rows
    std::map<long long, std::size_t> interval_counts_; // milliseconds to how often
    std::size_t out_of_order_ = 0;
};

} // namespace tessivane::positions
