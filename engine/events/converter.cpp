/*
 * Looks up the converter program and the folder of the running program through PATH and /proc.
 * converter_beside_program asks only whether the file exists, while find_converter also needs
 * execute permission, so the first can say yes where the second moves on to PATH.
 */
#include "converter.hpp"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tessivane {

namespace fs = std::filesystem;

namespace {

bool is_executable_file(const fs::path& path) {
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool converter_beside_program(const std::string& script_path) {
    std::error_code error;
    for (const char* name : converter_names)
        if (fs::is_regular_file(fs::path(script_path) / name, error)) return true;
    return false;
}

std::optional<std::string> find_converter(const std::string& script_path) {
    for (const char* name : converter_names)
        if (fs::path candidate = fs::path(script_path) / name; is_executable_file(candidate))
            return candidate.string();
    const char* search_path = std::getenv("PATH");
    // PATH is walked in full for one name before the next, so name order outranks folder order.
    // "/a::/b" gives "/a", an empty entry that is skipped, and "/b".
    for (const char* name : converter_names) {
        std::string_view rest = search_path ? search_path : "";
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
            if (folder.empty()) continue;
            if (fs::path candidate = fs::path(folder) / name; is_executable_file(candidate))
                return candidate.string();
        }
    }
    return std::nullopt;
}

std::string program_folder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    // Without a readable link the current folder stands in.
    if (error) return fs::current_path().string();
    return fs::canonical(self, error).parent_path().string();
}

} // namespace tessivane
