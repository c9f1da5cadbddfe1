#pragma once

#include "input_file.hpp"
#include "mark_account.hpp"
#include "placement_pass.hpp"

#include <optional>
#include <string>

namespace tessivane {

// The observation file's own valid time marks, each read again from the file and shifted.
class observation_events : public event_source {
  public:
    observation_events(const std::string& path, std::deque<time_mark>& marks, std::size_t valid,
                       long long offset_ms);

    std::size_t count() const override { return valid_; }
    std::string next_line(std::string_view block, std::uint64_t base) override;
    void skip() override;
    void place_last(const placement& where) override { marks_[current_].place = where; }

  private:
    void advance();

    input_file file_;
    std::deque<time_mark>& marks_;
    std::size_t valid_;
    long long offset_ms_;
    std::size_t current_ = 0, next_ = 0;
};

// The events of a flight record, each built from its time and shifted.
class record_events : public event_source {
  public:
    record_events(std::vector<record_event>& events, long long offset_ms)
        : events_(events), offset_ms_(offset_ms) {}

    std::size_t count() const override { return events_.size(); }
    std::string next_line(std::string_view block, std::uint64_t base) override;
    void skip() override { ++next_; }
    void place_last(const placement& where) override { events_[next_ - 1].place = where; }

  private:
    std::vector<record_event>& events_;
    long long offset_ms_;
    std::size_t next_ = 0;
};

// The event line a flight-record event stands for, before any shift.
std::string record_event_line(const record_event& event);

// The first flight-record event whose time cannot be shifted, as "FILE, line N: reason".
std::optional<std::string> first_unshiftable(const std::vector<record_event>& events,
                                             const std::string& record_path, long long offset_ms);

} // namespace tessivane
