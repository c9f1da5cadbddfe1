#include "cli_main.hpp"
#include "interrupt_cleanup.hpp"

#include <unistd.h>

int main(int argc, char** argv) {
    tessivane::install_interrupt_cleanup();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tessivane::run_cli(args, stdout, stderr, ::isatty(STDOUT_FILENO) == 1);
}
