/*
 * Cuts lines into fields and converts fields to numbers. The fields are views into the caller's
 * text, which must outlive them. The digit readers report failure by returning false, while
 * read_number and read_count throw with the name of the field.
 */
#include "position_fields.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tessivane::positions {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// A line with more than 32 fields is no error here: the rest are dropped and size() gives 33,
// which callers have to check. A separator other than ' ' keeps empty fields, so "a,,b" has three.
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
    // Pointers, not indexes into text: this runs for each character of a million-row file.
    const char* at = text.data();
    const char* const end = at + text.size();
    // An empty text has at equal to end from the start and gives no fields.
    while (at != end) {
        while (at != end && is_blank(*at))
            ++at;
        const char* const start = at;
        // Digits, signs and points lie above ' ': one comparison for most characters.
        while (at != end && (static_cast<unsigned char>(*at) > ' ' || !is_blank(*at)))
            ++at;
        if (at != start) fields.add(std::string_view(start, std::size_t(at - start)));
    }
    return fields;
}

// The output may be partly written when this returns false.
bool read_digits(std::string_view text, std::size_t max_digits, long long& value) {
    if (text.empty() || text.size() > max_digits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool read_seconds(std::string_view text, std::size_t max_digits, long long& whole,
                  std::chrono::microseconds& fraction) {
    const std::size_t dot = text.find('.');
    if (!read_digits(text.substr(0, dot), max_digits, whole)) return false;
    fraction = std::chrono::microseconds(0);
    if (dot == text.npos) return true;
    const std::string_view digits = text.substr(dot + 1);
    long long micro = 0;
    // Digit seven rounds: ".0000015" gives 1, then 2. The sum can reach 1000000, so fraction may
    // be a full second.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return false;
        if (i < 6) micro = micro * 10 + (digits[i] - '0');
        if (i == 6 && digits[i] >= '5') ++micro;
    }
    // ".5" is 5 after the loop above and becomes 500000 here.
    for (std::size_t i = digits.size(); i < 6; ++i)
        micro *= 10;
    fraction = std::chrono::microseconds(micro);
    return !digits.empty();
}

// The whole text must be used up, so "1.5x" fails, and "nan" and "inf" fail as not finite.
double read_number(std::string_view text, const char* what) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw std::runtime_error(std::string("no number for ") + what);
    return value;
}

// Refuses signs and decimals, so a count is between 0 and 9999.
int read_count(std::string_view text, const char* what) {
    long long value = 0;
    if (!read_digits(text, 4, value)) throw std::runtime_error(std::string("no count for ") + what);
    return int(value);
}

} // namespace tessivane::positions
