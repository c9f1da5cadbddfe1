#pragma once

#include <string>
#include <vector>

namespace tessivane::testing {

// What the command line printed and returned.
struct cli_result {
    int status;
    std::string out, err;
};

// Runs the command line in this process on its arguments (without the program name).
cli_result run_cli_with(const std::vector<std::string>& args);

// The command-line program built beside the tests.
std::string cli_program();

} // namespace tessivane::testing
