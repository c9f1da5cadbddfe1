// The Windows form of file_source's calls to the system: the file opened by its extended path
// with CreateFileW and read at offsets with ReadFile.
#include "byte_source.hpp"

#include "extended_path_windows.hpp"
#include "windows_text.hpp"

#include <stdexcept>
#include <windows.h>

namespace tessivane::metadata {

namespace {

HANDLE handle_of(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

// Either a missing file or a missing folder on the way to it; both get the "cannot be read"
// wording, as ENOENT does in the POSIX form.
bool names_nothing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

file_source::file_source(const std::filesystem::path& file) {
    std::wstring path;
    try {
        path = extended_path(file);
    } catch (const std::runtime_error& e) {
        problem_ = std::string("cannot be read: ") + e.what();
        return;
    }
    // Asked before opening because CreateFileW, with these flags, refuses a folder with a mere
    // access error. When the attributes cannot be had, the open below goes ahead and supplies the
    // reason.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem_ = "cannot be read: it is a folder";
        return;
    }
    // Sharing all three kinds of access lets the open succeed while another program has the file
    // open for writing.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        problem_ = std::string(names_nothing(error) ? "cannot be read: " : "cannot be opened: ") +
                   windows_error_text(error);
        return;
    }
    // Kept before the remaining checks, so the destructor closes the handle after an early return
    // too.
    file_ = reinterpret_cast<std::intptr_t>(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        problem_ = "cannot be read: it is not a regular file";
        return;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        problem_ = "cannot be read: " + windows_error_text(GetLastError());
        return;
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

file_source::~file_source() {
    if (file_ != -1) CloseHandle(handle_of(file_));
}

bool file_source::read_from_file(std::uint64_t offset, std::span<unsigned char> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // The structure carries the position of each read, split into two 32-bit halves: 5 GiB
        // becomes Offset 0x40000000 and OffsetHigh 1.
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        // ReadFile counts in 32 bits, so a round asks for at most 1 GiB; a 3 GiB read takes at
        // least three.
        const auto want = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_of(file_), out.data() + done, want, &got, &at) || got == 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace tessivane::metadata
