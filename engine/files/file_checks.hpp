#pragma once

#include <string>
#include <sys/types.h>

namespace tessivane {

// Throws std::runtime_error "cannot read PATH: REASON" unless the path names a regular file that
// can be opened for reading; never blocks, not even on a FIFO. REASON is the system's own text
// (no such file, name too long, symbolic-link loop, permission denied) or says what the path
// names instead (a folder, a FIFO, a device, a socket).
void require_regular_file(const std::string& path);

// What a file of this type is, for messages, when it is not a regular file: "it is a folder",
// "it is a FIFO (named pipe), not a regular file" and so on.
std::string not_regular_reason(mode_t mode);

// "cannot read PATH: " and the system's text for the error number.
std::string cannot_read(const std::string& path, int error);

} // namespace tessivane
