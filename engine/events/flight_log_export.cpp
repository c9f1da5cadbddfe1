#include "csv_fields.hpp"
#include "flight_log_times.hpp"
#include "flight_record.hpp"
#include "line_reader.hpp"

#include <stdexcept>

namespace tessivane {

namespace {

// A row of an export whose photo flag starts a run, or where the second turns over.
struct export_row {
    std::size_t line = 0;
    long long milliseconds = 0;
    date_time clock; // the date-time column, whole seconds for a log service's export
};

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

    // The events, once every row is taken.
    std::vector<record_event> events() {
        if (columns_.dialect == flight_log_dialect::log_export) time_log_export_events();
        if (events_.empty())
            throw std::runtime_error(shown_ + ": no row has its " +
                                     columns_.names[columns_.photo] +
                                     " flag set: the record holds no photo");
        return std::move(events_);
    }

  private:
    std::string_view field(std::size_t column) const {
        if (column >= fields_.size())
            throw std::runtime_error(where(column) + ": the row has no such column");
        return trimmed(fields_[column]);
    }

    std::string where(std::size_t column) const {
        return shown_ + ", line " + std::to_string(line_) + ", column " +
               columns_.names[column];
    }

    template <typename Reader> date_time read(std::size_t column, Reader reader) const {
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

    // The clock column has whole seconds, the milliseconds column the steps between rows: the
    // first row where the second turns over ties the two together.
    void take_log_export_row(bool starts_run) {
        const export_row row{line_, milliseconds(), read(columns_.time, read_log_date_time)};
        if (!first_row_) {
            first_row_ = row;
        } else if (!turnover_ && row.clock > previous_clock_) {
            turnover_ = row;
        }
        previous_clock_ = row.clock;
        if (starts_run) photo_rows_.push_back(row);
    }

    void time_log_export_events() {
        if (!first_row_) return;
        // Without a turnover the fraction of the first second is unknown: it counts as zero.
        const export_row& tie = turnover_ ? *turnover_ : *first_row_;
        const date_time log_start = tie.clock - std::chrono::milliseconds(tie.milliseconds);
        for (const export_row& row : photo_rows_) {
            record_event event;
            event.line = row.line;
            event.read_time = log_start + std::chrono::milliseconds(row.milliseconds);
            event.time = event.read_time;
            events_.push_back(std::move(event));
        }
    }

    const flight_log_columns& columns_;
    const std::string& shown_;
    std::vector<std::string> fields_;
    std::size_t line_ = 0;
    bool in_run_ = false;
    std::vector<record_event> events_;
    std::optional<export_row> first_row_, turnover_;
    date_time previous_clock_{};
    std::vector<export_row> photo_rows_;
};

} // namespace

std::vector<record_event> read_flight_log_export(const std::string& path,
                                                 const flight_log_columns& columns,
                                                 std::size_t header_line,
                                                 const std::function<void()>& pump,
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
    std::vector<record_event> events = rows.events();
    for (std::size_t i = 0; i < events.size(); ++i)
        pump();
    return events;
}

} // namespace tessivane
