#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// The line end of the text files this platform writes; reading takes every convention.
#ifdef _WIN32
inline constexpr std::string_view native_line_end = "\r\n";
#else
inline constexpr std::string_view native_line_end = "\n";
#endif

// Whether LF text goes out as it is.
inline constexpr bool lf_is_native = native_line_end == "\n";

// Appends LF text to out with each LF written as the native line end.
void append_native_line_ends(std::string& out, std::string_view lf_text);

// LF text with each LF as the native line end.
std::string native_line_ends(std::string_view lf_text);

} // namespace tessivane
