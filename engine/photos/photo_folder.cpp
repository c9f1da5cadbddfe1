#include "photo_folder.hpp"

#include "native_path.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tessivane {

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

std::runtime_error folder_error(const fs::path& folder, const std::string& what) {
    return std::runtime_error("photo folder '" + text_of(folder) + "' " + what);
}

// Time order, names breaking ties; photos without a time last, in name order.
bool comes_before(const photo_time& a, const photo_time& b) {
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    if (a.time && *a.time != *b.time) return *a.time < *b.time;
    return a.file_name < b.file_name;
}

} // namespace

bool is_photo_file_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string ending = lower_ascii(name.substr(dot));
    return std::find(photo_endings.begin(), photo_endings.end(), ending) != photo_endings.end();
}

std::vector<photo_time> read_photo_folder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw folder_error(folder, "cannot be checked: " + error.message());
    if (!fs::exists(status)) throw folder_error(folder, "does not exist");
    if (!fs::is_directory(status)) throw folder_error(folder, "is not a folder");

    std::vector<fs::path> photos;
    fs::directory_iterator entry(folder, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const fs::path& path = entry->path();
        if (!is_photo_file_name(text_of(path.filename()))) continue;
        // Files, and names that cannot be checked or lead nowhere (a link to a missing file):
        // those are read and tell their own problem. Folders and devices are no photos.
        std::error_code type_error;
        const fs::file_status type = entry->status(type_error);
        if (type_error || type.type() == fs::file_type::not_found || fs::is_regular_file(type))
            photos.push_back(path);
    }
    if (error) throw folder_error(folder, "cannot be listed: " + error.message());
    if (photos.empty()) throw folder_error(folder, "holds no JPEG, TIFF or raw photo");

    std::vector<photo_time> times;
    times.reserve(photos.size());
    for (const fs::path& path : photos)
        times.push_back(read_photo_time(path));
    std::sort(times.begin(), times.end(), comes_before);
    return times;
}

} // namespace tessivane
