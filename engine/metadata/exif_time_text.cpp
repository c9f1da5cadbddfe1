#include "exif_time_text.hpp"

#include <stdexcept>
#include <string_view>

namespace tessivane::metadata {

namespace {

constexpr std::size_t longest_quote = 40;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Text for a reason: in quotes, bytes outside printable ASCII as \xNN, a long text cut.
std::string quoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < longest_quote; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out += text.size() > longest_quote ? "'..." : "'";
    return out;
}

std::string_view without_trailing_blanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Blanks and colons alone: the standard's way of writing "not known".
bool says_unknown(std::string_view text) {
    return text.find_first_not_of(" :") == std::string_view::npos;
}

int number_at(std::string_view text, std::size_t pos, std::size_t digits) {
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "YYYY:MM:DD hh:mm:ss", blanks after it allowed.
std::optional<date_time> date_time_of(std::string_view text) {
    static constexpr std::string_view shape = "dddd:dd:dd dd:dd:dd";
    text = without_trailing_blanks(text);
    if (text.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !is_digit(text[i]) : text[i] != shape[i]) return std::nullopt;
    try {
        return make_date_time(number_at(text, 0, 4), number_at(text, 5, 2), number_at(text, 8, 2),
                              number_at(text, 11, 2), number_at(text, 14, 2),
                              number_at(text, 17, 2), 0);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// The decimal fraction of a second the digits are, in microseconds; digits past the sixth are
// dropped.
std::optional<long long> microseconds_of(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    long long value = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i < digits.size() && !is_digit(digits[i])) return std::nullopt;
        value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    }
    for (std::size_t i = 6; i < digits.size(); ++i)
        if (!is_digit(digits[i])) return std::nullopt;
    return value;
}

// "+hh:mm" or "-hh:mm" within the offsets in use, -12:00 to +14:00, in minutes.
std::optional<int> offset_minutes_of(std::string_view text) {
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || !is_digit(text[1]) ||
        !is_digit(text[2]) || text[3] != ':' || !is_digit(text[4]) || !is_digit(text[5]))
        return std::nullopt;
    const int hours = number_at(text, 1, 2);
    const int minutes = number_at(text, 4, 2);
    const int total = (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    if (minutes > 59 || total < -12 * 60 || total > 14 * 60) return std::nullopt;
    return total;
}

std::string does_not_read(std::size_t tag, std::string_view text) {
    return std::string(time_tags[tag].name) + " does not read: " + quoted(text);
}

} // namespace

void take_time_from_tags(const time_tag_texts& texts, photo_time& photo) {
    if (!texts.problem.empty()) {
        photo.problem = texts.problem;
        return;
    }
    for (std::size_t first = 0; first < texts.tags.size(); first += 3) {
        const tag_text& main = texts.tags[first];
        if (!main.present) continue;
        if (!main.problem.empty()) {
            photo.problem = main.problem;
            return;
        }
        const auto time = date_time_of(main.text);
        if (!time) {
            photo.problem = does_not_read(first, main.text);
            return;
        }
        std::optional<long long> fraction;
        if (const tag_text& subseconds = texts.tags[first + 1]; subseconds.present) {
            if (!subseconds.problem.empty()) {
                photo.problem = subseconds.problem;
                return;
            }
            const std::string_view digits = without_trailing_blanks(subseconds.text);
            if (!says_unknown(digits)) {
                fraction = microseconds_of(digits);
                if (!fraction) {
                    photo.problem = does_not_read(first + 1, subseconds.text);
                    return;
                }
            }
        }
        // The time is the camera clock as written and does not need its offset: an offset
        // that does not read is left out rather than costing the photo its time.
        std::optional<int> offset_minutes;
        if (const tag_text& offset = texts.tags[first + 2];
            offset.present && offset.problem.empty())
            offset_minutes = offset_minutes_of(without_trailing_blanks(offset.text));
        photo.time = *time + std::chrono::microseconds{fraction.value_or(0)};
        photo.has_subseconds = fraction.has_value();
        photo.utc_offset_minutes = offset_minutes;
        photo.tag = time_tags[first].name;
        return;
    }
    photo.problem = "no DateTimeOriginal, DateTimeDigitized or DateTime tag";
}

} // namespace tessivane::metadata
