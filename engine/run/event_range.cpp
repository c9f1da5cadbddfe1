/*
 * Checks whether event times fall among an observation file's epochs, words the warnings when they
 * do not, and searches for another reading of the record's times that would fit. event_span_check
 * takes events one at a time, before or after the first epoch is known, and then needs just two
 * extremes to judge them. events_off builds on it and adds counts for each side when the full list
 * is at hand. record_time_that_fits uses events_off to filter candidate time scales, and
 * record_time_hint words its answer as the end of a warning.
 */
#include "event_range.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tessivane {

using namespace std::chrono;

void event_span_check::set_first_epoch(date_time first) {
    // from_ must be set before the waiting events are replayed, or add would put them straight
    // back into waiting_.
    from_ = first - epoch_span_margin;
    for (const date_time t : std::exchange(waiting_, {}))
        add(t);
}

// Sorts an event to one side of from_ and keeps the nearest to the span on each side. With a first
// epoch of 10:00:00 and a margin of a minute, 09:58:00 competes for latest_before_ and 09:59:30
// for earliest_from_.
void event_span_check::add(date_time t) {
    if (!from_)
        waiting_.push_back(t);
    else if (t < *from_)
        latest_before_ = latest_before_ ? std::max(*latest_before_, t) : t;
    else
        earliest_from_ = earliest_from_ ? std::min(*earliest_from_, t) : t;
}

// Gives nothing when there are no events or when at least one lies within the span and its
// margins. While the first epoch is unset, a copy takes it from the span, so this object stays
// unchanged.
std::optional<events_off_span> event_span_check::off(const epoch_span& span) const {
    if (!from_) {
        event_span_check waited = *this;
        waited.set_first_epoch(span.first);
        return waited.off(span);
    }
    // earliest_from_ is already past the lower limit, so the upper one is the only test left; if
    // the earliest such event is too late, so are the others.
    if (earliest_from_ && *earliest_from_ <= span.last + epoch_span_margin) return std::nullopt;
    if (!latest_before_ && !earliest_from_) return std::nullopt;
    const std::optional<microseconds> before =
        latest_before_ ? std::optional<microseconds>(span.first - *latest_before_) : std::nullopt;
    const std::optional<microseconds> after =
        earliest_from_ ? std::optional<microseconds>(*earliest_from_ - span.last) : std::nullopt;
    events_off_span off;
    off.where = before && after ? events_off_span::side::both
                : before        ? events_off_span::side::before
                                : events_off_span::side::after;
    // Distances run from the epochs themselves, not from the margin: for a span of 10:00 to 11:00
    // and events at 09:50 and 11:30, the side is both and the distance 10 minutes.
    off.distance = before && after ? std::min(*before, *after) : before ? *before : *after;
    return off;
}

std::optional<events_off_span> events_off(const std::vector<date_time>& times,
                                          const epoch_span& span) {
    event_span_check check;
    check.set_first_epoch(span.first);
    for (const date_time t : times)
        check.add(t);
    // Past this point some event lies among the epochs or the list is empty, so the loop below
    // counts strays; a time exactly on the margin is not one.
    if (auto all_off = check.off(span)) return all_off;
    events_off_span some;
    some.where = events_off_span::side::some;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] < span.first - epoch_span_margin) {
            if (some.before++ == 0) some.first_before = i + 1;
            some.farthest_before = std::max(some.farthest_before, span.first - times[i]);
        } else if (times[i] > span.last + epoch_span_margin) {
            if (some.after++ == 0) some.first_after = i + 1;
            some.farthest_after = std::max(some.farthest_after, times[i] - span.last);
        }
    }
    if (some.before + some.after == 0) return std::nullopt;
    // A side without strays borrows the other's value, so its zero cannot win: 5 minutes before
    // and none after gives 5, while 5 before and 2 after gives 2.
    some.distance = std::min(some.before ? some.farthest_before : some.farthest_after,
                             some.after ? some.farthest_after : some.farthest_before);
    return some;
}

std::optional<std::string> backwards_warning(const std::string& what,
                                             const std::vector<record_event>& events,
                                             const std::string& shown) {
    std::size_t back = 0;
    const record_event* first = nullptr;
    microseconds first_step{0};
    for (std::size_t i = 1; i < events.size(); ++i) {
        // Each event is compared with its direct predecessor, so one clock change counts once:
        // 10:00, 10:05, 09:06, 09:07 gives one step back, of 59 minutes. Equal times do not count.
        if (events[i].time >= events[i - 1].time) continue;
        if (back++ == 0) {
            first = &events[i];
            first_step = events[i - 1].time - events[i].time;
        }
    }
    if (back == 0) return std::nullopt;
    return std::to_string(back) + " of " + what + " go back in time, the first at " + shown +
           ", line " + std::to_string(first->line) + ", " + duration_text(first_step) +
           " before the event before it: placed in the record's order, each would go in front "
           "of the wrong epochs (was the clock set back, as at the end of summer time?)";
}

// Cuts to whole milliseconds and, from the first unit shown, keeps the smaller ones even at zero:
// 3,600,000 ms gives "1 h 0 min 0 s" and 90,061,005 ms gives "1 d 1 h 1 min 1.005 s". The duration
// must not be negative, since the tests are for values above zero.
std::string duration_text(microseconds duration) {
    const long long total_ms = duration_cast<milliseconds>(duration).count();
    const long long days = total_ms / 86'400'000, hours = total_ms / 3'600'000 % 24,
                    minutes = total_ms / 60'000 % 60, seconds = total_ms / 1000 % 60,
                    ms = total_ms % 1000;
    std::string text;
    if (days > 0) text += std::to_string(days) + " d ";
    if (days > 0 || hours > 0) text += std::to_string(hours) + " h ";
    if (days > 0 || hours > 0 || minutes > 0) text += std::to_string(minutes) + " min ";
    char second_text[24];
    if (ms > 0)
        std::snprintf(second_text, sizeof second_text, "%lld.%03lld s", seconds, ms);
    else
        std::snprintf(second_text, sizeof second_text, "%lld s", seconds);
    return text + second_text;
}

std::string off_span_warning(const std::string& what, const events_off_span& off) {
    switch (off.where) {
    case events_off_span::side::before:
        return what + " lie " + duration_text(off.distance) +
               " before the observation file's epochs";
    case events_off_span::side::after:
        return what + " lie " + duration_text(off.distance) +
               " after the observation file's epochs";
    // Leaves the switch for the closing wording, which gives the nearest distance without naming a
    // side.
    case events_off_span::side::both:
        break;
    case events_off_span::side::some: {
        std::string text = std::to_string(off.before + off.after);
        text += " of ";
        text += what;
        text += " lie more than a minute outside the observation file's epochs while the others "
                "lie among them:";
        if (off.before > 0) {
            text += ' ';
            text += std::to_string(off.before);
            text += " before the first epoch, from event ";
            text += std::to_string(off.first_before);
            text += " on, the farthest ";
            text += duration_text(off.farthest_before);
            text += " before it";
            if (off.after > 0) text += ';';
        }
        if (off.after > 0) {
            text += ' ';
            text += std::to_string(off.after);
            text += " after the last epoch, from event ";
            text += std::to_string(off.first_after);
            text += " on, the farthest ";
            text += duration_text(off.farthest_after);
            text += " after it";
        }
        return text;
    }
    }
    return what + " lie outside the observation file's epochs, the nearest " +
           duration_text(off.distance) + " from them";
}

// The phrases are plural and carry their article, to fit wordings such as "none of ..." and "...
// lie"; from_mrk counts only for a record.
std::string events_named(bool from_record, bool from_mrk) {
    if (!from_record) return "the time marks";
    return from_mrk ? "the MRK file's events" : "the flight record's events";
}

std::string all_left_out_warning(const std::string& what) {
    return "none of " + what + " has a later epoch in the observation file to go before: " +
           "there is nothing to write";
}

namespace {

// How far the events lie from the observation file's own marks: the median of each event's
// distance to its nearest mark (own_marks in time order).
microseconds distance_to_marks(const std::vector<date_time>& times,
                               const std::vector<date_time>& own_marks) {
    // Both lists must have entries: without marks each distance stays at the maximum, and without
    // times the median would be read from an empty vector.
    std::vector<microseconds> distances;
    distances.reserve(times.size());
    for (const date_time t : times) {
        // Only the first mark at or after t and the one before it can be nearest: for marks at
        // 10:00:00 and 10:00:10, an event at 10:00:03 gets 3 s, not 7.
        const auto after = std::lower_bound(own_marks.begin(), own_marks.end(), t);
        microseconds nearest = microseconds::max();
        if (after != own_marks.end()) nearest = *after - t;
        if (after != own_marks.begin()) nearest = std::min(nearest, t - *(after - 1));
        distances.push_back(nearest);
    }
    std::nth_element(distances.begin(), distances.begin() + std::ptrdiff_t(distances.size() / 2),
                     distances.end());
    return distances[distances.size() / 2];
}

} // namespace

std::optional<record_time> record_time_that_fits(const std::vector<record_event>& events,
                                                 long long offset_ms, const record_time& used,
                                                 const epoch_span& span,
                                                 std::vector<date_time> own_marks) {
    std::sort(own_marks.begin(), own_marks.end());
    std::vector<record_time> candidates = {{record_time::scale::utc, {}},
                                           {record_time::scale::gps, {}}};
    // Offsets run in quarter hours up to +14:00 and down to -12:00, small ones first; 22 quarters
    // is +5:30. The order matters because a full tie keeps the earlier candidate.
    for (int quarters = 1; quarters <= 14 * 4; ++quarters)
        for (const int sign : {1, -1})
            if (sign > 0 || quarters <= 12 * 4)
                candidates.push_back({record_time::scale::utc, minutes(sign * quarters * 15)});
    // Of the record times that bring the events among the epochs, the one that puts them nearest
    // the file's own marks, where it has any; else the one that puts the most of them between the
    // first epoch and the last: within the minute's margin UTC and GPS time both land, but only
    // one of them lands where the epochs are.
    std::optional<record_time> best;
    std::size_t best_inside = 0;
    microseconds best_distance = microseconds::max();
    std::vector<date_time> times(events.size());
    for (const record_time& candidate : candidates) {
        if (candidate == used) continue;
        try {
            for (std::size_t i = 0; i < events.size(); ++i)
                times[i] = to_gps_time(events[i].read_time, candidate) + milliseconds(offset_ms);
        } catch (const std::runtime_error&) {
            continue; // a time this scale cannot hold
        }
        // A single event beyond the margin rules the candidate out, since events_off also reports
        // partial misses.
        if (events_off(times, span)) continue;
        const auto inside = std::size_t(std::count_if(times.begin(), times.end(), [&](date_time t) {
            return t >= span.first && t <= span.last;
        }));
        // With no marks or no events the distance is 0 for every candidate, which leaves the
        // choice to the count of events inside.
        const microseconds distance = own_marks.empty() || times.empty()
                                          ? microseconds(0)
                                          : distance_to_marks(times, own_marks);
        if (!best || distance < best_distance ||
            (distance == best_distance && inside > best_inside)) {
            best = candidate;
            best_inside = inside;
            best_distance = distance;
        }
    }
    return best;
}

std::string record_time_hint(const std::vector<record_event>& events, long long offset_ms,
                             const record_time& used, const epoch_span& span,
                             const std::vector<date_time>& own_marks) {
    const auto fits = record_time_that_fits(events, offset_ms, used, span, own_marks);
    // An empty text lets the caller append the result to a warning whether or not a candidate
    // fits.
    if (!fits) return {};
    const record_time gps{record_time::scale::gps, {}}, utc{record_time::scale::utc, {}};
    // Every candidate other than plain GPS or UTC is UTC with an offset, hence local time.
    if (*fits != gps && *fits != utc)
        return ": is the record in local time, " + record_time_text(*fits) + "?";
    // Without marks of its own the file cannot tell the two apart: they differ by the leap
    // seconds alone, well within the margin. The one the record was read in is no candidate.
    if (own_marks.empty() && used != gps && used != utc)
        return ": is the record in GPS time or in UTC? The observation file has no time marks of "
               "its own to tell which";
    return *fits == gps ? ": is the record in GPS time?" : ": is the record in UTC?";
}

} // namespace tessivane
