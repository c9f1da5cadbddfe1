/*
 * Makes any bytes fit to stand in XML text. xml_text takes one character at a time off the front,
 * with sequence_length telling how many bytes it spans, and copies, escapes or replaces it.
 */
#include "xml_text.hpp"

namespace tessivane::geotag {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of text, 0 when there is none: no overlong
// forms, no surrogates, nothing past U+10FFFF.
std::size_t sequence_length(std::string_view text) {
    // char may be signed, and a negative value would fail the range checks below. The first byte
    // is read at once, so text must not be empty.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // C0 and C1 could only begin overlong forms of ASCII, so they count as invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; ED A0 80 would be
        // U+D800, the first surrogate. The limits for F0 and F4 likewise keep to U+10000 through
        // U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!continuation(at(i))) return 0;
    return length;
}

} // namespace

std::string xml_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = sequence_length(bytes);
        const std::string_view character = bytes.substr(0, length);
        const unsigned char c = static_cast<unsigned char>(bytes.front());
        if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
            character == "\xEF\xBF\xBE" || character == "\xEF\xBF\xBF") {
            out += replacement;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += character;
        }
        // After an invalid byte only that byte is skipped, so a good character right behind it
        // survives: E2 82 41 gives two replacements and "A".
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
    return out;
}

} // namespace tessivane::geotag
