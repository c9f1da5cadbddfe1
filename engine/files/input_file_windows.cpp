// The Windows form of input_file.hpp: the file opened by its wide name, read at offsets with
// ReadFile, identified by volume and file index.
#include "input_file.hpp"

#include "file_checks.hpp"
#include "windows_text.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <sys/stat.h>
#include <windows.h>

namespace tessivane {

namespace {

// The reason comes as text because failures here are told in three ways: errno, GetLastError and
// the type of the handle.
[[noreturn]] void fail_reading(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot read " + path + ": " + why);
}

file_state state_from(const BY_HANDLE_FILE_INFORMATION& info) {
    // Windows gives these 64-bit values as two 32-bit halves. Widening before the shift keeps the
    // high half: high 1 and low 5 give 4294967301.
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // FILETIME counts 100 ns steps.
    const std::uint64_t written =
        join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    return {info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
            join(info.nFileSizeHigh, info.nFileSizeLow), static_cast<std::int64_t>(written) * 100};
}

// Serves both the open file and a file looked up by name, so the two states are built from the
// same fields and can be compared.
file_state state_of_handle(HANDLE handle, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        fail_reading(path, windows_error_text(GetLastError()));
    return state_from(info);
}

} // namespace

input_file::input_file(std::string path) : path_(std::move(path)) {
    const std::wstring wide = wide_from_utf8(path_);
    fd_ = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) {
        // Saved at once, since the calls below may change errno. Opening a folder fails with a
        // plain "permission denied", so the attributes are asked in order to name the real reason.
        const int error = errno;
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            fail_reading(path_, not_regular_reason(_S_IFDIR));
        fail_reading(path_, std::strerror(error));
    }
    // Only a file on a disk: no pipe, no console, no device.
    const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)));
    // A constructor that throws runs no destructor, so the descriptor has to be closed here before
    // the failure is reported.
    if (type != FILE_TYPE_DISK) {
        _close(fd_);
        fd_ = -1;
        fail_reading(path_, not_regular_reason(type == FILE_TYPE_PIPE ? _S_IFIFO : _S_IFCHR));
    }
}

input_file::~input_file() {
    if (fd_ >= 0) _close(fd_);
}

std::size_t input_file::read_at(std::uint64_t offset, char* into, std::size_t size) const {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        // The offset travels with each read, in two halves: 5 GiB (5368709120) becomes OffsetHigh
        // 1 and Offset 1073741824.
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        // ReadFile takes a 32-bit count, so a larger request goes out in pieces of at most 1 GiB.
        const auto want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle, into + done, want, &got, &at)) {
            // With an explicit offset, a read that starts at or past the end fails with this code
            // instead of returning 0 bytes; it is an ordinary end, not an error.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            fail_reading(path_, windows_error_text(GetLastError()));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

file_state input_file::state() const {
    return state_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd_)), path_);
}

file_state state_of(const std::string& path) {
    // Access 0 asks for the file's attributes only, and sharing everything lets the lookup succeed
    // while others have the file open. The backup flag lets a folder be opened too, so this call
    // does not refuse one.
    const HANDLE handle = CreateFileW(wide_from_utf8(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) fail_reading(path, windows_error_text(GetLastError()));
    try {
        const file_state state = state_of_handle(handle, path);
        CloseHandle(handle);
        return state;
    } catch (...) {
        // state_of_handle throws when the query fails, and a bare HANDLE closes nothing by itself.
        CloseHandle(handle);
        throw;
    }
}

std::string changed_while_read(const std::string& path) {
    return path + " changed while it was being read";
}

} // namespace tessivane
