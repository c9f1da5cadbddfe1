#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

// The pieces of a position file's lines: fields split at a separator, numbers and counts read
// from their bytes without allocating.
namespace tessivane::positions {

// The fields of a line: a row holds a few more than a dozen.
struct field_list {
    static constexpr std::size_t capacity = 32;
    std::array<std::string_view, capacity> at{};
    std::size_t count = 0; // capacity + 1 when the line holds more

    // Adds a field, or counts one too many.
    void add(std::string_view field) {
        if (count < capacity)
            at[count++] = field;
        else
            count = capacity + 1;
    }
    // How many fields the line holds (capacity + 1 for more than fit).
    std::size_t size() const { return count; }
};

// Whether c is a blank between fields.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The text without blanks and CR at either end.
std::string_view trimmed(std::string_view text);

// The fields of text split at separator (each trimmed), or at runs of blanks for ' '.
field_list split(std::string_view text, char separator);

// Digits only, as a whole number of at most max_digits digits.
bool read_digits(std::string_view text, std::size_t max_digits, long long& value);

// "ss.fff": whole seconds of at most max_digits digits and the fraction rounded to microseconds.
bool read_seconds(std::string_view text, std::size_t max_digits, long long& whole,
                  std::chrono::microseconds& fraction);

// A finite decimal number; throws std::runtime_error "no number for WHAT" otherwise.
double read_number(std::string_view text, const char* what);

// A count of at most four digits; throws std::runtime_error "no count for WHAT" otherwise.
int read_count(std::string_view text, const char* what);

} // namespace tessivane::positions
