// The POSIX form of file_source's calls to the system: open, fstat and pread.
#include "byte_source.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane::metadata {

file_source::file_source(const std::filesystem::path& file) {
    // Not blocking on a FIFO that has no writer; a photo never is one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem_ = std::string(errno == ENOENT ? "cannot be read: " : "cannot be opened: ") +
                   std::strerror(errno);
        return;
    }
    // Stored before the checks below, so the destructor closes the descriptor even when one of
    // them sets a problem and returns.
    file_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        problem_ = std::string("cannot be read: ") + std::strerror(errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        problem_ = "cannot be read: it is a folder";
        return;
    }
    // A FIFO or device opens without error but has no fixed size and may not take positioned
    // reads, so it is refused here.
    if (!S_ISREG(info.st_mode)) {
        problem_ = "cannot be read: it is not a regular file";
        return;
    }
    size_ = static_cast<std::uint64_t>(info.st_size);
}

file_source::~file_source() {
    if (file_ >= 0) ::close(static_cast<int>(file_));
}

bool file_source::read_from_file(std::uint64_t offset, std::span<unsigned char> out) {
    std::size_t done = 0;
    // pread may give fewer bytes than asked: if 60 of 100 arrive, the next round asks for 40 at
    // offset + 60.
    while (done < out.size()) {
        const ssize_t got = ::pread(static_cast<int>(file_), out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file now ends before the size taken at opening; stopping here prevents an
        // endless loop.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace tessivane::metadata
