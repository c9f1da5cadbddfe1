#include "event_range.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tessivane {

using namespace std::chrono;

void event_span_check::set_first_epoch(date_time first) {
    from_ = first - epoch_span_margin;
    for (const date_time t : std::exchange(waiting_, {}))
        add(t);
}

void event_span_check::add(date_time t) {
    if (!from_)
        waiting_.push_back(t);
    else if (t < *from_)
        latest_before_ = latest_before_ ? std::max(*latest_before_, t) : t;
    else
        earliest_from_ = earliest_from_ ? std::min(*earliest_from_, t) : t;
}

std::optional<events_off_span> event_span_check::off(const epoch_span& span) const {
    if (!from_) {
        event_span_check waited = *this;
        waited.set_first_epoch(span.first);
        return waited.off(span);
    }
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
    off.distance = before && after ? std::min(*before, *after) : before ? *before : *after;
    return off;
}

std::optional<events_off_span> events_off(const std::vector<date_time>& times,
                                          const epoch_span& span) {
    event_span_check check;
    check.set_first_epoch(span.first);
    for (const date_time t : times)
        check.add(t);
    return check.off(span);
}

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
    case events_off_span::side::both:
        break;
    }
    return what + " lie outside the observation file's epochs, the nearest " +
           duration_text(off.distance) + " from them";
}

std::string events_named(bool from_record, bool from_mrk) {
    if (!from_record) return "the time marks";
    return from_mrk ? "the MRK file's events" : "the flight record's events";
}

std::string all_left_out_warning(const std::string& what) {
    return "none of " + what + " has a later epoch in the observation file to go before: " +
           "there is nothing to write";
}

std::optional<record_time> record_time_that_fits(const std::vector<record_event>& events,
                                                 long long offset_ms, const record_time& used,
                                                 const epoch_span& span) {
    std::vector<record_time> candidates = {{record_time::scale::utc, {}},
                                           {record_time::scale::gps, {}}};
    for (int quarters = 1; quarters <= 14 * 4; ++quarters)
        for (const int sign : {1, -1})
            if (sign > 0 || quarters <= 12 * 4)
                candidates.push_back({record_time::scale::utc, minutes(sign * quarters * 15)});
    // Of the record times that bring the events among the epochs, the one that puts the most of
    // them between the first epoch and the last: within the minute's margin UTC and GPS time
    // both land, but only one of them lands where the epochs are.
    std::optional<record_time> best;
    std::size_t best_inside = 0;
    std::vector<date_time> times(events.size());
    for (const record_time& candidate : candidates) {
        if (candidate == used) continue;
        try {
            for (std::size_t i = 0; i < events.size(); ++i)
                times[i] = to_gps_time(events[i].read_time, candidate) + milliseconds(offset_ms);
        } catch (const std::runtime_error&) {
            continue; // a time this scale cannot hold
        }
        if (events_off(times, span)) continue;
        const auto inside = std::size_t(std::count_if(times.begin(), times.end(), [&](date_time t) {
            return t >= span.first && t <= span.last;
        }));
        if (!best || inside > best_inside) {
            best = candidate;
            best_inside = inside;
        }
    }
    return best;
}

} // namespace tessivane
