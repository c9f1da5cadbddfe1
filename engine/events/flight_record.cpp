#include "flight_record.hpp"

#include "derived_paths.hpp"
#include "file_checks.hpp"
#include "line_reader.hpp"
#include "time_fields.hpp"

#include <stdexcept>

namespace tessivane {

std::string_view file_suffix(std::string_view path) {
    const std::string_view name = file_name_of(path);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return name.substr(dot);
}

date_time parse_flight_stamp(std::string_view text) {
    field_reader r{text};
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, us = 0;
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
    std::size_t start = 0;
    for (std::size_t i = 0; i < column; ++i) {
        start = row.find(',', start);
        if (start == std::string_view::npos) return 0;
        ++start;
    }
    const std::string_view field = row.substr(start, row.find(',', start) - start);
    std::size_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9' || value > 1'000'000'000'000) return 0;
        value = value * 10 + std::size_t(c - '0');
    }
    return value;
}

// The UTF-8 byte order mark some exports begin with.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

} // namespace

flight_record_csv read_flight_record_csv(const std::string& path,
                                         const std::function<void()>& pump,
                                         std::string_view shown_as) {
    flight_record_csv record;
    require_regular_file(path);
    const std::string shown(shown_as.empty() ? std::string_view(path) : shown_as);
    flight_log_columns columns;
    {
        // The header row, after a "sep=," line that spreadsheet exports put first.
        line_reader reader(path);
        text_line line;
        for (bool first = true; reader.next(line); first = false) {
            std::string_view text = line.text;
            if (first && text.starts_with(byte_order_mark)) text.remove_prefix(3);
            if (first && text.starts_with("sep=")) continue;
            try {
                columns = recognise_flight_log_header(text);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(shown + ", line " + std::to_string(reader.line_number()) +
                                         ": " + e.what());
            }
            if (columns.dialect != flight_log_dialect::converter) {
                record.dialect = columns.dialect;
                record.events =
                    read_flight_log_export(path, columns, reader.line_number(), pump, shown);
                return record;
            }
            break;
        }
    }
    line_reader reader(path);
    for (text_line line; reader.next(line);) {
        const auto origin = [&] {
            return shown + ", line " + std::to_string(reader.line_number());
        };
        const auto comma = line.text.find(',');
        if (comma == std::string_view::npos)
            throw std::runtime_error(origin() + ": a row needs a time stamp and a second field");
        const std::string_view second = line.text.substr(comma + 1);
        if (second.substr(0, second.find(',')) != "Yes") continue;
        record_event event;
        try {
            event.read_time = parse_flight_stamp(line.text.substr(0, comma));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(origin() + ": " + e.what());
        }
        event.time = event.read_time;
        event.line = reader.line_number();
        if (columns.source_line != flight_log_columns::none)
            event.log_line = log_line_of(line.text, columns.source_line);
        record.events.push_back(std::move(event));
        pump();
    }
    return record;
}

record_time apply_record_time(std::vector<record_event>& events, flight_log_dialect dialect,
                              const std::optional<record_time>& chosen, const std::string& shown) {
    const std::optional<record_time> time = chosen ? chosen : dialect_record_time(dialect);
    if (!time)
        throw std::runtime_error(shown +
                                 ": its times are the phone's local time: give the record time "
                                 "as UTC+HH:MM, the phone's offset from UTC");
    for (record_event& event : events) {
        try {
            event.time = to_gps_time(event.read_time, *time);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(shown + ", line " + std::to_string(event.line) + ": " +
                                     e.what());
        }
    }
    return *time;
}

std::string converted_csv_path(std::string_view txt_path) {
    return std::string(txt_path.substr(0, txt_path.size() - file_suffix(txt_path).size())) + ".csv";
}

std::string replacement_comment_text(std::string_view dji_fr_file, std::string_view record_time) {
    std::string text = "event replacement: " + std::string(file_name_of(dji_fr_file));
    if (!record_time.empty()) text += " (record time " + std::string(record_time) + ")";
    return text;
}

std::string replaced_output_path(std::string_view log_file) {
    return beside_observation_file(log_file, "_tm_replaced ");
}

} // namespace tessivane
