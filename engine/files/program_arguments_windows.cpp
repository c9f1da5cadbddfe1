// The Windows form of program_arguments.hpp: the wide command line, split as the C runtime does.
#include "program_arguments.hpp"

#include "windows_text.hpp"

#include <windows.h>

#include <shellapi.h>

namespace tessivane {

std::vector<std::string> program_arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(utf8_from_wide(wide[i]));
    if (wide) LocalFree(wide);
    return arguments;
}

} // namespace tessivane
