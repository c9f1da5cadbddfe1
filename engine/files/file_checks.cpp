/*
 * Tests a path before its contents are wanted: stat gives the type, and an open that is closed at
 * once shows whether reading is permitted. Nothing stays open, so the answer holds only for that
 * moment.
 */
#include "file_checks.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

std::string cannot_read(const std::string& path, int error) {
    return "cannot read " + path + ": " + std::strerror(error);
}

std::string not_regular_reason(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "not a regular file";
}

void require_regular_file(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes and a link to a folder is
    // refused as a folder.
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error(cannot_read(path, errno));
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("cannot read " + path + ": " + not_regular_reason(st.st_mode));
    // Opening tells whether it can be read (the type test above keeps a FIFO from blocking).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(cannot_read(path, errno));
    ::close(fd);
}

} // namespace tessivane
