#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// A clamped slice: the characters of text from pos on, at most count of them, empty past the
// end.
std::string_view substr(std::string_view text, std::size_t pos,
                        std::size_t count = std::string_view::npos);

// Every occurrence of from replaced by to, scanning left to right without overlap.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// A field as CSV writes it: quoted, with quotes doubled, when it holds a comma, a quote or a
// line break.
std::string csv_field(std::string_view text);

} // namespace tessivane
