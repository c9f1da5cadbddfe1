#pragma once

// Windows only: the conversions at the boundary to the wide Windows API.

#include <string>
#include <string_view>

namespace tessivane {

// UTF-16 text of UTF-8 text; throws std::runtime_error when it is not UTF-8.
std::wstring wide_from_utf8(std::string_view utf8);

// UTF-8 text of UTF-16 text.
std::string utf8_from_wide(std::wstring_view wide);

// The system's description of a Windows error code, in UTF-8, on one line.
std::string windows_error_text(unsigned long code);

} // namespace tessivane
