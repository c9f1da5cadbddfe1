#include "extended_path_windows.hpp"

#include "windows_text.hpp"

#include <stdexcept>
#include <windows.h>

namespace tessivane::metadata {

std::wstring extended_path(const std::filesystem::path& path) {
    const std::wstring given = path.wstring();
    if (given.starts_with(L"\\\\?\\")) return given;
    // GetFullPathNameW also turns "/" into "\", which the extended form needs.
    std::wstring full(std::max<DWORD>(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), 1),
                      L'\0');
    const DWORD length =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        throw std::runtime_error("cannot make " + utf8_from_wide(given) +
                                 " absolute: " + windows_error_text(GetLastError()));
    full.resize(length);
    if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace tessivane::metadata
