/*
 * Converts between UTF-8 and the UTF-16 of the Windows API, and turns error codes into text. Both
 * conversions call the system twice, first to measure and then to fill a string of that size.
 * Error texts pass through utf8_from_wide.
 */
#include "windows_text.hpp"

#include <stdexcept>
#include <windows.h>

namespace tessivane {

std::wstring wide_from_utf8(std::string_view utf8) {
    // The system call rejects a zero length, so empty text would otherwise be reported as not
    // UTF-8.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) throw std::runtime_error(std::string(utf8) + ": not a UTF-8 name");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string windows_error_text(unsigned long code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer; LocalFree must release it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? utf8_from_wide(std::wstring_view(text, length)) : "";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    // A code the system has no text for is reported by its number.
    return message.empty() ? "Windows error " + std::to_string(code) : message;
}

} // namespace tessivane
