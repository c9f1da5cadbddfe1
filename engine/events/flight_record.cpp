/*
 * Reads a flight record's CSV into photo events and then moves their times to GPS time. The first
 * lines of the file give the header and one data row; the first export whose columns are all named
 * and whose data row reads takes the file. Every other file goes through the converter's reader,
 * and what is known of the exports then only explains a failure or an empty result. Reading leaves
 * time equal to read_time, so apply_record_time must follow before time is on the GPS scale. The
 * last functions build output names and a comment text.
 */
#include "flight_record.hpp"

#include "csv_fields.hpp"
#include "derived_paths.hpp"
#include "file_checks.hpp"
#include "line_reader.hpp"
#include "time_fields.hpp"

#include <stdexcept>

namespace tessivane {

std::string_view file_suffix(std::string_view path) {
    const std::string_view name = file_name_of(path);
    const auto dot = name.rfind('.');
    // A name that only begins or ends with a dot has no suffix: ".txt" and "log." give none, while
    // "log.tar.gz" gives ".gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

date_time parse_flight_stamp(std::string_view text) {
    field_reader r{text};
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, us = 0;
    // The fraction is required, but month, day, hour, minute and second may each have a single
    // digit. Text left over after the fraction makes the stamp fail.
    const bool fits = r.digits(4, 4, y) && r.literal('/') && r.digits(1, 2, mo) && r.literal('/') &&
                      r.digits(1, 2, d) && r.blanks() && r.digits(1, 2, h) && r.literal(':') &&
                      r.digits(1, 2, mi) && r.literal(':') && r.digits(1, 2, s) && r.literal('.') &&
                      r.fraction(us) && r.at_end();
    if (!fits) throw std::runtime_error("time stamp does not read: '" + std::string(text) + "'");
    try {
        return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(s), us);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("time stamp is no real date and time: '" + std::string(text) +
                                 "'");
    }
}

namespace {

// The line of a converted text log that the converter wrote into a row, if it did.
std::size_t log_line_of(std::string_view row, std::size_t column) {
    // Zero stands for no line number: too few fields or a character that is no digit give it, as
    // does an empty field. For column 2, "t,Yes,417" gives 417.
    std::size_t start = 0;
    for (std::size_t i = 0; i < column; ++i) {
        start = row.find(',', start);
        if (start == std::string_view::npos) return 0;
        ++start;
    }
    const std::string_view field = row.substr(start, row.find(',', start) - start);
    std::size_t value = 0;
    for (char c : field) {
        // The limit is tested before the multiplication, so a long run of digits gives 0 instead
        // of overflowing 64 bits.
        if (c < '0' || c > '9' || value > 1'000'000'000'000) return 0;
        value = value * 10 + std::size_t(c - '0');
    }
    return value;
}

// The UTF-8 byte order mark some exports begin with.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// How many of a file's first lines are looked at to tell its dialect.
constexpr std::size_t lines_looked_at = 8;

// A file's first lines, and where its header row is among them: after a "sep=," line that
// spreadsheet exports put first.
struct file_head {
    std::vector<std::string> lines;
    std::size_t header = 0;
};

file_head head_of(const std::string& path) {
    file_head head;
    line_reader reader(path);
    // The count is tested before next(), so no line is read beyond those that are kept.
    for (text_line line; head.lines.size() < lines_looked_at && reader.next(line);) {
        std::string_view text = line.text;
        // The mark has to go before the "sep=" test below, which looks at the very start of the
        // line.
        if (head.lines.empty() && text.starts_with(byte_order_mark)) text.remove_prefix(3);
        head.lines.emplace_back(text);
    }
    // With nothing after the "sep=" line, header points past the end of lines, so every use of it
    // needs a bounds check.
    if (!head.lines.empty() && head.lines[0].starts_with("sep=")) head.header = 1;
    return head;
}

// The first row after the header that is not blank, and its line number.
std::optional<std::pair<std::string, std::size_t>> first_data_row(const file_head& head) {
    for (std::size_t i = head.header + 1; i < head.lines.size(); ++i)
        if (!trimmed(head.lines[i]).empty()) return std::pair{head.lines[i], i + 1};
    return std::nullopt;
}

// A row without a second field, in the converter's CSV.
struct row_without_second_field : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The converter's CSV, as its rows stand: every row whose second field is "Yes" is an event.
std::vector<record_event> read_converter_csv(const std::string& path,
                                             const std::function<void()>& pump,
                                             const std::string& shown, std::size_t source_line) {
    std::vector<record_event> events;
    line_reader reader(path);
    for (text_line line; reader.next(line);) {
        const auto origin = [&] {
            return shown + ", line " + std::to_string(reader.line_number());
        };
        const auto comma = line.text.find(',');
        // This holds for every row, blank ones and the header included.
        if (comma == std::string_view::npos)
            throw row_without_second_field(origin() +
                                           ": a row needs a time stamp and a second field");
        const std::string_view second = line.text.substr(comma + 1);
        // The comparison is exact, so "yes" or " Yes" marks no event. A header row needs no
        // special skipping, because its second field is not "Yes" either.
        if (second.substr(0, second.find(',')) != "Yes") continue;
        record_event event;
        try {
            event.read_time = parse_flight_stamp(line.text.substr(0, comma));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(origin() + ": " + e.what());
        }
        event.time = event.read_time;
        event.line = reader.line_number();
        if (source_line != flight_log_columns::none)
            event.log_line = log_line_of(line.text, source_line);
        events.push_back(std::move(event));
        pump();
    }
    return events;
}

} // namespace

flight_record_csv read_flight_record_csv(const std::string& path, const std::function<void()>& pump,
                                         std::string_view shown_as) {
    flight_record_csv record;
    require_regular_file(path);
    const std::string shown(shown_as.empty() ? std::string_view(path) : shown_as);
    const file_head head = head_of(path);
    const std::string header = head.header < head.lines.size() ? head.lines[head.header] : "";
    const std::vector<flight_log_columns> named = flight_log_dialects_named(header);
    const auto data_row = first_data_row(head);
    const auto header_line = head.header + 1;
    for (const flight_log_columns& columns : named) {
        // A returned problem counts as true and moves on to the next export. A header with both
        // UTC and local columns is thus read by the local ones when its first UTC time does not
        // read.
        if (columns.dialect == flight_log_dialect::converter || !data_row ||
            flight_log_row_problem(columns, data_row->first, data_row->second, shown))
            continue;
        return read_flight_log_export(path, columns, header_line, pump, shown);
    }
    // Anything else is read as the converter's CSV. Where that finds nothing, a header that names
    // an export's columns, or comes close to them, says what the file lacks.
    const auto export_failure = [&]() -> std::optional<std::string> {
        // Only the first export named is explained. The loop above has already turned it down, so
        // with a data row there is a problem to return.
        for (const flight_log_columns& columns : named) {
            if (columns.dialect == flight_log_dialect::converter) break;
            if (!data_row)
                return shown + ": no row follows the header row: the record holds no photo";
            return flight_log_row_problem(columns, data_row->first, data_row->second, shown);
        }
        if (const auto near = near_flight_log_header(head.lines, head.header))
            return shown + ", " + *near;
        return std::nullopt;
    };
    record.converter_header = named.front().source_line != flight_log_columns::none;
    try {
        record.events = read_converter_csv(path, pump, shown, named.front().source_line);
    } catch (const row_without_second_field&) {
        if (const auto failure = export_failure()) throw std::runtime_error(*failure);
        // With nothing to say about exports, the converter reader's own error goes on with its
        // line number.
        throw;
    }
    // A file without events and without any likeness to an export is no error here: the record
    // comes back empty.
    if (record.events.empty())
        if (const auto failure = export_failure()) throw std::runtime_error(*failure);
    return record;
}

record_time apply_record_time(std::vector<record_event>& events, flight_log_dialect dialect,
                              const std::optional<record_time>& chosen, const std::string& shown) {
    // A chosen record time outranks the one the dialect implies, and a local-time file cannot do
    // without it.
    const std::optional<record_time> time = chosen ? chosen : dialect_record_time(dialect);
    if (!time)
        throw std::runtime_error(shown +
                                 ": its times are the phone's local time: give the record time "
                                 "as UTC+HH:MM, the phone's offset from UTC");
    for (record_event& event : events) {
        try {
            // Converting from read_time, not from time, means that a second call does not shift
            // the events twice.
            event.time = to_gps_time(event.read_time, *time);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(shown + ", line " + std::to_string(event.line) + ": " +
                                     e.what());
        }
    }
    return *time;
}

record_time apply_record_time(flight_record_csv& record, const std::optional<record_time>& chosen,
                              const std::string& shown) {
    // This pass also runs for records with timing, so an event that does not convert is reported
    // with its line before the times are set anew below.
    const record_time time = apply_record_time(record.events, record.dialect, chosen, shown);
    if (!record.timing) return time;
    const export_timing& timing = *record.timing;
    date_time tie;
    try {
        // The leap second is added after the conversion. For 23:59:60 UTC, 23:59:59 is converted
        // and one second added, which is the leap second itself; converting 00:00:00 instead would
        // land one second later.
        tie = to_gps_time(timing.tie.time, time) + std::chrono::seconds(timing.tie.leap ? 1 : 0);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(shown + ": " + e.what());
    }
    for (std::size_t i = 0; i < record.events.size(); ++i) {
        record_event& event = record.events[i];
        // since_tie runs parallel to events, one entry for each in the same order, and is negative
        // for an event before the tie. Adding it on the GPS scale makes a leap second in between
        // count.
        event.time = tie + timing.since_tie[i];
        // The time as read is worked back from the GPS time, since the one set while reading took
        // no account of leap seconds between tie and event.
        event.read_time = from_gps_time(event.time, time);
    }
    return time;
}

std::string converted_csv_path(std::string_view txt_path) {
    // Only the suffix is cut, so "a/log.txt" gives "a/log.csv", and a path without one just gains
    // ".csv".
    return std::string(txt_path.substr(0, txt_path.size() - file_suffix(txt_path).size())) + ".csv";
}

std::string replacement_comment_text(std::string_view dji_fr_file, std::string_view record_time) {
    std::string text = "event replacement: " + std::string(file_name_of(dji_fr_file));
    // An empty record time leaves out the brackets as well.
    if (!record_time.empty()) text += " (record time " + std::string(record_time) + ")";
    return text;
}

std::string replaced_output_path(std::string_view log_file) {
    return beside_observation_file(log_file, "_tm_replaced ");
}

} // namespace tessivane
