#include "offset_text.hpp"

#include <stdexcept>
#include <string>

namespace tessivane {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits of a number that is far beyond any time shift; larger values are refused.
constexpr int max_whole_digits = 15;

} // namespace

long long parse_offset_ms(std::string_view text) {
    const auto fail = [&](const char* why) -> long long {
        throw std::runtime_error("offset '" + std::string(text) + "' " + why);
    };
    std::size_t pos = 0, end = text.size();
    while (pos < end && is_space(text[pos]))
        ++pos;
    while (end > pos && is_space(text[end - 1]))
        --end;
    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

    // The significant digits, and where the decimal point stands among them.
    std::string digits;
    long long point = 0;
    bool any_digit = false;
    while (pos < end && is_digit(text[pos]))
        digits += text[pos++], any_digit = true;
    point = static_cast<long long>(digits.size());
    if (pos < end && text[pos] == '.') {
        ++pos;
        while (pos < end && is_digit(text[pos]))
            digits += text[pos++], any_digit = true;
    }
    if (!any_digit) return fail("is not a number");
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool exponent_negative = false;
        if (pos < end && (text[pos] == '+' || text[pos] == '-'))
            exponent_negative = text[pos++] == '-';
        if (pos >= end || !is_digit(text[pos])) return fail("is not a number");
        long long exponent = 0;
        while (pos < end && is_digit(text[pos])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
            ++pos;
        }
        point += exponent_negative ? -exponent : exponent;
    }
    if (pos != end) return fail("is not a number");

    // The whole part: the digits in front of the point, with zeros where the point lies beyond.
    long long whole = 0;
    int whole_digits = 0;
    for (long long i = 0; i < point; ++i) {
        const char d = i < static_cast<long long>(digits.size()) ? digits[i] : '0';
        if (whole == 0 && d == '0') continue;
        if (++whole_digits > max_whole_digits) return fail("is too large");
        whole = whole * 10 + (d - '0');
    }
    return negative ? -whole : whole;
}

} // namespace tessivane
