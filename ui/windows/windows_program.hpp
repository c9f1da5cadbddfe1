#pragma once

#include "windows_window.hpp"

#include <functional>

namespace tessivane {

// The whole window program: builds the window, fills its fields with the files given on the
// command line (as Explorer's "Open with" does), runs the message loop until the window is gone
// and returns the loop's status. on_start, if given, sees the window before it is shown (a
// measuring tool hooks in there). A failure to start is shown in a message box.
int run_windows_program(HINSTANCE instance, int show,
                        const std::function<void(windows_window&)>& on_start = {});

} // namespace tessivane
