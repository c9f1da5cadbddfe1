// The POSIX form of the photo folder's listing, through std::filesystem.
#include "photo_folder_listing.hpp"

#include "native_path.hpp"

#include <stdexcept>
#include <system_error>

namespace tessivane::metadata {

namespace fs = std::filesystem;

folder_listing list_folder(const fs::path& folder, bool (*wanted)(std::string_view name)) {
    const auto folder_error = [&](const std::string& what) {
        return std::runtime_error("photo folder '" + text_of(folder) + "' " + what);
    };
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A missing folder may set error too; it is let through so that the next check can report it
    // as missing.
    if (error && error != std::errc::no_such_file_or_directory)
        throw folder_error("cannot be checked: " + error.message());
    if (!fs::exists(status)) throw folder_error("does not exist");
    if (!fs::is_directory(status)) throw folder_error("is not a folder");

    folder_listing listing;
    fs::directory_iterator entry(folder, error), end;
    // A failed open or increment ends the loop with error set, and the check after the loop then
    // throws instead of returning a partial listing.
    for (; !error && entry != end; entry.increment(error)) {
        std::string name = text_of(entry->path().filename());
        std::error_code type_error;
        // The entry itself, not where a link leads: a linked folder is not gone into.
        const fs::file_status own = entry->symlink_status(type_error);
        if (!type_error && fs::is_directory(own)) {
            if (!name.starts_with('.'))
                listing.subfolders.push_back({entry->path(), std::move(name)});
            continue;
        }
        if (!wanted(name)) continue;
        // Unlike the check above, this follows links: a link to a photo is kept, and so is one
        // that leads nowhere, while a link to a folder is dropped. An entry whose type cannot be
        // read stays in the list, so its trouble shows up when it is read.
        const fs::file_status type = entry->status(type_error);
        if (type_error || type.type() == fs::file_type::not_found || fs::is_regular_file(type))
            listing.files.push_back({entry->path(), std::move(name)});
    }
    if (error) throw folder_error("cannot be listed: " + error.message());
    return listing;
}

} // namespace tessivane::metadata
