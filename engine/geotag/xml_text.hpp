#pragma once

#include <string>
#include <string_view>

namespace tessivane::geotag {

// Bytes as XML 1.0 character data or an attribute value: &, <, > and " as entities, each byte
// that begins no valid UTF-8 sequence and each character XML does not allow at all (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF) as U+FFFD. Only the
// text changes; a file of that name keeps its name.
std::string xml_text(std::string_view bytes);

} // namespace tessivane::geotag
