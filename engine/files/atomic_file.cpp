#include "atomic_file.hpp"

#include "file_checks.hpp"
#include "unfinished_files.hpp"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace tessivane {

namespace {

std::atomic<bool> named_only{false};

// A short hidden name of fixed length, whatever the target's name: it always fits where the
// target fits, and says what it is should it ever be left over.
std::string hidden_name() {
    static std::mt19937_64 generator{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".tessivane-%016llx.part",
                  static_cast<unsigned long long>(generator()));
    return name;
}

// The path an open file was opened under, for messages about a descriptor.
std::string name_of_descriptor(int fd) {
    char link[32], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path);
    if (size <= 0) return "file descriptor " + std::to_string(fd);
    return std::string(path, std::size_t(size));
}

// Gives the unnamed file open as fd a name; returns 0 or the error number.
int link_unnamed(int fd, int folder, const std::string& name) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, link, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return errno;
    // Without /proc: the direct way, which needs more privileges.
    return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

int write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += done;
        size -= std::size_t(done);
    }
    return 0;
}

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)) {
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target_.substr(0, slash);
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name_.empty()) fail(EISDIR);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) fail(errno);
    // A name that cannot be made must fail now, not after the whole file has been written.
    if (struct statfs fs{};
        ::fstatfs(folder_, &fs) == 0 && name_.size() > std::size_t(fs.f_namelen))
        fail(ENAMETOOLONG);

    if (!named_only) {
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            fail(errno);
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary_ = hidden_name();
        slot_ = register_unfinished_file(folder_, temporary_);
        fd_ = ::openat(folder_, temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        const int error = errno;
        unregister_unfinished_file(slot_);
        slot_ = -1;
        temporary_.clear();
        if (error != EEXIST) fail(error);
    }
    fail(EEXIST);
}

atomic_file::~atomic_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    unregister_unfinished_file(slot_);
    if (folder_ >= 0) ::close(folder_);
}

void atomic_file::fail(int error) {
    throw std::runtime_error("cannot write " + target_ + ": " + std::strerror(error));
}

void atomic_file::write_out(const char* data, std::size_t size) {
    if (const int error = write_all(fd_, data, size)) fail(error);
}

bool atomic_file::copy_in_kernel(int source_fd, std::uint64_t& offset, std::uint64_t& length) {
    while (length > 0) {
        off64_t from = off64_t(offset);
        const ssize_t done =
            ::copy_file_range(source_fd, &from, fd_, nullptr, std::size_t(length), 0);
        if (done < 0 && errno == EINTR) continue;
        // Any error, or an early end, is left to the plain copy, which tells which file it
        // concerns.
        if (done <= 0) return false;
        offset += std::uint64_t(done);
        length -= std::uint64_t(done);
    }
    return true;
}

void atomic_file::write_from(int source_fd, std::uint64_t offset, std::uint64_t length) {
    flush_buffer();
    if (copy_in_kernel(source_fd, offset, length)) return;
    while (length > 0) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(length, buffer_size));
        const ssize_t got = ::pread(source_fd, buffer(), want, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error(cannot_read(name_of_descriptor(source_fd), errno));
        if (got == 0)
            throw std::runtime_error("cannot read " + name_of_descriptor(source_fd) +
                                     ": it ended early; was it changed while being read?");
        write_out(buffer_.get(), std::size_t(got));
        offset += std::uint64_t(got);
        length -= std::uint64_t(got);
    }
}

bool atomic_file::clone_from(int source_fd) {
    return used_ == 0 && ::ioctl(fd_, FICLONE, source_fd) == 0;
}

void atomic_file::link_in_place() {
    // The target's own name first: where no file has it yet, that is the whole step.
    int error = link_unnamed(fd_, folder_, name_);
    if (error == 0 || error != EEXIST) {
        if (error) fail(error);
        return;
    }
    // An older target stays until the new file replaces it in one rename.
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary_ = hidden_name();
        slot_ = register_unfinished_file(folder_, temporary_);
        error = link_unnamed(fd_, folder_, temporary_);
        if (error == 0) return;
        unregister_unfinished_file(slot_);
        slot_ = -1;
        temporary_.clear();
        if (error != EEXIST) fail(error);
    }
    fail(EEXIST);
}

void atomic_file::commit(const std::function<void()>&) {
    flush_buffer();
    const bool unnamed = temporary_.empty();
    if (unnamed) link_in_place();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (!temporary_.empty() && ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        fail(errno);
    temporary_.clear();
    committed_ = true;
}

void copy_file_atomically(const std::string& source, const std::string& target,
                          const std::function<void()>& pump) {
    constexpr std::uint64_t piece = std::uint64_t{64} << 20;
    // Not blocking, so that a FIFO named as the source cannot hang the open.
    const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) throw std::runtime_error(cannot_read(source, errno));
    struct closer {
        int fd;
        ~closer() { ::close(fd); }
    } close_in{in};
    struct stat st {};
    if (::fstat(in, &st) != 0) throw std::runtime_error(cannot_read(source, errno));
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("cannot read " + source + ": " + not_regular_reason(st.st_mode));

    atomic_file out(target);
    if (!out.clone_from(in)) {
        std::uint64_t offset = 0, left = std::uint64_t(st.st_size);
        while (left > 0) {
            const std::uint64_t size = std::min(left, piece);
            out.write_from(in, offset, size);
            offset += size;
            left -= size;
            if (left > 0) pump();
        }
    }
    out.commit();
}

void remove_unfinished_files() noexcept {
    remove_registered_unfinished_files();
}

void use_named_temporaries_only(bool only) {
    named_only = only;
}

} // namespace tessivane
