/*
 * Guards the user's files by throwing before an output is written where it would do harm. The
 * checks only query the file system and change nothing. Those on inputs, folder nesting and file
 * type need just the paths, so they can run before the photos are read; the check against photos
 * needs the list of photos found. Paths are compared as files or in resolved form, since one file
 * can be spelled in several ways.
 */
#include "geotag_output.hpp"

#include "native_path.hpp"
#include "photo_folder.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tessivane::geotag {

namespace fs = std::filesystem;

namespace {

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error_a, error_b;
    // equivalent sees through links and differing spellings but needs files that exist. An output
    // is often not there yet, so the resolved paths are compared next; weakly_canonical accepts a
    // missing tail.
    if (fs::equivalent(path_of(a), path_of(b), error_a)) return true;
    const fs::path full_a = fs::weakly_canonical(fs::absolute(path_of(a), error_a), error_a);
    const fs::path full_b = fs::weakly_canonical(fs::absolute(path_of(b), error_b), error_b);
    return !error_a && !error_b && full_a == full_b;
}

// The phrase is set after "is" in the refusal message. A symbolic link can turn up here because
// the caller reads the status without following links.
std::string not_regular_text(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::symlink:
        return "a symbolic link";
    case fs::file_type::fifo:
        return "a FIFO (named pipe)";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "not a regular file";
    }
}

} // namespace

void refuse_output_over_inputs(const std::string& output,
                               const std::vector<command_input>& inputs) {
    for (const command_input& input : inputs)
        if (same_file(output, input.path))
            throw std::runtime_error("the output " + output + " would replace " + input.path +
                                     " (" + input.role + "): give another file with -o");
}

void refuse_output_over_photos(const std::string& output, const std::string& folder,
                               const std::vector<metadata::photo_time>& photos) {
    std::error_code error;
    const fs::path target = path_of(output);
    // A file that does not exist is no photo; one that does is a photo only in the folder or in
    // one of the subfolders the photos were read from.
    if (!fs::exists(target, error)) return;
    // Made absolute first, because a bare file name has an empty parent path.
    const fs::path parent = fs::absolute(target, error).parent_path();
    if (error) return;
    std::string subfolder;
    // An empty subfolder stands for the photos folder itself, whose photos have no slash in their
    // names.
    if (!fs::equivalent(parent, path_of(folder), error)) {
        const auto read_from = metadata::photo_subfolders(photos);
        const auto holding = std::find_if(read_from.begin(), read_from.end(), [&](const auto& s) {
            return fs::equivalent(parent, path_of(folder) / path_of(s), error);
        });
        if (holding == read_from.end()) return;
        // The slash keeps day1 from also matching photos under day10.
        subfolder = *holding + '/';
    }
    // The name test comes first, so the file system is asked only about photos that could share
    // the output's folder.
    for (const metadata::photo_time& photo : photos)
        if ((subfolder.empty() ? photo.file_name.find('/') == std::string::npos
                               : photo.file_name.starts_with(subfolder)) &&
            fs::equivalent(target, path_of(folder) / path_of(photo.file_name), error))
            throw std::runtime_error("the output " + output + " would replace the photo " +
                                     photo.file_name + " of " + folder +
                                     ": give another file with -o");
}

void refuse_copy_folder_inside_photos(const std::string& folder, const std::string& photos_folder) {
    std::error_code error;
    const auto full = [&](const std::string& path) {
        fs::path whole = fs::weakly_canonical(fs::absolute(path_of(path), error), error);
        // A trailing separator would leave an empty last element, which matches no folder name and
        // would hide that the copies lie inside.
        if (!whole.has_filename()) whole = whole.parent_path();
        return whole;
    };
    const fs::path copies = full(folder), photos = full(photos_folder);
    if (error || copies == photos) return;
    // Compares whole path elements, not characters: /a/photos2 is not inside /a/photos, while
    // /a/photos/out uses up all elements of the photos path and is refused.
    const auto [in_photos, in_copies] =
        std::mismatch(photos.begin(), photos.end(), copies.begin(), copies.end());
    if (in_photos != photos.end()) return;
    throw std::runtime_error("the folder for the geotagged copies, " + folder +
                             ", lies inside the photos folder " + photos_folder +
                             ": every later run on it would read each photo twice; give a "
                             "folder outside it with -o");
}

void refuse_output_that_is_not_a_regular_file(const std::string& output) {
    std::error_code error;
    // symlink_status looks at the name itself, so a link to a regular file counts as a link and is
    // refused. A missing file passes, being the normal case for a new output.
    const fs::file_status status = fs::symlink_status(path_of(output), error);
    if (error || status.type() == fs::file_type::not_found ||
        status.type() == fs::file_type::regular)
        return;
    throw std::runtime_error("the output " + output + " is " + not_regular_text(status.type()) +
                             ": -o writes a new regular file whole or not at all; give a file "
                             "name, or - for standard output");
}

} // namespace tessivane::geotag
