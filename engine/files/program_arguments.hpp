#pragma once

#include <string>
#include <vector>

namespace tessivane {

// The program's arguments without its name, in UTF-8: on Windows read from the wide command
// line, so that any file name arrives whole whatever the code page, and with '*' and '?' in an
// argument's last part expanded into the matching files, as a POSIX shell would have done.
std::vector<std::string> program_arguments(int argc, char** argv);

} // namespace tessivane
