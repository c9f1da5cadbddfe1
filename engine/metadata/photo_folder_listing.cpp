// The POSIX form of the photo folder's listing, through std::filesystem.
#include "photo_folder_listing.hpp"

#include "native_path.hpp"

#include <stdexcept>
#include <string>
#include <system_error>

namespace tessivane::metadata {

namespace fs = std::filesystem;

std::vector<folder_file> list_folder_files(const fs::path& folder,
                                           bool (*wanted)(std::string_view name)) {
    const auto folder_error = [&](const std::string& what) {
        return std::runtime_error("photo folder '" + text_of(folder) + "' " + what);
    };
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw folder_error("cannot be checked: " + error.message());
    if (!fs::exists(status)) throw folder_error("does not exist");
    if (!fs::is_directory(status)) throw folder_error("is not a folder");

    std::vector<folder_file> files;
    fs::directory_iterator entry(folder, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        if (!wanted(text_of(entry->path().filename()))) continue;
        std::error_code type_error;
        const fs::file_status type = entry->status(type_error);
        if (type_error || type.type() == fs::file_type::not_found || fs::is_regular_file(type))
            files.push_back({entry->path()});
    }
    if (error) throw folder_error("cannot be listed: " + error.message());
    return files;
}

} // namespace tessivane::metadata
