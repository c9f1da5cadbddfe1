// The Windows form of atomic_file.hpp: wide names, and MoveFileExW for the replace.
#include "atomic_file.hpp"

#include "native_path.hpp"
#include "windows_text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <windows.h>

namespace tessivane {

namespace {

constexpr std::size_t buffer_size = 1 << 20;

// A fresh name beside the target, marked as a part file should it ever be left over.
std::string temporary_name_for(const std::string& target) {
    static std::mt19937_64 generator{std::random_device{}()};
    const std::filesystem::path path = path_of(target);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(generator()));
    std::string name = ".";
    name += text_of(path.filename());
    name += suffix;
    return text_of(path.parent_path() / path_of(name));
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

struct copy_progress {
    const std::function<void()>* pump;
};

DWORD CALLBACK copy_step(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                         HANDLE, HANDLE, LPVOID data) {
    const auto* progress = static_cast<const copy_progress*>(data);
    if (progress->pump && *progress->pump) (*progress->pump)();
    return PROGRESS_CONTINUE;
}

// The copy, with pump called between its pieces.
void copy_with_pump(const std::string& source, const std::string& target,
                    const std::function<void()>& pump) {
    const std::string temporary = temporary_name_for(target);
    const std::wstring wide_temporary = wide_from_utf8(temporary);
    copy_progress progress{&pump};
    if (!CopyFileExW(wide_from_utf8(source).c_str(), wide_temporary.c_str(), copy_step, &progress,
                     nullptr, COPY_FILE_FAIL_IF_EXISTS)) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS) DeleteFileW(wide_temporary.c_str());
        throw std::runtime_error("cannot copy " + source + " to " + target + ": " +
                                 windows_error_text(code));
    }
    move_over(temporary, target);
}

} // namespace

atomic_file::atomic_file(std::string target) : target_(std::move(target)), buffer_(buffer_size) {
    for (int attempt = 0; attempt < 8 && !file_; ++attempt) {
        temporary_ = temporary_name_for(target_);
        const int fd =
            _wopen(wide_from_utf8(temporary_).c_str(),
                   _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) break;
        file_ = _fdopen(fd, "wb");
        if (!file_) {
            _close(fd);
            _wremove(wide_from_utf8(temporary_).c_str());
            break;
        }
    }
    if (!file_) throw std::runtime_error("cannot write " + target_ + ": " + std::strerror(errno));
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

atomic_file::~atomic_file() {
    if (file_) std::fclose(file_);
    if (!committed_) _wremove(wide_from_utf8(temporary_).c_str());
}

void atomic_file::fail(const std::string& what) {
    throw std::runtime_error("cannot write " + target_ + ": " + what);
}

void atomic_file::flush_buffer() {
    if (used_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) fail(std::strerror(errno));
    used_ = 0;
}

void atomic_file::write(std::string_view bytes) {
    // Everything goes out in whole buffers: fewer, larger writes cost less than the copying.
    if (bytes.size() > buffer_.size() - used_) {
        flush_buffer();
        if (bytes.size() >= buffer_.size()) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
                fail(std::strerror(errno));
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void atomic_file::write_from(int source_fd, std::uint64_t offset, std::uint64_t length) {
    const auto source = reinterpret_cast<HANDLE>(_get_osfhandle(source_fd));
    if (source == INVALID_HANDLE_VALUE) fail("the input is not open");
    char piece[1 << 16];
    while (length > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(length, sizeof piece));
        if (!ReadFile(source, piece, want, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
            fail(windows_error_text(GetLastError()));
        if (got == 0) fail("the input ended early");
        write(std::string_view(piece, got));
        offset += got;
        length -= got;
    }
}

void atomic_file::restart() {
    used_ = 0;
    if (std::fflush(file_) != 0 || _chsize_s(_fileno(file_), 0) != 0 ||
        _fseeki64(file_, 0, SEEK_SET) != 0)
        fail(std::strerror(errno));
}

void atomic_file::commit() {
    flush_buffer();
    std::FILE* file = file_;
    file_ = nullptr;
    // On the disk before the name changes, so a crash leaves the old file or the whole new one.
    if (std::fflush(file) != 0 ||
        !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))))) {
        const std::string why = windows_error_text(GetLastError());
        std::fclose(file);
        fail(why);
    }
    if (std::fclose(file) != 0) fail(std::strerror(errno));
    move_over(temporary_, target_);
    committed_ = true;
}

void copy_file_atomically(const std::string& source, const std::string& target) {
    copy_with_pump(source, target, {});
}

} // namespace tessivane
