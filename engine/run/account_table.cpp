#include "account_table.hpp"

#include "derived_paths.hpp"
#include "event_sources.hpp"
#include "input_file.hpp"
#include "text_util.hpp"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace tessivane {

namespace {

// A time with all seven decimals of an epoch line: its time text and its tail, in 100 ns steps.
struct seven_decimal_time {
    date_time time;
    std::string tail;

    long long ticks() const {
        long long sub = 0;
        for (char c : tail)
            sub = sub * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
        return time.time_since_epoch().count() * 10 + sub;
    }

    std::string text() const {
        std::string out = iso_time_text(time).substr(0, 24);
        for (std::size_t i = 0; i < 3; ++i)
            out += i < tail.size() && tail[i] >= '0' && tail[i] <= '9' ? tail[i] : '0';
        return out;
    }
};

std::optional<seven_decimal_time> time_of(std::string_view line) {
    try {
        const epoch_key key = epoch_key_of(line);
        return seven_decimal_time{key.time, key.tail};
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::string seconds_text(long long ticks) {
    const char* sign = ticks < 0 ? "-" : "";
    const long long magnitude = ticks < 0 ? -ticks : ticks;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%07lld", sign, magnitude / 10000000,
                  magnitude % 10000000);
    return buffer;
}

// One row of the table.
struct row {
    std::size_t number = 0;
    std::string source, status, photo;
    std::uint64_t input_line = 0;
    std::optional<seven_decimal_time> read, gps, shifted, epoch;
    std::uint64_t output_line = 0;
    std::optional<long long> since_previous;
    std::optional<bool> shared;
    std::string photo_columns; // ",photo_file,photo_status" where photos were matched

    void write(std::FILE* out) const {
        const auto time = [](const std::optional<seven_decimal_time>& t) {
            return t ? t->text() : std::string();
        };
        std::string text = std::to_string(number) + ',' + csv_field(source) + ',' +
                           (input_line ? std::to_string(input_line) : "") + ',' + status + ',' +
                           time(read) + ',' + time(gps) + ',' + time(shifted) + ',' + time(epoch) +
                           ',' + (output_line ? std::to_string(output_line) : "") + ',' +
                           (since_previous ? seconds_text(*since_previous) : "") + ',' +
                           (shared ? (*shared ? "yes" : "no") : "") + ',' + csv_field(photo) +
                           photo_columns + '\n';
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size())
            throw std::runtime_error("cannot write the account table");
    }
};

// Fills in the columns that compare an event with the events before and after it.
class event_rows {
  public:
    event_rows(std::FILE* out, const input_file* observation)
        : out_(out), observation_(observation) {}

    // Takes the row of the next event in placement order; rows go out once their epoch is known
    // to be shared or not.
    void add_event(row r, const placement& where) {
        if (r.shifted) {
            if (previous_) r.since_previous = r.shifted->ticks() - *previous_;
            previous_ = r.shifted->ticks();
        }
        if (where.placed()) {
            r.status = r.status.empty() ? "valid" : r.status;
            r.epoch = time_of(observation_->line_at(where.epoch_offset));
            r.output_line = where.output_line;
        } else {
            r.status = "left out";
        }
        if (!group_.empty() && (!where.placed() || where.epoch_offset != group_epoch_)) flush();
        group_epoch_ = where.epoch_offset;
        group_.push_back({std::move(r), where.placed()});
    }
    // Takes a row that is no event; it goes out in its place among the event rows.
    void add_other(const row& r) { group_.push_back({r, false}); }
    void flush() {
        std::size_t placed = 0;
        for (const auto& [r, is_placed] : group_)
            placed += is_placed;
        for (auto& [r, is_placed] : group_) {
            if (is_placed) r.shared = placed > 1;
            r.write(out_);
        }
        group_.clear();
    }

  private:
    std::FILE* out_;
    const input_file* observation_;
    std::optional<long long> previous_;
    std::vector<std::pair<row, bool>> group_;
    std::uint64_t group_epoch_ = placement::left_out;
};

} // namespace

void write_account_table(const mark_account& account, std::FILE* out) {
    if (std::fprintf(out, "%s\n", account_table_header) < 0)
        throw std::runtime_error("cannot write the account table");
    write_account_rows(account, out);
}

namespace {

// The photo columns of the row of an event with the given mark number.
std::string photo_columns_of(const photos_of_marks* photos, std::size_t number) {
    if (!photos) return {};
    const auto found = photos->find(number);
    if (found == photos->end()) return ",,";
    return ',' + csv_field(found->second.first) + ',' + found->second.second;
}

} // namespace

void write_account_rows(const mark_account& account, std::FILE* out,
                        const photos_of_marks* photos) {
    const input_file observation(account.observation_path);
    const bool replaced = !account.record_path.empty();
    event_rows rows(out, &observation);
    std::size_t number = 0;
    for (const time_mark& mark : account.marks) {
        const std::string line = observation.line_at(mark.offset);
        row r;
        r.number = ++number;
        // With a flight record the photos belong to its events, not to these marks.
        r.photo_columns = replaced && photos ? ",," : photo_columns_of(photos, r.number);
        r.source = account.observation_path;
        r.input_line = mark.line;
        r.read = time_of(line);
        if (!mark.valid || replaced) {
            r.status = mark.valid ? "replaced" : "invalid";
            rows.add_other(r);
            continue;
        }
        r.shifted = time_of(shift_event_line(line, account.offset_ms));
        rows.add_event(std::move(r), mark.place);
    }
    rows.flush();
    if (!replaced) return;
    const std::string& record =
        account.record_given.empty() ? account.record_path : account.record_given;
    number = 0;
    for (const record_event& event : account.record_events) {
        const std::string line = record_event_line(event);
        row r;
        r.number = ++number;
        r.photo_columns = photo_columns_of(photos, r.number);
        r.source = record;
        // A converted text log's events name their line in the log itself.
        r.input_line = event.log_line ? event.log_line : event.line;
        r.read = time_of(make_event_line(event.read_time));
        r.gps = time_of(line);
        r.shifted = time_of(shift_event_line(line, account.offset_ms));
        r.photo = event.photo;
        rows.add_event(std::move(r), event.place);
    }
    rows.flush();
}

} // namespace tessivane
