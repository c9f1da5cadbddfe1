#include "photo_folder.hpp"

#include "native_path.hpp"
#include "photo_folder_listing.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>

namespace tessivane::metadata {

namespace {

namespace fs = std::filesystem;

// JPEG, then TIFF and the raw formats that are TIFF inside: Adobe, Nikon, Canon (before CR3),
// Sony, Olympus, Pentax, Panasonic, Samsung, Hasselblad, Epson.
constexpr std::array<std::string_view, 19> photo_endings{
    ".jpg", ".jpeg", ".tif", ".tiff", ".dng", ".nef", ".nrw", ".cr2", ".arw", ".srf",
    ".sr2", ".orf",  ".pef", ".rw2",  ".rwl", ".srw", ".3fr", ".erf", ".iiq"};

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Time order, names breaking ties; photos without a time last, in name order.
bool comes_before(const photo_time& a, const photo_time& b) {
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    if (a.time && *a.time != *b.time) return *a.time < *b.time;
    return a.file_name < b.file_name;
}

} // namespace

bool is_jpeg_file_name(std::string_view name) {
    const std::string lower = lower_ascii(name);
    return lower.ends_with(".jpg") || lower.ends_with(".jpeg");
}

bool is_photo_file_name(std::string_view name) {
    // "._NAME.JPG": where macOS copies a file to a disk of another file system, it keeps the
    // file's attributes in such a companion, which is no photo.
    if (name.starts_with("._")) return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string ending = lower_ascii(name.substr(dot));
    return std::find(photo_endings.begin(), photo_endings.end(), ending) != photo_endings.end();
}

std::vector<photo_time> read_photo_folder(const fs::path& folder) {
    folder_listing top = list_folder(folder, is_photo_file_name);
    std::vector<folder_file> photos = std::move(top.files);
    // A camera splits a long flight into numbered folders (DCIM/100MEDIA, 101MEDIA, ...).
    for (const folder_file& subfolder : top.subfolders)
        for (folder_file& file : list_folder(subfolder.path, is_photo_file_name).files)
            photos.push_back({std::move(file.path), subfolder.name + '/' + file.name});
    if (photos.empty())
        throw std::runtime_error("photo folder '" + text_of(folder) +
                                 "' holds no JPEG, TIFF or raw photo");

    std::vector<photo_time> times;
    times.reserve(photos.size());
    for (folder_file& file : photos) {
        times.push_back(read_photo_time(file.path));
        times.back().file_name = std::move(file.name);
    }
    std::sort(times.begin(), times.end(), comes_before);
    return times;
}

std::vector<std::string> photo_subfolders(const std::vector<photo_time>& photos) {
    std::vector<std::string> subfolders;
    for (const photo_time& photo : photos)
        if (const std::size_t slash = photo.file_name.find('/'); slash != std::string::npos)
            subfolders.push_back(photo.file_name.substr(0, slash));
    std::sort(subfolders.begin(), subfolders.end());
    subfolders.erase(std::unique(subfolders.begin(), subfolders.end()), subfolders.end());
    return subfolders;
}

std::vector<copies_folder> folders_of_copies(const std::vector<photo_time>& photos) {
    // The photos by their own name and time; of each group the shallowest is the photo.
    std::map<std::pair<std::string, date_time>, std::vector<std::string>> by_name_and_time;
    for (const photo_time& photo : photos) {
        if (!photo.time) continue;
        const std::size_t slash = photo.file_name.rfind('/');
        const std::string own =
            slash == std::string::npos ? photo.file_name : photo.file_name.substr(slash + 1);
        by_name_and_time[{own, *photo.time}].push_back(photo.file_name);
    }
    std::map<std::string, std::size_t> copies;
    for (auto& [key, names] : by_name_and_time) {
        if (names.size() < 2) continue;
        const auto depth = [](const std::string& name) {
            return std::count(name.begin(), name.end(), '/');
        };
        std::stable_sort(
            names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return depth(a) < depth(b); });
        for (std::size_t i = 1; i < names.size(); ++i)
            if (const std::size_t slash = names[i].find('/'); slash != std::string::npos)
                ++copies[names[i].substr(0, slash)];
    }
    std::vector<copies_folder> folders;
    for (const auto& [subfolder, count] : copies)
        folders.push_back({subfolder, count});
    return folders;
}

} // namespace tessivane::metadata
