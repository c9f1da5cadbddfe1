#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace tessivane::metadata {

// One name in a folder that may be a photo: a file, or a name that cannot be checked or leads
// nowhere (a link to a missing file), which is read and tells its own problem. Folders and
// devices are left out.
struct folder_file {
    std::filesystem::path path; // on Windows in the extended form (\\?\), for any depth
};

// The files of a folder (not its subfolders) whose names (UTF-8) are wanted, in the order the
// system lists them. Throws
// std::runtime_error "photo folder 'FOLDER' ..." when the folder does not exist, is not a folder,
// cannot be checked or cannot be listed.
std::vector<folder_file> list_folder_files(const std::filesystem::path& folder,
                                           bool (*wanted)(std::string_view name));

} // namespace tessivane::metadata
