/*
 * Splits one CSV row into fields in a single pass and strips the ends of a text; splitting keeps
 * blanks around a field, so callers that compare names or values trim each one.
 */
#include "csv_fields.hpp"

namespace tessivane {

std::vector<std::string> split_csv_line(std::string_view line) {
    // One empty field stands ready from the start, so an empty line gives one field and a trailing
    // comma gives an empty last one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                fields.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace tessivane
