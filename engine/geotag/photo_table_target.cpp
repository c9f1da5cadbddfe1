/*
 * Guards the path of the photo table by throwing before a write there could replace one of the
 * run's files or hit something that is not a regular file. The table is first compared with each
 * run file that has a path, then the table's own path is looked at.
 */
#include "photo_table_target.hpp"

#include "file_checks.hpp"
#include "native_path.hpp"

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace tessivane::geotag {

namespace {

namespace fs = std::filesystem;

// Whether two paths name one file: the same file where both exist, else the same absolute path
// once links and "." and ".." are resolved.
bool names_one_file(const std::string& a, const std::string& b) {
    std::error_code error_a, error_b;
    // This gives false where a file is missing, so the resolved paths below are compared to cover
    // files that are yet to be created.
    if (fs::equivalent(path_of(a), path_of(b), error_a)) return true;
    const fs::path full_a = fs::weakly_canonical(fs::absolute(path_of(a), error_a), error_a);
    const fs::path full_b = fs::weakly_canonical(fs::absolute(path_of(b), error_b), error_b);
    return !error_a && !error_b && full_a == full_b;
}

mode_t mode_of(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return S_IFDIR;
    case fs::file_type::fifo:
        return S_IFIFO;
    case fs::file_type::character:
        return S_IFCHR;
#ifndef _WIN32
    case fs::file_type::block:
        return S_IFBLK;
    case fs::file_type::socket:
        return S_IFSOCK;
#endif
    default:
        return 0;
    }
}

} // namespace

void refuse_photo_table_over(const std::string& table, const std::vector<run_file>& files) {
    for (const run_file& file : files)
        if (!file.path.empty() && names_one_file(table, file.path))
            throw std::runtime_error("the photo table " + table + " would replace " + file.path +
                                     " (" + file.role + ")");
    std::error_code error;
    // status follows links, so a link to a folder is refused like the folder itself. A path that
    // does not exist yet passes.
    const fs::file_status status = fs::status(path_of(table), error);
    if (!error && fs::exists(status) && !fs::is_regular_file(status))
        throw std::runtime_error("cannot write the photo table " + table + ": " +
                                 not_regular_reason(mode_of(status.type())));
}

} // namespace tessivane::geotag
