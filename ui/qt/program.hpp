#pragma once

#include "main_window.hpp"

#include <functional>

namespace tessivane {

// The whole program: builds the window, runs the event loop until the window is gone, and then
// ends the process at once with the loop's status. on_start, if given, sees the window before it
// is shown (a measuring tool hooks in there).
[[noreturn]] void run_program(int argc, char** argv,
                              const std::function<void(main_window&)>& on_start = {});

} // namespace tessivane
