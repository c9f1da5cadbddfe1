// The Windows form of atomic_file.hpp: a hidden named file beside the target, opened by its wide
// name, and MoveFileExW for the replace. Windows has no unnamed files, so every hidden file is
// registered for the console control handler.
#include "atomic_file.hpp"

#include "file_checks.hpp"
#include "input_file.hpp"
#include "native_path.hpp"
#include "unfinished_files.hpp"
#include "windows_text.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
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

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)) {
    name_ = text_of(path_of(target_).filename());
    if (name_.empty()) fail(EISDIR);
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary_ = hidden_path_beside(target_);
        slot_ = register_unfinished_file(-1, temporary_);
        // Shared for deleting: the console control handler removes the file while it is open
        // (it goes when the program's handles close). The C runtime's own open does not share it.
        const HANDLE file = CreateFileW(wide_from_utf8(temporary_).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            unfinished_file_made(slot_);
            fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
            if (fd_ >= 0) return;
            CloseHandle(file);
            DeleteFileW(wide_from_utf8(temporary_).c_str());
        }
        const DWORD code = GetLastError();
        unregister_unfinished_file(slot_);
        slot_ = -1;
        temporary_.clear();
        if (code != ERROR_FILE_EXISTS)
            throw std::runtime_error("cannot write " + target_ + ": " + windows_error_text(code));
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

void atomic_file::commit(const std::function<void()>& pump) {
    flush_buffer();
    const int fd = fd_;
    fd_ = -1;
    // On the disk before the name changes, so a crash leaves the old file or the whole new one.
    // A gigabyte takes a second to flush: that happens on a thread of its own while the caller
    // pumps, so a window stays painted.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    std::atomic<bool> done{false};
    DWORD flush_error = 0;
    {
        std::jthread flusher([&] {
            if (!FlushFileBuffers(handle)) flush_error = GetLastError();
            done.store(true);
        });
        try {
            while (!done.load()) {
                if (pump) pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (...) {
            flusher.join();
            _close(fd);
            throw;
        }
    }
    if (flush_error != 0) {
        _close(fd);
        throw std::runtime_error("cannot write " + target_ + ": " +
                                 windows_error_text(flush_error));
    }
    if (_close(fd) != 0) fail(errno);
    move_over(temporary_, target_);
    temporary_.clear();
    committed_ = true;
}

void copy_file_atomically(const std::string& source, const std::string& target,
                          const std::function<void()>& pump) {
    // Copied through a hidden file of our own rather than by CopyFileExW, whose target the
    // console control handler could not remove while the copy had it open.
    require_regular_file(source);
    const input_file in(source);
    const std::uint64_t size = in.state().size;
    atomic_file out(target);
    constexpr std::uint64_t piece = std::uint64_t{64} << 20;
    for (std::uint64_t done = 0; done < size; done += piece) {
        if (done > 0 && pump) pump();
        out.write_from(in.descriptor(), done, std::min(piece, size - done));
    }
    out.commit();
}

void remove_unfinished_files() noexcept {
    remove_registered_unfinished_files();
}

void use_named_temporaries_only(bool) {
    // Every hidden file has a name on Windows.
}

} // namespace tessivane
