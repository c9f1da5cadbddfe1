#pragma once

namespace tessivane {

// Makes SIGINT, SIGTERM and SIGHUP remove the files still being written and end a running
// converter before the program ends with status 128 + the signal (130, 143, 129). A signal that
// was ignored when the program started (as nohup and background jobs arrange) stays ignored.
// SIGXFSZ is ignored, so that a write past a file-size limit fails as a normal run failure.
// On Windows the console's Ctrl+C and Ctrl+Break (130) and its closing (129) do the same.
void install_interrupt_cleanup();

} // namespace tessivane
