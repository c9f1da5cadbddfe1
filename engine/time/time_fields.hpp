#pragma once

#include <string_view>

namespace tessivane {

// A cursor over a date-time text read field by field; each reader returns false when the text
// does not fit its pattern.
struct field_reader {
    std::string_view text;
    std::size_t pos = 0;

    static bool is_space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Between min and max digits; a further digit right after them fails the pattern.
    bool digits(std::size_t min, std::size_t max, long long& value, std::size_t* count = nullptr) {
        const std::size_t start = pos;
        value = 0;
        while (pos < text.size() && is_digit(text[pos]) && pos - start < max) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (count) *count = pos - start;
        if (pos < text.size() && is_digit(text[pos])) return false;
        return pos - start >= min;
    }
    // One or more white-space characters.
    bool blanks() {
        const std::size_t start = pos;
        while (pos < text.size() && is_space(text[pos]))
            ++pos;
        return pos > start;
    }
    // Exactly the character c.
    bool literal(char c) {
        if (pos >= text.size() || text[pos] != c) return false;
        ++pos;
        return true;
    }
    // A fraction of a second of one to six digits, as microseconds.
    bool fraction(long long& microseconds) {
        std::size_t count = 0;
        if (!digits(1, 6, microseconds, &count)) return false;
        for (; count < 6; ++count)
            microseconds *= 10;
        return true;
    }
    bool at_end() const { return pos == text.size(); }
};

} // namespace tessivane
