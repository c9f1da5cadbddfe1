#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessivane {

// Paths are UTF-8 text inside the engine. These convert at std::filesystem's boundary, where on
// Windows a plain char string would be read in the narrow code page, not as UTF-8.

// The path that UTF-8 text names.
inline std::filesystem::path path_of(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

// A path's text in UTF-8.
inline std::string text_of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

} // namespace tessivane
