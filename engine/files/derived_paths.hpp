#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// The path with every occurrence of from replaced by to inside its file name; folders stay.
std::string replace_in_file_name(std::string_view path, std::string_view from, std::string_view to);

// The file name of a path: the text after its last "/" (or backslash, on Windows).
std::string_view file_name_of(std::string_view path);

// The path text without any line break in it.
std::string without_line_breaks(std::string_view text);

} // namespace tessivane
