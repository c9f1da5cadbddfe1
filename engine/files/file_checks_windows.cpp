// The Windows form of file_checks.hpp: the C runtime's wide stat, and the handle's type.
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

std::string cannot_read(const std::string& path, int error) {
    return "cannot read " + path + ": " + std::strerror(error);
}

std::string not_regular_reason(mode_t mode) {
    if ((mode & _S_IFMT) == _S_IFDIR) return "it is a folder";
    if ((mode & _S_IFMT) == _S_IFIFO) return "it is a FIFO (named pipe), not a regular file";
    if ((mode & _S_IFMT) == _S_IFCHR) return "it is a device, not a regular file";
    return "not a regular file";
}

void require_regular_file(const std::string& path) {
    const std::wstring wide = wide_from_utf8(path);
    struct _stat64 st {};
    const bool stated = _wstat64(wide.c_str(), &st) == 0;
    const int stat_error = errno;
    if (stated && (st.st_mode & _S_IFMT) != _S_IFREG)
        throw std::runtime_error("cannot read " + path + ": " +
                                 not_regular_reason(mode_t(st.st_mode)));
    // Opening tells whether it can be read; the handle's type whether it is a file on a disk
    // (devices such as NUL have no status, but open).
    const int fd = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) throw std::runtime_error(cannot_read(path, stated ? errno : stat_error));
    const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    _close(fd);
    if (type != FILE_TYPE_DISK)
        throw std::runtime_error("cannot read " + path + ": " +
                                 not_regular_reason(type == FILE_TYPE_PIPE ? _S_IFIFO : _S_IFCHR));
}

} // namespace tessivane
