#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

// One name in a folder: a file that may be a photo (or a name that cannot be checked or leads
// nowhere, such as a link to a missing file, which is read and tells its own problem), or a
// subfolder.
struct folder_file {
    std::filesystem::path path; // on Windows in the extended form (\\?\), for any depth
    std::string name;           // the name alone, UTF-8
};

// What a folder holds, in the order the system lists it.
struct folder_listing {
    std::vector<folder_file> files; // the files whose names are wanted
    // The folders in it that are no link (a symbolic link, or a junction on Windows, may lead out
    // of the tree) and not hidden (a name starting with '.', or on Windows a hidden or system
    // folder).
    std::vector<folder_file> subfolders;
};

// Lists a folder (not its subfolders' contents). Throws std::runtime_error "photo folder
// 'FOLDER' ..." when the folder does not exist, is not a folder, cannot be checked or cannot be
// listed.
folder_listing list_folder(const std::filesystem::path& folder,
                           bool (*wanted)(std::string_view name));

} // namespace tessivane::metadata
