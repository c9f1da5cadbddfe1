/*
 * Turns the text of a position file into a vector of rows, accepting only
 * latitude/longitude/height in degrees with GPS times. Each line passes through
 * position_lines::add: a '%' line may set the column layout, and other lines are split and
 * converted by the layout in force, so the column header has to come before the first row. The
 * small readers throw short messages, and add puts the file name and line number in front of them.
 * The first row that does not read ends the whole call with an exception, so no partial result is
 * returned.
 */
#include "position_file.hpp"

#include "file_checks.hpp"
#include "line_reader.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace tessivane {

namespace {

using namespace std::chrono;

// The columns after the time, in the order RTKLIB writes them for latitude/longitude/height.
const std::vector<std::string_view> expected_columns{
    "latitude(deg)", "longitude(deg)", "height(m)", "Q", "ns", "sdn(m)", "sde(m)", "sdu(m)"};

// What the header settles for the rows below it. The count leaves out the time, and read_row
// demands exactly that many fields.
struct column_layout {
    char separator = ' '; // ' ' for runs of blanks
    std::size_t columns = 0;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the same bytes, so the text must outlive it. CR is dropped because
// lines are cut at '\n' alone, which leaves it at the end of a CRLF line.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// With a separator other than ' ', empty fields are kept so that later columns hold their places:
// "a,,b" gives "a", "" and "b". With ' ', a run of blanks counts as one gap and no field is empty.
// The fields are views into text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    if (separator != ' ') {
        for (std::size_t from = 0;;) {
            const std::size_t at = text.find(separator, from);
            // For the last field at is npos; the count is then huge and substr cuts it to the end
            // of the text.
            fields.push_back(trimmed(text.substr(from, at - from)));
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
        // Trailing blanks bring start to the end of the text, where there is no field to add.
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// What a column header other than latitude/longitude/height in degrees holds, for the refusal.
std::string other_layout(const std::vector<std::string_view>& columns) {
    // A header with nothing after the time system has no columns at all, so front() may not be
    // called on it.
    const std::string_view first = columns.empty() ? std::string_view() : columns.front();
    if (first == "x-ecef(m)") return "x/y/z ECEF positions";
    if (first == "latitude(d'\")") return "latitude/longitude in degrees, minutes and seconds";
    if (first == "e-baseline(m)") return "east/north/up baselines";
    return "columns '" + std::string(first) + "...'";
}

// Reads the column header ("%  GPST  latitude(deg) longitude(deg) ..."), or returns false for
// another comment line.
bool read_column_header(std::string_view line, const std::string& name, column_layout& layout) {
    // Skips the '%'; the line must hold at least that one character, which add has checked.
    std::string_view rest = trimmed(line.substr(1));
    std::string_view system;
    // The word has to end where it matches: "GPST," and "GPST" alone count, while "GPST2" does
    // not. The cast is needed because isalnum is undefined for negative char values.
    for (std::string_view word : {"GPST", "UTC", "JST"})
        if (rest.starts_with(word) &&
            (rest.size() == word.size() ||
             !std::isalnum(static_cast<unsigned char>(rest[word.size()]))))
            system = word;
    if (system.empty()) return false;
    rest = trimmed(rest.substr(system.size()));
    layout.separator = ' ';
    // Blanks are already trimmed, so a sign at this point is the file's separator:
    // ",latitude(deg),..." gives ','. A header separated by blanks or tabs starts with the letter
    // of its first column and keeps ' '.
    if (!rest.empty() && !std::isalnum(static_cast<unsigned char>(rest.front()))) {
        layout.separator = rest.front();
        rest.remove_prefix(1);
    }
    const std::vector<std::string_view> columns = split(rest, layout.separator);
    // The size is tested first because std::equal reads as many columns as are expected. Further
    // columns after these eight are accepted.
    if (columns.size() < expected_columns.size() ||
        !std::equal(expected_columns.begin(), expected_columns.end(), columns.begin()))
        throw std::runtime_error(name + ": a position file of " + other_layout(columns) +
                                 "; only latitude/longitude/height in degrees can be read "
                                 "(rnx2rtkp without -e, -a or -g)");
    // Tested after the columns, so a file wrong in both is refused for its columns.
    if (system != "GPST")
        throw std::runtime_error(name + ": a position file with times in " + std::string(system) +
                                 ", not GPS time (rnx2rtkp without -u)");
    // Counts the extra columns too, since rows carry them even though read_row does not use them.
    layout.columns = columns.size();
    return true;
}

// Digits only, as a whole number of at most max_digits digits.
bool read_digits(std::string_view text, std::size_t max_digits, long long& value) {
    // The length limit keeps the sum below from overflowing; callers here allow at most 6 digits.
    // Signs and blanks are refused. On failure value may be left partly built: "12x" leaves 12.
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
    // The seventh digit alone decides the rounding, and later ones are only checked to be digits:
    // ".1234567" gives 123456, then 123457. ".9999995" gives 1000000, a full second that carries
    // when it is added to the time.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        if (i < 6) micro = micro * 10 + (digits[i] - '0');
        if (i == 6 && digits[i] >= '5') ++micro;
    }
    // Pads a short fraction to six places: ".25" is 25 so far and becomes 250000.
    for (std::size_t i = digits.size(); i < 6; ++i)
        micro *= 10;
    fraction = microseconds(micro);
    // A point with no digits after it, as in "12.", is refused.
    return !digits.empty();
}

// "YYYY/MM/DD hh:mm:ss.sss" or GPS "week seconds".
date_time read_time(std::string_view first, std::string_view second) {
    constexpr sys_days gps_start{year{1980} / January / 6};
    long long seconds_whole = 0;
    microseconds fraction{};
    // A slash tells a date from a GPS week. Week 2200 with "86400.5" is 2200 weeks, one day and
    // half a second after the start, 2022-03-07 00:00:00.5.
    if (first.find('/') == first.npos) {
        long long week = 0;
        // A week has 604800 seconds, so 604799 is the last whole second accepted; a larger one
        // would name a time in the next week.
        if (!read_digits(first, 5, week) || !read_seconds(second, 6, seconds_whole, fraction) ||
            seconds_whole >= 7 * 86400)
            throw std::runtime_error("no GPS week and seconds");
        return gps_start + weeks(week) + seconds(seconds_whole) + fraction;
    }
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0;
    // The tests run left to right, and each length is checked before the characters and substrings
    // that rely on it. Only the shape is tested here: a month of 13 passes and goes on to
    // make_date_time.
    const bool fits =
        first.size() == 10 && first[4] == '/' && first[7] == '/' &&
        read_digits(first.substr(0, 4), 4, y) && read_digits(first.substr(5, 2), 2, mo) &&
        read_digits(first.substr(8, 2), 2, d) && second.size() >= 8 && second[2] == ':' &&
        second[5] == ':' && read_digits(second.substr(0, 2), 2, h) &&
        read_digits(second.substr(3, 2), 2, mi) &&
        read_seconds(second.substr(6), 2, seconds_whole, fraction);
    if (!fits) throw std::runtime_error("no date and time");
    // The fraction is added as a duration, so one rounded up to 1000000 microseconds moves the
    // time into the next second.
    return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(seconds_whole), 0) +
           fraction;
}

// from_chars ignores the locale and takes neither leading blanks nor a '+'. It stops at the first
// character that does not fit, so end is compared to refuse "12.5m", and isfinite refuses the
// "nan" and "inf" it would accept.
double read_number(std::string_view text, const char* what) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw std::runtime_error(std::string("no number for ") + what);
    return value;
}

// Four digits at most, 9999, so the cast to int loses nothing.
int read_count(std::string_view text, const char* what) {
    long long value = 0;
    if (!read_digits(text, 4, value)) throw std::runtime_error(std::string("no count for ") + what);
    return int(value);
}

position_row read_row(std::string_view line, const column_layout& layout) {
    std::vector<std::string_view> fields = split(line, layout.separator);
    std::vector<std::string_view> time_parts;
    // Blanks also separate date and clock time, so the time takes the first two fields. With
    // another separator both sit in the first field, as in "2024/01/02 03:04:05.000,51.5,...", and
    // are split there.
    if (layout.separator == ' ') {
        // The minimum keeps the range inside fields when the line has only one; the count check
        // below then refuses it.
        time_parts.assign(fields.begin(), fields.begin() + std::min<std::ptrdiff_t>(
                                                               2, std::ptrdiff_t(fields.size())));
        // After either branch fields[0] is the first column after the time. The time parts are
        // views into the line, so erasing fields leaves them valid.
        fields.erase(fields.begin(), fields.begin() + std::ptrdiff_t(time_parts.size()));
    } else if (!fields.empty()) {
        time_parts = split(fields.front(), ' ');
        fields.erase(fields.begin());
    }
    // The indexes 0 to 7 below rest on this check, as a header is accepted only with eight columns
    // or more.
    if (time_parts.size() != 2 || fields.size() != layout.columns)
        throw std::runtime_error("expected the time and " + std::to_string(layout.columns) +
                                 " columns");
    position_row row;
    row.time = read_time(time_parts[0], time_parts[1]);
    row.latitude = read_number(fields[0], "latitude");
    row.longitude = read_number(fields[1], "longitude");
    row.height = read_number(fields[2], "height");
    row.quality = read_count(fields[3], "Q");
    row.satellites = read_count(fields[4], "ns");
    row.sdn = read_number(fields[5], "sdn");
    row.sde = read_number(fields[6], "sde");
    row.sdu = read_number(fields[7], "sdu");
    // The limits themselves are allowed: 90 and -180 pass.
    if (std::abs(row.latitude) > 90.0 || std::abs(row.longitude) > 180.0)
        throw std::runtime_error("latitude or longitude out of range");
    return row;
}

// The rows of a position file, fed line by line.
class position_lines {
  public:
    explicit position_lines(const std::string& name) : name_(name) {}

    void add(std::string_view raw, std::size_t line_number) {
        const std::string_view line = trimmed(raw);
        if (line.empty()) return;
        if (line.front() == '%') {
            // Read into a separate layout so that an ordinary comment leaves the one in force
            // untouched. A later column header replaces it for the rows that follow.
            column_layout read;
            if (read_column_header(line, name_, read)) layout_ = read;
            return;
        }
        const std::string where = name_ + ", line " + std::to_string(line_number);
        if (!layout_) {
            if (line.front() == '$')
                throw std::runtime_error(where + ": NMEA sentences, not a position file");
            throw std::runtime_error(where + ": a row before the '%  GPST  latitude(deg) ...' "
                                             "column header");
        }
        try {
            // The reason from read_row gets its place in the file in the handler below.
            rows_.push_back(read_row(line, *layout_));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(where + ": not a position row (" + e.what() + ")");
        }
    }

    // Callable only on an expiring object, because it moves the rows out. A text without rows
    // gives an empty vector.
    std::vector<position_row> rows() && { return std::move(rows_); }

  private:
    // A reference, so the caller's string must outlive this object.
    const std::string& name_;
    std::optional<column_layout> layout_;
    std::vector<position_row> rows_;
};

} // namespace

std::vector<position_row> parse_position_text(std::string_view text, const std::string& name) {
    position_lines lines(name);
    std::size_t line_number = 0;
    for (std::size_t from = 0; from < text.size();) {
        // The last line may lack its '\n': find then gives npos, the minimum gives the text's
        // size, and from moves past it to end the loop. A final '\n' adds no extra line.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        lines.add(text.substr(from, end - from), ++line_number);
        from = end + 1;
    }
    return std::move(lines).rows();
}

std::vector<position_row> read_position_file(const std::string& path) {
    require_regular_file(path);
    line_reader reader(path);
    position_lines lines(path);
    // Each line is fully converted inside add before the next one is fetched.
    for (text_line line; reader.next(line);)
        lines.add(line.text, reader.line_number());
    return std::move(lines).rows();
}

} // namespace tessivane
