#include "test_support.hpp"

#include "converter.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tessivane::testing {

namespace fs = std::filesystem;

void recording_view::replace_last_status_line(std::string_view text) {
    const auto last_break = pane.rfind('\n');
    pane.erase(last_break == std::string::npos ? 0 : last_break);
    pane += '\n';
    pane += text;
    progress.emplace_back(text);
}

std::vector<std::string> recording_view::pane_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(pane);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

temp_folder::temp_folder() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("tessivane-test-" + std::to_string(random()));
    fs::create_directories(path_);
}

temp_folder::~temp_folder() {
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("test cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("test cannot write " + path);
}

bool exists(const std::string& path) {
    return fs::exists(path);
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

run_context test_context() {
    return {program_folder(), [] { return std::string(fixed_time); }};
}

fs::path real_data_folder() {
    const fs::path folder = fs::path(TESSIVANE_SOURCE_DIR) / ".." / "shared" / "realdata";
    return fs::is_directory(folder) ? fs::canonical(folder) : fs::path();
}

} // namespace tessivane::testing
