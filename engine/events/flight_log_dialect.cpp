/*
 * Tells from a header row which exports a flight record's CSV could be and where each one's
 * columns stand. One table of column names drives both the matching and the near-miss message. A
 * header that names every column of an export yields that export's columns; one that names or
 * nearly names only some yields a text saying what is missing. Exact matches decide how a file is
 * read, while loose matches serve only to explain a failure.
 */
#include "flight_log_dialect.hpp"

#include "csv_fields.hpp"

#include <algorithm>

namespace tessivane {

namespace {

std::size_t column_of(const std::vector<std::string>& names, std::string_view name) {
    // Of two equal names the first one's position is taken.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return flight_log_columns::none;
}

// The columns of each export, in the order the dialects are tried.
struct dialect_columns {
    flight_log_dialect dialect;
    std::vector<std::string_view> names;
};
const std::vector<dialect_columns>& export_dialects() {
    // The same names stand again as literals where the columns are filled in below. A name changed
    // here alone would pass the test there and then leave its column at none.
    static const std::vector<dialect_columns> dialects = {
        {flight_log_dialect::utc_time, {"CUSTOM.dateTime", "CAMERA.isPhoto"}},
        {flight_log_dialect::local_time,
         {"CUSTOM.date [local]", "CUSTOM.updateTime [local]", "CAMERA.isPhoto"}},
        {flight_log_dialect::log_export, {"datetime(utc)", "time(millisecond)", "isPhoto"}},
    };
    return dialects;
}

std::vector<std::string> names_of(std::string_view row, char separator = ',') {
    std::vector<std::string> names;
    if (separator == ',') {
        for (const std::string& field : split_csv_line(row))
            names.emplace_back(trimmed(field));
        return names;
    }
    // Only the comma split understands quotes. This one cuts at each separator and leaves quotes
    // in the names, which loosely() drops later.
    for (std::size_t start = 0;;) {
        const std::size_t end = row.find(separator, start);
        // For the last name end is npos; the count is then larger than what is left, and substr
        // cuts it to the rest of the row.
        names.emplace_back(trimmed(row.substr(start, end - start)));
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

// A name as near matches see it: no quotes, blanks or letter case.
std::string loosely(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (c != '"' && c != ' ' && c != '\t')
            out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return out;
}

// The result points into names, so it lasts only as long as that vector. Callers that pass a
// temporary use it only as a yes or no.
const std::string* loose_match(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (loosely(n) == loosely(name)) return &n;
    return nullptr;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

} // namespace

std::vector<flight_log_columns> flight_log_dialects_named(std::string_view header_row) {
    // Left in place, the mark would become part of the first name and keep it from matching.
    if (header_row.starts_with(byte_order_mark)) header_row.remove_prefix(3);
    flight_log_columns c;
    c.names = names_of(header_row);
    const auto at = [&](std::string_view name) { return column_of(c.names, name); };
    std::vector<flight_log_columns> named;
    for (const dialect_columns& d : export_dialects()) {
        // A header can name every column of more than one export, such as both the UTC and the
        // local ones. Each match is kept, so that the caller can try the next when a data row does
        // not read as the first.
        if (!std::all_of(d.names.begin(), d.names.end(),
                         [&](std::string_view name) { return at(name) != c.none; }))
            continue;
        // A copy, because at() goes on searching c.names for the dialects still to come.
        flight_log_columns columns = c;
        columns.dialect = d.dialect;
        if (d.dialect == flight_log_dialect::log_export) {
            columns.time = at("datetime(utc)");
            columns.milliseconds = at("time(millisecond)");
            columns.photo = at("isPhoto");
        } else if (d.dialect == flight_log_dialect::utc_time) {
            columns.time = at("CUSTOM.dateTime");
            columns.photo = at("CAMERA.isPhoto");
        } else {
            columns.date = at("CUSTOM.date [local]");
            columns.time = at("CUSTOM.updateTime [local]");
            columns.photo = at("CAMERA.isPhoto");
        }
        named.push_back(std::move(columns));
    }
    // The result thus holds at least one entry, which lets the caller use front() without a test.
    if (named.empty()) {
        // The converter's CSV says in its header where it put the text log's line.
        if (c.names.size() > 2 && c.names[2] == "source_line") c.source_line = 2;
        named.push_back(std::move(c));
    }
    return named;
}

std::optional<std::string> near_flight_log_header(const std::vector<std::string>& first_lines,
                                                  std::size_t header_index) {
    // The index can lie past the end, as when a file holds nothing but its "sep=" line.
    if (header_index >= first_lines.size()) return std::nullopt;
    const std::vector<std::string> header = names_of(first_lines[header_index]);
    // The export whose columns the header row names or comes near to most often.
    std::size_t best_found = 0;
    std::string best_message;
    for (const dialect_columns& d : export_dialects()) {
        std::size_t found = 0;
        std::string missing, near;
        for (const std::string_view name : d.names) {
            if (column_of(header, name) != flight_log_columns::none) {
                ++found;
                continue;
            }
            missing += (missing.empty() ? "" : ", ") + std::string(name);
            std::string why;
            // The causes are tried from the header row itself outwards: other letter case, another
            // separator, then a later line. The first that fits is the one reported.
            if (const std::string* other = loose_match(header, name)) {
                why = "'" + *other + "' is not " + std::string(name) +
                      ", whose letters must match exactly";
            } else if (loose_match(names_of(first_lines[header_index], ';'), name)) {
                why = "its fields are separated by ';', not by ','";
            } else if (loose_match(names_of(first_lines[header_index], '\t'), name)) {
                why = "its fields are separated by tabs, not by ','";
            } else {
                for (std::size_t i = header_index + 1; i < first_lines.size() && why.empty(); ++i)
                    if (loose_match(names_of(first_lines[i]), name) ||
                        loose_match(names_of(first_lines[i], ';'), name))
                        why = "line " + std::to_string(i + 1) +
                              " holds the header, but it must be the first row";
            }
            if (why.empty()) continue;
            // A near name counts as much as an exact one. For
            // "datetime(UTC),time(millisecond),isPhoto" the log export reaches 3 with only
            // datetime(utc) missing, and the message blames the letter case.
            ++found;
            if (near.empty()) near = why;
        }
        // An export with nothing missing has no near miss to report. The strict comparison keeps
        // the earlier export on a tie and drops one of which nothing was found.
        if (missing.empty() || found <= best_found) continue;
        best_found = found;
        best_message = "line " + std::to_string(header_index + 1) + ": the header row names no " +
                       missing + " column";
        if (!near.empty()) best_message += ": " + near;
    }
    if (best_message.empty()) return std::nullopt;
    return best_message;
}

std::optional<record_time> dialect_record_time(flight_log_dialect dialect) {
    switch (dialect) {
    case flight_log_dialect::converter:
        return record_time{record_time::scale::gps, {}};
    case flight_log_dialect::local_time:
        return std::nullopt;
    case flight_log_dialect::log_export:
    case flight_log_dialect::utc_time:
        return record_time{record_time::scale::utc, {}};
    }
    return std::nullopt;
}

} // namespace tessivane
