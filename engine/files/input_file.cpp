/*
 * Keeps one descriptor open for the life of the object and reads from it at explicit offsets, so
 * no file position has to be kept between calls. The state functions reduce a stat result to a few
 * numbers that can be compared before and after a pass over the file.
 */
#include "input_file.hpp"

#include "file_checks.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane {

namespace {

// Takes its reason from errno, so it has to be called straight after the call that failed.
[[noreturn]] void fail_reading(const std::string& path) {
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
}

file_state state_from(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

input_file::input_file(std::string path) : path_(std::move(path)) {
    // Opening never waits, not even for a FIFO that took the file's place after it was checked.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) fail_reading(path_);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail_reading(path_);
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw std::runtime_error("cannot read " + path_ + ": " + not_regular_reason(st.st_mode));
    }
}

input_file::~input_file() {
    if (fd_ >= 0) ::close(fd_);
}

// Short reads are continued and interrupted ones repeated, so a result below size means the end of
// the file; line_at relies on that to stop.
std::size_t input_file::read_at(std::uint64_t offset, char* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail_reading(path_);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

file_state input_file::state() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail_reading(path_);
    return state_from(st);
}

// Follows the name, whereas input_file::state follows the open descriptor: after a file is
// replaced under its name, the two differ.
file_state state_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) fail_reading(path);
    return state_from(st);
}

std::string changed_while_read(const std::string& path) {
    return path + " changed while it was being read";
}

} // namespace tessivane
