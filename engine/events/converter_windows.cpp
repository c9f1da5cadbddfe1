// The Windows form of converter.hpp: CreateProcessW with a quoted command line and no shell,
// and the program's folder from GetModuleFileNameW.
#include "converter.hpp"

#include "native_path.hpp"
#include "windows_command_line.hpp"
#include "windows_text.hpp"

#include <cstdlib>
#include <filesystem>
#include <windows.h>

namespace tessivane {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// An inheritable copy of one of our standard handles, or null when there is none.
HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle && handle != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    return copy;
}

void close_if_open(HANDLE handle) {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

} // namespace

bool converter_beside_program(const std::string& script_path) {
    for (const char* name : converter_names)
        if (is_file(path_of(script_path) / name)) return true;
    return false;
}

std::optional<std::string> find_converter(const std::string& script_path) {
    for (const char* name : converter_names)
        if (fs::path candidate = path_of(script_path) / name; is_file(candidate))
            return text_of(candidate);
    const wchar_t* search_path = _wgetenv(L"PATH");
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

void run_converter(const std::string& script_path, const std::string& txt_path,
                   const std::string& csv_path) {
    const std::optional<std::string> program = find_converter(script_path);
    if (!program) return; // the missing CSV file then tells
    const std::wstring application = wide_from_utf8(*program);
    std::wstring command_line =
        wide_from_utf8(windows_command_line({*program, txt_path, csv_path}));
    const std::wstring folder = wide_from_utf8(script_path);

    // Its output must not mix into ours: standard output goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(GetStdHandle(STD_INPUT_HANDLE));
    startup.hStdOutput = null;
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_NO_WINDOW, nullptr, folder.c_str(), &startup, &child);
    close_if_open(null);
    close_if_open(startup.hStdInput);
    close_if_open(startup.hStdError);
    if (!started) return;
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

std::string program_folder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0) return text_of(fs::current_path());
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return text_of(fs::path(name).parent_path());
}

} // namespace tessivane
