#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// What a line of an observation file is, tested on its text without the line break.
enum class line_class { invalid_mark, invalid_mark_comment, valid_mark, kept };

// Classifies one line: invalid time mark, its comment line, valid time mark, or anything else.
line_class classify_line(std::string_view text);

// The text of the comment line that receivers write after an invalid time mark.
inline constexpr std::string_view invalid_mark_comment =
    " Time mark is not valid                                     COMMENT             ";

// Where the next exact invalid-mark comment line starts in a block without CR, at or after pos,
// or npos.
std::size_t find_invalid_mark_comment(std::string_view block, std::size_t pos);

} // namespace tessivane
