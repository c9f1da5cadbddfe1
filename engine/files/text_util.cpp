/*
 * Small string helpers that return a slice of the input or a newly built string.
 */
#include "text_util.hpp"

namespace tessivane {

std::string_view substr(std::string_view text, std::size_t pos, std::size_t count) {
    // string_view::substr throws when pos is beyond the size; this test gives an empty view
    // instead.
    if (pos >= text.size()) return {};
    return text.substr(pos, count);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // The search goes on behind the match in text, so inserted text is not searched: "aaa" with
    // "aa" to "b" gives "ba".
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
         pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    out.append(text, pos);
    return out;
}

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace tessivane
