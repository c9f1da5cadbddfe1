#include "derived_paths.hpp"

#include "text_util.hpp"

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
    std::string out(path.substr(0, path.size() - name.size()));
    out += replace_all(name, from, to);
    return out;
}

std::string without_line_breaks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\n' && c != '\r') out += c;
    return out;
}

} // namespace tessivane
