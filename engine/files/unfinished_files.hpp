#pragma once

#include <string_view>

namespace tessivane {

// A fixed table of the hidden files being written, kept so that a signal handler can remove them
// without allocating or locking.

// Registers the file name in the folder open as folder_fd (on Windows folder_fd is unused and name
// is the whole path); returns its slot, or -1 when the table is full or the name too long (the
// file then just is not removed on a signal).
int register_unfinished_file(int folder_fd, std::string_view name) noexcept;

// Says that the registered file now exists. On Windows the interrupt handler runs beside the
// program, so it waits for a file registered but not yet made rather than miss it; on POSIX
// systems the handler interrupts the program itself, so nothing is made after it (no-op).
void unfinished_file_made(int slot) noexcept;

// Forgets a slot; -1 is ignored.
void unregister_unfinished_file(int slot) noexcept;

// Removes every registered file. Async-signal-safe.
void remove_registered_unfinished_files() noexcept;

} // namespace tessivane
