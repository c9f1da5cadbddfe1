#pragma once

#include "epoch_time.hpp"
#include "mark_account.hpp"
#include "record_time.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// The observation file's epochs, first and last.
struct epoch_span {
    date_time first, last;
};

// Where a run's events lie when none lands among the epochs, or when some lie far outside them
// while others land.
struct events_off_span {
    enum class side { before, after, both, some };
    side where = side::before;
    std::chrono::microseconds distance{0}; // from the nearest epoch to the nearest event
    // With side::some: how many events lie before and after, the farthest of each, and the first
    // of each as its 1-based number among the events.
    std::size_t before = 0, after = 0;
    std::chrono::microseconds farthest_before{0}, farthest_after{0};
    std::size_t first_before = 0, first_after = 0;
};

// How far events may lie outside the epochs and still count as among them.
inline constexpr std::chrono::minutes epoch_span_margin{1};

// Where events lie against the epochs, taken one by one without keeping them: only the latest
// event before the span and the earliest one at or after its start are kept. Events that come
// before the first epoch is known wait for it.
class event_span_check {
  public:
    // The first epoch's time, once known.
    void set_first_epoch(date_time first);
    // Takes the next event's time.
    void add(date_time t);
    // nullopt when some event lies among the epochs (a minute either side counts) or there is no
    // event; else where they all lie.
    std::optional<events_off_span> off(const epoch_span& span) const;

  private:
    std::optional<date_time> from_; // the first epoch less the margin
    std::vector<date_time> waiting_;
    std::optional<date_time> latest_before_, earliest_from_;
};

// The same for times at hand, in the order their events are placed; here events that lie more
// than the margin outside the epochs while others land among them count too (side::some).
std::optional<events_off_span> events_off(const std::vector<date_time>& times,
                                          const epoch_span& span);

// The warning for flight-record events whose times go back, placed in the record's order, or
// nullopt when each is at or after the one before: how many, and the first by its line in the
// record (shown as shown) and how far back it goes.
std::optional<std::string> backwards_warning(const std::string& what,
                                             const std::vector<record_event>& events,
                                             const std::string& shown);

// A duration as "2 h 0 min 18 s" (milliseconds shown where there are any).
std::string duration_text(std::chrono::microseconds duration);

// The warning for events that all lie outside the epochs; what names them ("the time marks", "the
// flight record's events", ...) begins it.
std::string off_span_warning(const std::string& what, const events_off_span& off);

// What a run's events are called in its warnings: "the time marks", "the flight record's events"
// or "the MRK file's events".
std::string events_named(bool from_record, bool from_mrk);

// The warning for a run in which no event found a later epoch to go before.
std::string all_left_out_warning(const std::string& what);

// The record time in which a flight record's events would land among the epochs, trying UTC, GPS
// time and then local times in steps of a quarter hour, nearest to UTC first: of those that land,
// the first that puts the events nearest the observation file's own marks (own_marks, any
// order), or without them the first that puts the most events between the first epoch and the
// last; nullopt if none.
std::optional<record_time> record_time_that_fits(const std::vector<record_event>& events,
                                                 long long offset_ms, const record_time& used,
                                                 const epoch_span& span,
                                                 std::vector<date_time> own_marks = {});

// The end of the warning for flight-record events off the epochs: ": is the record in ...?" with
// the record time that fits, both GPS time and UTC where that is one of them and the file has no
// marks of its own to tell them apart, or empty when none fits.
std::string record_time_hint(const std::vector<record_event>& events, long long offset_ms,
                             const record_time& used, const epoch_span& span,
                             const std::vector<date_time>& own_marks);

} // namespace tessivane
