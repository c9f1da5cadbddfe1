/*
 * Creates an empty file under a unique name and registers it for removal on a signal. The
 * descriptor from mkstemps is closed at once, as only the path is kept. The folder's descriptor
 * stays open until destruction, because the registered name is relative to it.
 */
#include "temporary_file.hpp"

#include "unfinished_files.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace tessivane {

temporary_file::temporary_file(std::string_view suffix) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    // Stops at one character, so "/" stays the root, while "/var/tmp//" becomes "/var/tmp".
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    std::string name = folder + "/tessivane-XXXXXX";
    name += suffix;
    const int fd = ::mkstemps(name.data(), int(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("cannot make a temporary file in " + folder + ": " +
                                 std::strerror(errno));
    ::close(fd);
    path_ = name;
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0) slot_ = register_unfinished_file(folder_, path_.substr(folder.size() + 1));
}

temporary_file::~temporary_file() {
    unregister_unfinished_file(slot_);
    ::unlink(path_.c_str());
    if (folder_ >= 0) ::close(folder_);
}

} // namespace tessivane
