#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessivane {

// One argument quoted so that CommandLineToArgvW (and the C runtime's start-up code) reads it
// back as exactly that one argument: blanks, quotes and backslashes included.
std::string quote_windows_argument(std::string_view argument);

// A Windows command line of the program and its arguments, each quoted as above.
std::string windows_command_line(const std::vector<std::string>& program_and_arguments);

} // namespace tessivane
