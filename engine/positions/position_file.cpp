#include "position_file.hpp"

#include "file_checks.hpp"
#include "line_reader.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace tessivane::positions {

namespace {

using namespace std::chrono;

// The columns after the time, in the order RTKLIB writes them for latitude/longitude/height.
const std::vector<std::string_view> expected_columns{
    "latitude(deg)", "longitude(deg)", "height(m)", "Q", "ns", "sdn(m)", "sde(m)", "sdu(m)"};

struct column_layout {
    char separator = ' '; // ' ' for runs of blanks
    std::size_t columns = 0;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The fields of a line, without allocating: a row holds a few more than a dozen.
struct field_list {
    static constexpr std::size_t capacity = 24;
    std::array<std::string_view, capacity> at{};
    std::size_t count = 0; // capacity + 1 when the line holds more

    void add(std::string_view field) {
        if (count < capacity)
            at[count++] = field;
        else
            count = capacity + 1;
    }
    std::size_t size() const { return count; }
};

// The fields of text split at separator (each trimmed), or at runs of blanks for ' '.
field_list split(std::string_view text, char separator) {
    field_list fields;
    if (separator != ' ') {
        for (std::size_t from = 0;;) {
            const std::size_t at = text.find(separator, from);
            fields.add(trimmed(text.substr(from, at - from)));
            if (at == text.npos) return fields;
            from = at + 1;
        }
    }
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_blank(text[i]))
            ++i;
        if (i > start) fields.add(text.substr(start, i - start));
    }
    return fields;
}

// What a column header other than latitude/longitude/height in degrees holds, for the refusal.
std::string other_layout(const field_list& columns) {
    const std::string_view first = columns.size() == 0 ? std::string_view() : columns.at[0];
    if (first == "x-ecef(m)") return "x/y/z ECEF positions";
    if (first == "latitude(d'\")") return "latitude/longitude in degrees, minutes and seconds";
    if (first == "e-baseline(m)") return "east/north/up baselines";
    return "columns '" + std::string(first) + "...'";
}

// Reads the column header ("%  GPST  latitude(deg) longitude(deg) ..."), or returns false for
// another comment line.
bool read_column_header(std::string_view line, const std::string& name, column_layout& layout) {
    std::string_view rest = trimmed(line.substr(1));
    std::string_view system;
    for (std::string_view word : {"GPST", "UTC", "JST"})
        if (rest.starts_with(word) &&
            (rest.size() == word.size() ||
             !std::isalnum(static_cast<unsigned char>(rest[word.size()]))))
            system = word;
    if (system.empty()) return false;
    rest = trimmed(rest.substr(system.size()));
    layout.separator = ' ';
    if (!rest.empty() && !std::isalnum(static_cast<unsigned char>(rest.front()))) {
        layout.separator = rest.front();
        rest.remove_prefix(1);
    }
    const field_list columns = split(rest, layout.separator);
    if (columns.size() < expected_columns.size() || columns.size() > field_list::capacity ||
        !std::equal(expected_columns.begin(), expected_columns.end(), columns.at.begin()))
        throw std::runtime_error(name + ": a position file of " + other_layout(columns) +
                                 "; only latitude/longitude/height in degrees can be read "
                                 "(rnx2rtkp without -e, -a or -g; rtkpost's Solution Format "
                                 "Lat/Lon/Height with its Latitude/Longitude Format "
                                 "ddd.ddddddd)");
    if (system != "GPST")
        throw std::runtime_error(name + ": a position file with times in " + std::string(system) +
                                 ", not GPS time (rnx2rtkp without -u; rtkpost's Time "
                                 "Format in GPST)");
    layout.columns = columns.size();
    return true;
}

// Digits only, as a whole number of at most max_digits digits.
bool read_digits(std::string_view text, std::size_t max_digits, long long& value) {
    if (text.empty() || text.size() > max_digits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "ss.fff": whole seconds and the fraction rounded to microseconds.
bool read_seconds(std::string_view text, std::size_t max_digits, long long& whole,
                  microseconds& fraction) {
    const std::size_t dot = text.find('.');
    if (!read_digits(text.substr(0, dot), max_digits, whole)) return false;
    fraction = microseconds(0);
    if (dot == text.npos) return true;
    const std::string_view digits = text.substr(dot + 1);
    long long micro = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        if (i < 6) micro = micro * 10 + (digits[i] - '0');
        if (i == 6 && digits[i] >= '5') ++micro;
    }
    for (std::size_t i = digits.size(); i < 6; ++i)
        micro *= 10;
    fraction = microseconds(micro);
    return !digits.empty();
}

// "YYYY/MM/DD hh:mm:ss.sss" or GPS "week seconds".
date_time read_time(std::string_view first, std::string_view second) {
    constexpr sys_days gps_start{year{1980} / January / 6};
    long long seconds_whole = 0;
    microseconds fraction{};
    if (first.find('/') == first.npos) {
        long long week = 0;
        if (!read_digits(first, 5, week) || !read_seconds(second, 6, seconds_whole, fraction) ||
            seconds_whole >= 7 * 86400)
            throw std::runtime_error("no GPS week and seconds");
        return gps_start + weeks(week) + seconds(seconds_whole) + fraction;
    }
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0;
    const bool fits =
        first.size() == 10 && first[4] == '/' && first[7] == '/' &&
        read_digits(first.substr(0, 4), 4, y) && read_digits(first.substr(5, 2), 2, mo) &&
        read_digits(first.substr(8, 2), 2, d) && second.size() >= 8 && second[2] == ':' &&
        second[5] == ':' && read_digits(second.substr(0, 2), 2, h) &&
        read_digits(second.substr(3, 2), 2, mi) &&
        read_seconds(second.substr(6), 2, seconds_whole, fraction);
    if (!fits) throw std::runtime_error("no date and time");
    return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(seconds_whole), 0) +
           fraction;
}

double read_number(std::string_view text, const char* what) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw std::runtime_error(std::string("no number for ") + what);
    return value;
}

int read_count(std::string_view text, const char* what) {
    long long value = 0;
    if (!read_digits(text, 4, value)) throw std::runtime_error(std::string("no count for ") + what);
    return int(value);
}

position_row read_row(std::string_view line, const column_layout& layout) {
    const field_list fields = split(line, layout.separator);
    // The time is two words: a date and a time, or a GPS week and seconds. Between blanks they are
    // two fields; with another separator a date and time share the first field, while a week and
    // its seconds each have one.
    std::string_view date, clock;
    std::size_t first_value = 2;
    if (layout.separator != ' ' && fields.size() > 0) {
        const field_list words = split(fields.at[0], ' ');
        if (words.size() == 2) {
            date = words.at[0];
            clock = words.at[1];
            first_value = 1;
        } else if (words.size() == 1 && fields.size() > 1) {
            date = words.at[0];
            clock = fields.at[1];
        }
    } else if (fields.size() >= 2) {
        date = fields.at[0];
        clock = fields.at[1];
    }
    if (date.empty() || fields.size() != first_value + layout.columns)
        throw std::runtime_error("expected the time and " + std::to_string(layout.columns) +
                                 " columns");
    const std::string_view* values = fields.at.data() + first_value;
    position_row row;
    row.time = read_time(date, clock);
    row.latitude = read_number(values[0], "latitude");
    row.longitude = read_number(values[1], "longitude");
    row.height = read_number(values[2], "height");
    row.quality = read_count(values[3], "Q");
    row.satellites = read_count(values[4], "ns");
    row.sdn = read_number(values[5], "sdn");
    row.sde = read_number(values[6], "sde");
    row.sdu = read_number(values[7], "sdu");
    if (std::abs(row.latitude) > 90.0 || std::abs(row.longitude) > 180.0)
        throw std::runtime_error("latitude or longitude out of range");
    return row;
}

// The rows of a position file, fed line by line.
class position_lines {
  public:
    position_lines(const std::string& name, const position_row_sink& each_row)
        : name_(name), each_row_(each_row) {}

    void add(std::string_view raw, std::size_t line_number) {
        const std::string_view line = trimmed(raw);
        if (line.empty()) return;
        if (line.front() == '%') {
            column_layout read;
            if (read_column_header(line, name_, read)) layout_ = read;
            return;
        }
        if (!layout_) {
            const std::string where = name_ + ", line " + std::to_string(line_number);
            if (line.front() == '$')
                throw std::runtime_error(where + ": NMEA sentences, not a position file");
            throw std::runtime_error(where + ": a row before the '%  GPST  latitude(deg) ...' "
                                             "column header: not a position file of RTKLIB "
                                             "(such as NAME_events.pos, the positions at the "
                                             "time marks)");
        }
        position_row row;
        try {
            row = read_row(line, *layout_);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(name_ + ", line " + std::to_string(line_number) +
                                     ": not a position row (" + e.what() + ")");
        }
        each_row_(row, line_number);
    }

  private:
    const std::string& name_;
    const position_row_sink& each_row_;
    std::optional<column_layout> layout_;
};

} // namespace

void parse_position_rows(std::string_view text, const std::string& name,
                         const position_row_sink& each_row) {
    position_lines lines(name, each_row);
    std::size_t line_number = 0;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.add(text.substr(from, end - from), ++line_number);
        from = end + 1;
    }
}

void read_position_rows(const std::string& path, const position_row_sink& each_row) {
    require_regular_file(path);
    line_reader reader(path);
    position_lines lines(path, each_row);
    for (text_line line; reader.next(line);)
        lines.add(line.text, reader.line_number());
}

std::vector<position_row> parse_position_text(std::string_view text, const std::string& name) {
    std::vector<position_row> rows;
    parse_position_rows(text, name,
                        [&](const position_row& row, std::size_t) { rows.push_back(row); });
    return rows;
}

std::vector<position_row> read_position_file(const std::string& path) {
    std::vector<position_row> rows;
    read_position_rows(path, [&](const position_row& row, std::size_t) { rows.push_back(row); });
    return rows;
}

} // namespace tessivane::positions
