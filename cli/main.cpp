/*
 * Sets up the interrupt cleanup before any work starts, then hands run_cli the arguments, the
 * standard streams and whether stdout is a terminal, where status lines can be redrawn.
 */
#include "cli_main.hpp"
#include "interrupt_cleanup.hpp"
#include "program_arguments.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    tessivane::install_interrupt_cleanup();
#ifdef _WIN32
    // Paths are UTF-8 text; the console shows them so.
    SetConsoleOutputCP(CP_UTF8);
    const bool terminal = _isatty(_fileno(stdout)) != 0;
#else
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
#endif
    return tessivane::run_cli(tessivane::program_arguments(argc, argv), stdout, stderr, terminal);
}
