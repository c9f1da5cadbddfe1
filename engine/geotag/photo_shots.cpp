/*
 * Turns photo records into the shots the matching takes. photo_shots_of walks the photos once and,
 * for each one with a time, derives a number, a camera name and a shot key from the file name and
 * the camera's make, model and serial number. The helpers work on the text of a name alone and
 * never open a file.
 */
#include "photo_shots.hpp"

namespace tessivane::geotag {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The name without its subfolder and its suffix.
std::string_view stem_of(std::string_view name) {
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Without a dot rfind gives npos, and substr then takes the whole name.
    return name.substr(0, name.rfind('.'));
}

} // namespace

std::optional<long long> photo_number_of(std::string_view name) {
    const std::string_view stem = stem_of(name);
    std::size_t start = stem.size();
    // Digits are taken from the end, 15 at most, so the value stays below 10^15 and cannot
    // overflow; a longer run gives the number in its last 15 digits.
    while (start > 0 && is_digit(stem[start - 1]) && stem.size() - start < 15)
        --start;
    if (start == stem.size()) return std::nullopt;
    long long value = 0;
    for (char c : stem.substr(start))
        value = value * 10 + (c - '0');
    return value;
}

std::string name_prefix_of(std::string_view name) {
    // What comes before the name's last number: "DJI_0002 - Copy" is a DJI_ photo still, and a
    // name without a number names no camera.
    std::string_view stem = stem_of(name);
    std::size_t end = stem.size();
    while (end > 0 && !is_digit(stem[end - 1]))
        --end;
    if (end == 0) return {};
    while (end > 0 && is_digit(stem[end - 1]))
        --end;
    return std::string(stem.substr(0, end));
}

std::string camera_of(const metadata::photo_time& photo) {
    // Canon writes "Canon" and "Canon EOS R5": the make once is enough.
    const bool model_names_make =
        !photo.camera_make.empty() &&
        lower_ascii(photo.camera_model).starts_with(lower_ascii(photo.camera_make));
    std::string camera = model_names_make ? std::string() : photo.camera_make;
    // The name prefix stands in only where there is no serial number. Empty parts are skipped, so
    // no stray blank gets into the name by which cameras are told apart.
    for (const std::string& part :
         {photo.camera_model, photo.camera_serial.empty() ? name_prefix_of(photo.file_name)
                                                          : "serial " + photo.camera_serial})
        if (!part.empty()) camera += (camera.empty() ? "" : " ") + part;
    return camera;
}

std::string shot_of(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A dot before the last slash belongs to a folder: "100.a/img" has no suffix and stays whole.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        name = name.substr(0, dot);
    return lower_ascii(name);
}

std::vector<matching::photo_shot> photo_shots_of(const std::vector<metadata::photo_time>& photos,
                                                 std::vector<std::size_t>& readable) {
    std::vector<matching::photo_shot> shots;
    readable.clear();
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const metadata::photo_time& photo = photos[i];
        if (!photo.time) continue;
        // Both lists grow together, so shots[k] comes from photos[readable[k]].
        readable.push_back(i);
        shots.push_back({*photo.time, photo.has_subseconds, photo_number_of(photo.file_name),
                         camera_of(photo), shot_of(photo.file_name)});
    }
    return shots;
}

} // namespace tessivane::geotag
