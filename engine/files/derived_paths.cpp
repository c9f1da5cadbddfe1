/*
 * Works on paths as plain text and never looks at the disk. The path functions first cut at the
 * last separator, so folder names are neither searched nor changed, and an edited path is the
 * folder part as given followed by the new name. Both observation-file functions rest on the same
 * test for RINEX endings. The name and ending views point into the caller's text, which has to
 * outlive them.
 */
#include "derived_paths.hpp"

#include "text_util.hpp"

#include <cctype>

namespace tessivane {

namespace {
// What ends a folder's name in a path.
#ifdef _WIN32
constexpr std::string_view separators = "/\\";
#else
constexpr std::string_view separators = "/";
#endif
} // namespace

std::string_view file_name_of(std::string_view path) {
    const auto slash = path.find_last_of(separators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string replace_in_file_name(std::string_view path, std::string_view from,
                                 std::string_view to) {
    const std::string_view name = file_name_of(path);
    // The name is the tail of path, so the difference in size is the folder part: for "obs/a.obs"
    // it is 9 - 5 = 4 characters, "obs/".
    std::string out(path.substr(0, path.size() - name.size()));
    out += replace_all(name, from, to);
    return out;
}

namespace {

// Whether text ends in ending, letters in any case.
bool ends_with_any_case(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    // Only text is lowered, so ending has to be given in lower case. The cast keeps bytes above
    // 127 from reaching tolower as negative numbers.
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i]) return false;
    return true;
}

// The ending of a long RINEX name (".rnx") or a short one (".24o"), or nothing.
std::string_view rinex_ending(std::string_view name) {
    if (name.ends_with(".rnx") && name.size() > 4) return name.substr(name.size() - 4);
    // More than four characters are required, so a bare ".24o" counts as a name without an ending.
    if (name.size() > 4 && name[name.size() - 4] == '.' &&
        std::isdigit(static_cast<unsigned char>(name[name.size() - 3])) &&
        std::isdigit(static_cast<unsigned char>(name[name.size() - 2])) &&
        (name.back() == 'o' || name.back() == 'O'))
        return name.substr(name.size() - 4);
    return {};
}

} // namespace

std::string beside_observation_file(std::string_view path, std::string_view piece) {
    const std::string_view name = file_name_of(path);
    if (name.find(".obs") != std::string_view::npos)
        return replace_in_file_name(path, ".obs", std::string(piece) + ".obs");
    std::string_view ending = rinex_ending(name);
    if (ending.empty() && name.size() > 4 && ends_with_any_case(name, ".obs"))
        ending = name.substr(name.size() - 4);
    if (ending.empty()) return std::string(path);
    // The ending is cut from the path itself and put back, so its case survives: "d/SITE.OBS" with
    // piece "_x" gives "d/SITE_x.OBS".
    std::string out(path.substr(0, path.size() - ending.size()));
    out += piece;
    out += ending;
    return out;
}

bool names_observation_file(std::string_view path) {
    const std::string_view name = file_name_of(path);
    return name.find(".obs") != std::string_view::npos || !rinex_ending(name).empty();
}

std::string without_line_breaks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

} // namespace tessivane
