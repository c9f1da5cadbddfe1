// The Windows form of converter.hpp's look-ups: the converter beside the program or along PATH,
// and the program's folder from GetModuleFileNameW.
#include "converter.hpp"

#include "native_path.hpp"
#include "windows_text.hpp"

#include <cstdlib>
#include <filesystem>
#include <windows.h>

namespace tessivane {

namespace fs = std::filesystem;

namespace {

// A regular file is enough here, with no test for execute permission. A path that cannot be
// examined counts as no file.
bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

bool converter_beside_program(const std::string& script_path) {
    for (const char* name : converter_names)
        if (is_file(path_of(script_path) / name)) return true;
    return false;
}

// The program's folder is tried with each name before PATH is read at all. Along PATH the first
// name is looked for in every folder before the second gets its turn.
std::optional<std::string> find_converter(const std::string& script_path) {
    for (const char* name : converter_names)
        if (fs::path candidate = path_of(script_path) / name; is_file(candidate))
            return text_of(candidate);
    const wchar_t* search_path = _wgetenv(L"PATH");
    // This string must outlive the loops, since rest and folder are only views into it.
    const std::string folders = search_path ? utf8_from_wide(search_path) : "";
    for (const char* name : converter_names) {
        std::string_view rest = folders;
        while (!rest.empty()) {
            const auto semicolon = rest.find(';');
            const std::string_view folder = rest.substr(0, semicolon);
            rest = semicolon == std::string_view::npos ? "" : rest.substr(semicolon + 1);
            if (folder.empty()) continue;
            if (fs::path candidate = path_of(folder) / name; is_file(candidate))
                return text_of(candidate);
        }
    }
    return std::nullopt;
}

std::string program_folder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut off and the buffer size returned, so only a smaller
        // length means a whole path. One of 300 characters fails with 260 and fits after doubling
        // to 520.
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        // Zero means the call failed, and the current folder stands in.
        if (length == 0) return text_of(fs::current_path());
        if (length < name.size()) {
            // Cuts off the unused null characters, which would otherwise become part of the path.
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return text_of(fs::path(name).parent_path());
}

} // namespace tessivane
