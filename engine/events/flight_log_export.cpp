#include "csv_fields.hpp"
#include "flight_log_times.hpp"
#include "flight_record.hpp"
#include "line_reader.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

// A row of a log service's export: its line, its milliseconds since the log began, and its clock
// in whole seconds.
struct export_row {
    std::size_t line = 0;
    long long milliseconds = 0;
    clock_reading clock;
};

// Whether a whole-second clock moves on by exactly one second from a to b, a leap second
// included.
bool one_second_on(const clock_reading& a, const clock_reading& b) {
    if (!a.leap && b.leap) return b.time == a.time;
    return !b.leap && b.time == a.time + std::chrono::seconds(1);
}

class export_reader {
  public:
    export_reader(const flight_log_columns& columns, const std::string& shown)
        : columns_(columns), shown_(shown) {}

    // Looks at one data row.
    void take(std::string_view text, std::size_t line) {
        line_ = line;
        if (trimmed(text).empty()) return;
        fields_ = split_csv_line(text);
        const bool flagged = photo_flag();
        const bool starts_run = flagged && !in_run_;
        in_run_ = flagged;
        if (columns_.dialect == flight_log_dialect::log_export) {
            take_log_export_row(starts_run);
        } else if (starts_run) {
            record_event event;
            event.line = line;
            event.read_time = columns_.dialect == flight_log_dialect::utc_time
                                  ? read(columns_.time, read_iso_utc_time)
                                  : read_local();
            event.time = event.read_time;
            events_.push_back(std::move(event));
        }
    }

    // Reads every column the dialect needs in one data row; throws saying what does not read.
    void check(std::string_view text, std::size_t line) {
        line_ = line;
        fields_ = split_csv_line(text);
        photo_flag();
        if (columns_.dialect == flight_log_dialect::log_export) {
            milliseconds();
            read(columns_.time, read_log_clock);
        } else if (columns_.dialect == flight_log_dialect::utc_time) {
            read(columns_.time, read_iso_utc_time);
        } else {
            read_local();
        }
    }

    // The record, once every row is taken.
    flight_record_csv record() {
        flight_record_csv record;
        record.dialect = columns_.dialect;
        if (columns_.dialect == flight_log_dialect::log_export) time_log_export_events(record);
        if (events_.empty())
            throw std::runtime_error(shown_ + ": no row has its " + columns_.names[columns_.photo] +
                                     " flag set: the record holds no photo");
        record.events = std::move(events_);
        return record;
    }

  private:
    std::string_view field(std::size_t column) const {
        if (column >= fields_.size())
            throw std::runtime_error(where(column) + ": the row has no such column");
        return trimmed(fields_[column]);
    }

    std::string where(std::size_t column) const {
        return shown_ + ", line " + std::to_string(line_) + ", column " + columns_.names[column];
    }

    template <typename Reader>
    auto read(std::size_t column, Reader reader) const -> decltype(reader(std::string_view{})) {
        const std::string_view text = field(column);
        try {
            return reader(text);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where(column) + ": " + e.what());
        }
    }

    date_time read_local() const {
        const std::string_view date = field(columns_.date), time = field(columns_.time);
        try {
            return read_local_date_and_time(date, time);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where(columns_.time) + ": " + e.what());
        }
    }

    bool photo_flag() const {
        const std::string_view text = field(columns_.photo);
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (lower == "1" || lower == "true") return true;
        if (lower == "0" || lower == "false" || lower.empty()) return false;
        throw std::runtime_error(where(columns_.photo) + ": '" + std::string(text) +
                                 "' is no photo flag (1, 0, true or false)");
    }

    long long milliseconds() const {
        const std::string_view text = field(columns_.milliseconds);
        long long value = 0;
        bool fits = !text.empty() && text.size() <= 15;
        for (char c : text)
            fits = fits && c >= '0' && c <= '9';
        if (!fits)
            throw std::runtime_error(where(columns_.milliseconds) + ": '" + std::string(text) +
                                     "' is no whole number of milliseconds");
        for (char c : text)
            value = value * 10 + (c - '0');
        return value;
    }

    void take_log_export_row(bool starts_run) {
        const export_row row{line_, milliseconds(), read(columns_.time, read_log_clock)};
        if (starts_run) photo_rows_.push_back(rows_.size());
        rows_.push_back(row);
    }

    // The first row from which on the clock agrees with the milliseconds: where each row's clock
    // less its milliseconds stays within one second. A clock that shows a default date before
    // the fix, or is set while the log runs, disagrees before that row.
    std::size_t first_valid_row() const {
        // The clock made continuous: a leap second counts from the rows after it.
        std::vector<date_time> start(rows_.size());
        std::chrono::seconds leaps{0};
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const clock_reading& c = rows_[i].clock;
            if (c.leap && (i == 0 || rows_[i - 1].clock != c)) ++leaps;
            start[i] = c.time + leaps - std::chrono::milliseconds(rows_[i].milliseconds);
        }
        date_time low = start.back(), high = start.back();
        std::size_t first = rows_.size() - 1;
        while (first > 0) {
            const date_time s = start[first - 1];
            if (std::max(high, s) - std::min(low, s) >= std::chrono::seconds(1)) break;
            low = std::min(low, s);
            high = std::max(high, s);
            --first;
        }
        return first;
    }

    // The clock column has whole seconds, the milliseconds column the time between rows: they are
    // tied where the clock moves on by one second after two or more rows of one second, which
    // fixes the fraction of a second to within a row. Each event is timed from that row by the
    // milliseconds since it, so that a leap second in between counts.
    void time_log_export_events(flight_record_csv& record) {
        if (rows_.empty()) return;
        const std::size_t valid = first_valid_row();
        std::size_t tie = valid;
        for (std::size_t i = valid + 2; i < rows_.size(); ++i) {
            if (rows_[i - 2].clock == rows_[i - 1].clock &&
                one_second_on(rows_[i - 1].clock, rows_[i].clock)) {
                tie = i;
                break;
            }
        }
        const std::string& clock_name = columns_.names[columns_.time];
        if (valid > 0)
            record.notes.push_back(std::to_string(valid) + " rows before line " +
                                   std::to_string(rows_[valid].line) + " disagree with " +
                                   clock_name + " after them: their clock is not used");
        if (tie == valid)
            record.notes.push_back(clock_name +
                                   " never moves on by one second after two rows of one second: "
                                   "the fraction of a second is not known and counts as zero");
        export_timing timing;
        timing.tie = rows_[tie].clock;
        for (const std::size_t p : photo_rows_) {
            const export_row& row = rows_[p];
            const std::chrono::milliseconds since(row.milliseconds - rows_[tie].milliseconds);
            record_event event;
            event.line = row.line;
            event.read_time = timing.tie.folded() + since;
            event.time = event.read_time;
            events_.push_back(std::move(event));
            timing.since_tie.push_back(since);
        }
        record.timing = std::move(timing);
    }

    const flight_log_columns& columns_;
    const std::string& shown_;
    std::vector<std::string> fields_;
    std::size_t line_ = 0;
    bool in_run_ = false;
    std::vector<record_event> events_;
    std::vector<export_row> rows_;
    std::vector<std::size_t> photo_rows_; // where each run of photo rows starts among rows_
};

} // namespace

std::optional<std::string> flight_log_row_problem(const flight_log_columns& columns,
                                                  std::string_view row, std::size_t line,
                                                  const std::string& shown) {
    try {
        export_reader(columns, shown).check(row, line);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return std::nullopt;
}

flight_record_csv read_flight_log_export(const std::string& path, const flight_log_columns& columns,
                                         std::size_t header_line, const std::function<void()>& pump,
                                         const std::string& shown) {
    export_reader rows(columns, shown);
    line_reader reader(path);
    std::size_t pumped_at = 0;
    for (text_line line; reader.next(line);) {
        if (reader.line_number() <= header_line) continue;
        rows.take(line.text, reader.line_number());
        // Exports write about ten rows a second: a pump every thousand rows keeps the window up.
        if (reader.line_number() - pumped_at >= 1000) {
            pumped_at = reader.line_number();
            pump();
        }
    }
    flight_record_csv record = rows.record();
    for (std::size_t i = 0; i < record.events.size(); ++i)
        pump();
    return record;
}

} // namespace tessivane
