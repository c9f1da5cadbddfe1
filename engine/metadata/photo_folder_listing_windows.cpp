// The Windows form of the photo folder's listing: FindFirstFileExW on the folder's extended path,
// so that a folder deeper than 260 characters lists as any other.
#include "photo_folder_listing.hpp"

#include "extended_path_windows.hpp"
#include "native_path.hpp"
#include "windows_text.hpp"

#include <stdexcept>
#include <string>
#include <windows.h>

namespace tessivane::metadata {

namespace fs = std::filesystem;

folder_listing list_folder(const fs::path& folder, bool (*wanted)(std::string_view name)) {
    const auto folder_error = [&](const std::string& what) {
        return std::runtime_error("photo folder '" + text_of(folder) + "' " + what);
    };
    std::wstring path;
    try {
        path = extended_path(folder);
    } catch (const std::runtime_error& e) {
        throw folder_error(std::string("cannot be checked: ") + e.what());
    }
    while (path.size() > 7 && path.back() == L'\\') // not the root's own "\"
        path.pop_back();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw folder_error("does not exist");
        throw folder_error("cannot be checked: " + windows_error_text(error));
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw folder_error("is not a folder");

    const std::wstring folder_part = path.back() == L'\\' ? path : path + L'\\';
    folder_listing listing;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((folder_part + L'*').c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return listing; // not even "." and ".."
        throw folder_error("cannot be listed: " + windows_error_text(error));
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string utf8 = utf8_from_wide(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction or a linked folder may lead out of the tree; a hidden or system folder
            // (a card's "System Volume Information") holds no photos of the flight.
            constexpr DWORD left_out =
                FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
            if (!(found.dwFileAttributes & left_out) && !utf8.starts_with('.'))
                listing.subfolders.push_back({fs::path(folder_part + name), std::move(utf8)});
            continue;
        }
        if (wanted(utf8)) listing.files.push_back({fs::path(folder_part + name), std::move(utf8)});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        throw folder_error("cannot be listed: " + windows_error_text(error));
    return listing;
}

} // namespace tessivane::metadata
