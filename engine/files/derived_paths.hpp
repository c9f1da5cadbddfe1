#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// The path with every occurrence of from replaced by to inside its file name; folders stay.
std::string replace_in_file_name(std::string_view path, std::string_view from, std::string_view to);

// A file beside an observation file: a name that holds ".obs" gets piece in front of every ".obs"
// in it; one that ends in ".rnx", ".YYo" (two digits, then o or O) or ".obs" in another case
// (".OBS") gets it in front of that ending; any other name comes back as it is.
std::string beside_observation_file(std::string_view path, std::string_view piece);

// Whether a file's name marks it as an observation file: ".obs" in it, or ".rnx" or ".YYo" at
// its end.
bool names_observation_file(std::string_view path);

// The file name of a path: the text after its last "/" (or backslash, on Windows).
std::string_view file_name_of(std::string_view path);

// The path text without any line break in it.
std::string without_line_breaks(std::string_view text);

} // namespace tessivane
