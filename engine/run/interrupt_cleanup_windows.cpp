// The Windows form of interrupt_cleanup.hpp: a console control handler, which Windows runs on a
// thread of its own.
#include "interrupt_cleanup.hpp"

#include "atomic_file.hpp"
#include "converter.hpp"

#include <windows.h>

namespace tessivane {

namespace {

BOOL WINAPI clean_up_and_end(DWORD event) {
    remove_unfinished_files();
    end_running_converters();
    // As the POSIX form: 130 for an interrupt (Ctrl+C, Ctrl+Break), 129 for a closed console.
    ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
    return TRUE;
}

} // namespace

void install_interrupt_cleanup() {
    SetConsoleCtrlHandler(clean_up_and_end, TRUE);
}

} // namespace tessivane
