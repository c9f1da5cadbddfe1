// A stand-in converter for tests: writes each argument it got, in UTF-8 and followed by LF, to
// "arguments.txt" in its working folder.
#include "program_arguments.hpp"

#include <cstdio>

int main(int argc, char** argv) {
    std::FILE* out = std::fopen("arguments.txt", "wb");
    if (!out) return 1;
    for (const std::string& argument : tessivane::program_arguments(argc, argv)) {
        std::fwrite(argument.data(), 1, argument.size(), out);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
