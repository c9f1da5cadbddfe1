#pragma once

// The --help of the programs under bench/ and tools/: with --help or -h among its arguments a
// program prints its usage and ends, writing nothing, whatever else is given.

#include <cstdio>
#include <string_view>

namespace tessivane {

// Whether any argument asks for the usage: --help or -h.
inline bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") return true;
    return false;
}

// Prints usage to standard output when the arguments ask for it; true when they did.
inline bool answered_help(int argc, char** argv, const char* usage) {
    if (!asks_for_help(argc, argv)) return false;
    std::fputs(usage, stdout);
    return true;
}

} // namespace tessivane
