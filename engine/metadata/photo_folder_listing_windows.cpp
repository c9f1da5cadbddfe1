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

std::vector<folder_file> list_folder_files(const fs::path& folder,
                                           bool (*wanted)(std::string_view name)) {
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
    std::vector<folder_file> files;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((folder_part + L'*').c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return files; // not even "." and ".."
        throw folder_error("cannot be listed: " + windows_error_text(error));
    }
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !wanted(utf8_from_wide(name)))
            continue;
        files.push_back({fs::path(folder_part + name)});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        throw folder_error("cannot be listed: " + windows_error_text(error));
    return files;
}

} // namespace tessivane::metadata
