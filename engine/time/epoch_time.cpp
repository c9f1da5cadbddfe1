/*
 * Converts between the fixed-column time text of epoch lines and date_time, and builds, shifts and
 * compares such lines with it. Parsing tries a quick reader for the usual shape and then a general
 * one; both hand their fields to make_date_time, which refuses dates and times that do not exist.
 * Writing goes through time_text, whose zero-padded result is turned into the blank-padded form.
 * Parsed times stop at the fourth decimal in the usual shape, so the three digits after it travel
 * separately as text.
 */
#include "epoch_time.hpp"

#include "text_util.hpp"
#include "time_fields.hpp"

#include <cstdio>
#include <stdexcept>

namespace tessivane {

namespace {

using namespace std::chrono;

constexpr std::size_t time_begin = 2;
constexpr std::size_t time_width = 24;
// Columns 26 to 28 follow the four decimals of the time text: 30.1234567 splits into 30.1234 and
// the tail "567".
constexpr std::size_t tail_begin = 26;
constexpr std::size_t tail_width = 3;

constexpr date_time first_date = sys_days{year{1} / January / 1};
constexpr date_time end_of_last_year = sys_days{year{10000} / January / 1};

std::string with_zero_for_double_blank(std::string_view text) {
    return replace_all(text, "  ", " 0");
}

// A date-time written with a printf pattern that takes year, month, day, hour, minute, second and
// microseconds in that order.
std::string time_text(date_time t, const char* pattern) {
    // The range keeps the year at four digits, so the text has a fixed length that
    // format_epoch_time can cut by position.
    if (t < first_date || t >= end_of_last_year)
        throw std::runtime_error("time is outside the years 1 to 9999");
    // Rounding down keeps the time of day non-negative before 1970: one second before 1970-01-01
    // is 23:59:59 on 1969-12-31.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), static_cast<long long>(hms.hours().count()),
                  static_cast<long long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return buffer;
}

// The 26-character "%Y %m %d %H %M %S.%f" text of a date-time.
std::string full_time_text(date_time t) {
    return time_text(t, "%04d %02u %02u %02lld %02lld %02lld.%06lld");
}

} // namespace

std::string iso_time_text(date_time t) {
    return time_text(t, "%04d-%02u-%02u %02lld:%02lld:%02lld.%06lld");
}

date_time make_date_time(int y, int mo, int d, int h, int mi, int s, long long us) {
    const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // ok() refuses days such as 30 February. Second 60 is refused too, as date_time has no place
    // for a leap second.
    if (y < 1 || y > 9999 || !ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0 ||
        us < 0 || us > 999999)
        throw std::runtime_error("no such date or time");
    return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + microseconds{us};
}

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The usual shape of a time text, "YYYY MM DD hh mm ss.ffff" with each two-character field
// zero- or blank-padded, read without building the padded text. It gives what the general rule
// gives; any other text returns false and takes the general way.
bool read_usual_time_text(std::string_view raw, long long (&fields)[7]) {
    if (raw.size() != 24 || raw[19] != '.') return false;
    long long value = 0;
    for (std::size_t i : {0, 1, 2, 3}) {
        if (!is_digit(raw[i])) return false;
        value = value * 10 + (raw[i] - '0');
    }
    fields[0] = value;
    for (std::size_t f = 0; f < 5; ++f) {
        // The five fields from month to second are three characters apart, so f = 0 starts at 4
        // and f = 4, the seconds, at 16.
        const std::size_t at = 4 + 3 * f; // the blank in front of the field
        const char pad = raw[at + 1], digit = raw[at + 2];
        if (raw[at] != ' ' || !is_digit(digit) || (pad != ' ' && !is_digit(pad))) return false;
        fields[f + 1] = (pad == ' ' ? 0 : pad - '0') * 10 + (digit - '0');
    }
    value = 0;
    for (std::size_t i : {20, 21, 22, 23}) {
        if (!is_digit(raw[i])) return false;
        value = value * 10 + (raw[i] - '0');
    }
    // Four decimals count units of 100 microseconds: ".1234" becomes 123400.
    fields[6] = value * 100;
    return true;
}

} // namespace

date_time parse_epoch_time(std::string_view line) {
    const std::string_view raw = substr(line, time_begin, time_width);
    // A text of the usual shape is settled here: if its date does not exist, it throws rather than
    // going on to the general reader.
    if (long long f[7]; read_usual_time_text(raw, f)) {
        try {
            return make_date_time(int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(f[5]),
                                  f[6]);
        } catch (const std::runtime_error&) {
            throw std::runtime_error("time text is no real date and time: '" + std::string(raw) +
                                     "'");
        }
    }
    // Here field widths may vary and the fraction may have one to six digits. The readers share
    // one cursor, so their order in the chain is the order of the text.
    const std::string text = with_zero_for_double_blank(raw);
    field_reader r{text};
    long long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, fraction = 0;
    const bool fits = r.digits(4, 4, y) && r.blanks() && r.digits(1, 2, mo) && r.blanks() &&
                      r.digits(1, 2, d) && r.blanks() && r.digits(1, 2, h) && r.blanks() &&
                      r.digits(1, 2, mi) && r.blanks() && r.digits(1, 2, s) && r.literal('.') &&
                      r.fraction(fraction) && r.at_end();
    if (!fits) throw std::runtime_error("time text does not read: '" + std::string(raw) + "'");
    try {
        return make_date_time(int(y), int(mo), int(d), int(h), int(mi), int(s), fraction);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("time text is no real date and time: '" + std::string(raw) + "'");
    }
}

std::string format_epoch_time(date_time t) {
    // The cut to 24 characters drops the last two decimals without rounding. Then " 05" becomes "
    // 5" and " 00" becomes "  0", so each field keeps its width.
    return replace_all(full_time_text(t).substr(0, time_width), " 0", "  ");
}

std::string shift_event_line(std::string_view line, long long offset_ms) {
    // Whole milliseconds leave the decimals from the fourth on unchanged, so the old tail still
    // fits: 30.1234567 moved by 500 ms becomes 30.6234567.
    const date_time moved = parse_epoch_time(line) + milliseconds{offset_ms};
    std::string out{substr(line, 0, time_begin)};
    out += format_epoch_time(moved);
    out += substr(line, tail_begin);
    return out;
}

std::string make_event_line(date_time t) {
    // The microseconds give six decimals and the "0" after them is the seventh; 2 + 26 + 7
    // characters make the 35.
    return "> " + replace_all(full_time_text(t), " 0", "  ") + "0  5  0";
}

epoch_key epoch_key_of(std::string_view line) {
    return {parse_epoch_time(line), std::string(substr(line, tail_begin, tail_width))};
}

bool ends_with_flag_and_count(std::string_view line, std::string_view flag_and_count) {
    const std::size_t last = line.find_last_not_of(' ');
    // A line that is empty or all blanks has no last character to test and gives false.
    return last != std::string_view::npos && line.substr(0, last + 1).ends_with(flag_and_count);
}

bool is_later_epoch(std::string_view line, const epoch_key& key) {
    // Lines whose year does not begin with 2, and valid time marks, are ruled out before the time
    // is parsed, so they cannot throw here.
    if (!line.starts_with("> 2") || ends_with_flag_and_count(line, "5  0")) return false;
    const date_time t = parse_epoch_time(line);
    const std::string_view tail = substr(line, tail_begin, tail_width);
    if (t > key.time && tail > std::string_view(key.tail)) return true;
    // 100 microseconds is one step of the fourth decimal. Without a greater tail, the line's time
    // must lead by more than that.
    return t > key.time + microseconds{100};
}

} // namespace tessivane
