/*
 * Supplies event lines one at a time, shifted by the run's offset, from the observation file's own
 * marks or from a flight record. Both sources refer to the caller's container and keep a cursor
 * into it: next_line or skip moves to the next event, and place_last then stores the placement in
 * that same event, so it has to follow one of them.
 */
#include "event_sources.hpp"

#include <stdexcept>

namespace tessivane {

observation_events::observation_events(const std::string& path, std::deque<time_mark>& marks,
                                       std::size_t valid, long long offset_ms)
    : file_(path), marks_(marks), valid_(valid), offset_ms_(offset_ms) {}

// Steps over invalid marks without a bounds check, so callers may move on at most valid_ times.
void observation_events::advance() {
    while (!marks_[next_].valid)
        ++next_;
    current_ = next_++;
}

void observation_events::skip() {
    advance();
}

std::string observation_events::next_line(std::string_view block, std::uint64_t base) {
    advance();
    const std::uint64_t offset = marks_[current_].offset;
    try {
        // Most marks lie in the block being read; others are read from the file.
        if (offset >= base && offset - base < block.size()) {
            const std::string_view rest = block.substr(offset - base);
            const std::size_t end = rest.find_first_of("\r\n");
            // A line whose break is not in the block may be cut short, so it is read from the file
            // instead.
            if (end != std::string_view::npos)
                return shift_event_line(rest.substr(0, end), offset_ms_);
        }
        return shift_event_line(file_.line_at(offset), offset_ms_);
    } catch (const std::runtime_error&) {
        // The first pass shifted this very line: it reads differently only in a changed file.
        throw std::runtime_error(changed_while_read(file_.path()));
    }
}

std::string record_events::next_line(std::string_view, std::uint64_t) {
    return shift_event_line(record_event_line(events_[next_++]), offset_ms_);
}

std::string record_event_line(const record_event& event) {
    return make_event_line(event.time);
}

std::optional<std::string> first_unshiftable(const std::vector<record_event>& events,
                                             const std::string& record_path, long long offset_ms) {
    // Each event is shifted only to see whether that throws; the shifted line is dropped.
    for (const record_event& event : events) {
        try {
            shift_event_line(record_event_line(event), offset_ms);
        } catch (const std::runtime_error& e) {
            return record_path + ", line " + std::to_string(event.line) + ": " + e.what();
        }
    }
    return std::nullopt;
}

} // namespace tessivane
