// The Windows form of program_arguments.hpp: the wide command line, split as the C runtime does,
// with wildcards expanded, since cmd and PowerShell leave that to the program.
#include "program_arguments.hpp"

#include "windows_text.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string_view>

namespace tessivane {

namespace {

constexpr std::size_t none = std::wstring_view::npos;

bool same_letter(wchar_t a, wchar_t b) {
    return CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL;
}

// Whether a name matches '*' (any run of characters) and '?' (one character), in any case.
bool matches_plainly(std::wstring_view name, std::wstring_view pattern) {
    std::size_t n = 0, p = 0, star = none, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            star_n = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || same_letter(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (star != none) {
            p = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// FindFirstFileW matches the short 8.3 names too, so "*.obs" would find "a.obsx" through its
// short name "A~1.OBS"; the long name decides here. As in cmd, a pattern ending in ".*" also
// matches names without a dot ("*.*" is every file).
bool matches(std::wstring_view name, std::wstring_view pattern) {
    if (matches_plainly(name, pattern)) return true;
    return pattern.ends_with(L".*") && name.find(L'.') == none &&
           matches_plainly(name, pattern.substr(0, pattern.size() - 2));
}

// The files that an argument with '*' or '?' in its last part names, with the folder part as
// typed, in the order NTFS lists a folder (names compared in capitals) on every file system; the
// argument itself when it names none, so that the run reports it. Quotes are gone by now, so a
// quoted "*" is expanded as well. A folder part with wildcards is not expanded (FindFirstFileW
// takes them only in the last part), nor are folders listed.
std::vector<std::wstring> expanded(const std::wstring& argument) {
    const std::size_t separator = argument.find_last_of(L"\\/:");
    const std::size_t last_part = separator == none ? 0 : separator + 1;
    const std::wstring_view pattern = std::wstring_view(argument).substr(last_part);
    if (pattern.find_first_of(L"*?") == none) return {argument};

    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(argument.c_str(), &found);
    // A search that fails (no such folder, no access) leaves the argument as typed: the run
    // then fails on it and reports why.
    if (search == INVALID_HANDLE_VALUE) return {argument};
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            matches(found.cFileName, pattern))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    const bool listed_all = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    // A listing broken off part way would quietly leave files out; the argument as typed makes
    // the run fail instead.
    if (!listed_all || names.empty()) return {argument};

    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const int order = CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                               static_cast<int>(b.size()), TRUE);
        return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
    });
    for (std::wstring& name : names)
        name.insert(0, argument, 0, last_part);
    return names;
}

} // namespace

std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        for (const std::wstring& argument : expanded(wide[i]))
            arguments.push_back(utf8_from_wide(argument));
    if (wide) LocalFree(wide);
    return arguments;
}

} // namespace tessivane
