/*
 * Installs one handler for the three ending signals; it cleans up and then ends the process
 * itself, through _exit, so no static destructors or atexit functions run inside a signal handler.
 */
#include "interrupt_cleanup.hpp"

#include "atomic_file.hpp"
#include "converter.hpp"

#include <csignal>
#include <unistd.h>

namespace tessivane {

namespace {

extern "C" void clean_up_and_end(int signal_number) {
    remove_unfinished_files();
    end_running_converters();
    ::_exit(128 + signal_number);
}

} // namespace

void install_interrupt_cleanup() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = clean_up_and_end;
        sigfillset(&action.sa_mask); // one cleanup at a time
        ::sigaction(signal_number, &action, nullptr);
    }
    // With the signal ignored, the write itself fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tessivane
