// The Windows form of atomic_file.hpp: a hidden named file beside the target, opened by its wide
// name, and MoveFileExW for the replace. Windows has no unnamed files, so every hidden file is
// registered for the console control handler.
#include "atomic_file.hpp"

#include "file_checks.hpp"
#include "native_path.hpp"
#include "unfinished_files.hpp"
#include "windows_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <windows.h>

namespace tessivane {

namespace {

// A short hidden name of fixed length beside the target, as on POSIX systems.
std::string hidden_path_beside(const std::string& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".tessivane-%016llx.part",
                  static_cast<unsigned long long>(generator()));
    return text_of(path_of(target).parent_path() / path_of(name));
}

// Replaces the target by the finished file, and removes that file if it cannot.
void move_over(const std::string& from, const std::string& to) {
    const std::wstring wide_from = wide_from_utf8(from);
    if (MoveFileExW(wide_from.c_str(), wide_from_utf8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return;
    const std::string why = windows_error_text(GetLastError());
    DeleteFileW(wide_from.c_str());
    throw std::runtime_error("cannot write " + to + ": " + why);
}

// The pump, called by CopyFileExW between its pieces; what the pump throws is kept and the copy
// cancelled, since no exception may pass through the system's frames.
struct copy_progress {
    const std::function<void()>* pump;
    std::exception_ptr thrown;
};

DWORD CALLBACK copy_step(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                         HANDLE, HANDLE, LPVOID data) {
    auto* progress = static_cast<copy_progress*>(data);
    try {
        if (*progress->pump) (*progress->pump)();
        return PROGRESS_CONTINUE;
    } catch (...) {
        progress->thrown = std::current_exception();
        return PROGRESS_CANCEL;
    }
}

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)) {
    name_ = text_of(path_of(target_).filename());
    if (name_.empty()) fail(EISDIR);
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary_ = hidden_path_beside(target_);
        slot_ = register_unfinished_file(-1, temporary_);
        fd_ =
            _wopen(wide_from_utf8(temporary_).c_str(),
                   _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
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
    if (fd_ >= 0) _close(fd_);
    if (!committed_ && !temporary_.empty()) DeleteFileW(wide_from_utf8(temporary_).c_str());
    unregister_unfinished_file(slot_);
}

void atomic_file::fail(int error) {
    throw std::runtime_error("cannot write " + target_ + ": " + std::strerror(error));
}

void atomic_file::write_out(const char* data, std::size_t size) {
    while (size > 0) {
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        const int done = _write(fd_, data, piece);
        if (done < 0) fail(errno);
        if (done == 0) fail(ENOSPC);
        data += done;
        size -= std::size_t(done);
    }
}

void atomic_file::write_from(int source_fd, std::uint64_t offset, std::uint64_t length) {
    flush_buffer();
    const auto source = reinterpret_cast<HANDLE>(_get_osfhandle(source_fd));
    if (source == INVALID_HANDLE_VALUE) fail(EBADF);
    while (length > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(length, buffer_size));
        if (!ReadFile(source, buffer(), want, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
            throw std::runtime_error("cannot read the input of " + target_ + ": " +
                                     windows_error_text(GetLastError()));
        if (got == 0)
            throw std::runtime_error("cannot read the input of " + target_ +
                                     ": it ended early; was it changed while being read?");
        write_out(buffer_.get(), got);
        offset += got;
        length -= got;
    }
}

void atomic_file::commit() {
    flush_buffer();
    const int fd = fd_;
    fd_ = -1;
    // On the disk before the name changes, so a crash leaves the old file or the whole new one.
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
        const std::string why = windows_error_text(GetLastError());
        _close(fd);
        throw std::runtime_error("cannot write " + target_ + ": " + why);
    }
    if (_close(fd) != 0) fail(errno);
    move_over(temporary_, target_);
    temporary_.clear();
    committed_ = true;
}

void copy_file_atomically(const std::string& source, const std::string& target,
                          const std::function<void()>& pump) {
    require_regular_file(source);
    std::string temporary;
    int slot = -1;
    copy_progress progress{&pump, nullptr};
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = hidden_path_beside(target);
        slot = register_unfinished_file(-1, temporary);
        const std::wstring wide_temporary = wide_from_utf8(temporary);
        if (CopyFileExW(wide_from_utf8(source).c_str(), wide_temporary.c_str(), copy_step,
                        &progress, nullptr, COPY_FILE_FAIL_IF_EXISTS))
            break;
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS) DeleteFileW(wide_temporary.c_str());
        unregister_unfinished_file(slot);
        if (progress.thrown) std::rethrow_exception(progress.thrown);
        if (code != ERROR_FILE_EXISTS || attempt == 7)
            throw std::runtime_error("cannot write " + target + ": " + windows_error_text(code));
    }
    struct forget {
        int slot;
        ~forget() { unregister_unfinished_file(slot); }
    } forget_slot{slot};
    move_over(temporary, target);
}

void remove_unfinished_files() noexcept {
    remove_registered_unfinished_files();
}

void use_named_temporaries_only(bool) {
    // Every hidden file has a name on Windows.
}

} // namespace tessivane
