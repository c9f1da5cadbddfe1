// The window's modal dialogs.

#include "windows_window.hpp"

#include "windows_text.hpp"

#include <commdlg.h>

#include <vector>

namespace tessivane {

namespace {

// A dialog's filter list: "obs files\0*.obs\0all files\0*.*\0\0".
std::wstring filter_list(const std::vector<file_filter>& filters) {
    std::wstring list;
    for (const file_filter& filter : filters) {
        list += wide_from_utf8(filter.name);
        list += L'\0';
        for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
            if (i > 0) list += L';';
            list += filter.patterns[i] == "*" ? L"*.*" : wide_from_utf8(filter.patterns[i]);
        }
        list += L'\0';
    }
    return list + L'\0';
}

// A path with backslashes, as the dialogs take it; "/" is the root of the current drive.
std::wstring windows_path(const std::string& path) {
    std::wstring wide = wide_from_utf8(path);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

} // namespace

std::optional<std::string> windows_window::ask_for_file(const file_question& question) {
    std::wstring path(32768, L'\0'); // room for long paths
    const std::wstring filters = filter_list(question.filters);
    const std::wstring title = wide_from_utf8(question.title);
    const std::wstring folder = windows_path(question.start_folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = DWORD(path.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    path.resize(wcslen(path.c_str()));
    return utf8_from_wide(path);
}

} // namespace tessivane
