#pragma once

#include <string_view>

namespace tessivane {

// A fixed table of the hidden files being written, kept so that a signal handler can remove them
// without allocating or locking.

// Registers the file name in the folder open as folder_fd (on Windows folder_fd is unused and name
// is the whole path); returns its slot, or -1 when the table is full or the name too long (the
// file then just is not removed on a signal).
int register_unfinished_file(int folder_fd, std::string_view name) noexcept;

// Forgets a slot; -1 is ignored.
void unregister_unfinished_file(int slot) noexcept;

// Removes every registered file. Async-signal-safe.
void remove_registered_unfinished_files() noexcept;

} // namespace tessivane
