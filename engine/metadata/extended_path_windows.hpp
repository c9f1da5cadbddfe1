#pragma once

// Windows only: paths in the extended form that the wide calls take past 260 characters.

#include <filesystem>
#include <string>

namespace tessivane::metadata {

// The path made absolute in its extended form: \\?\C:\... or \\?\UNC\server\share\...; a path
// already in that form stays as it is. Throws std::runtime_error when it cannot be made absolute.
std::wstring extended_path(const std::filesystem::path& path);

} // namespace tessivane::metadata
