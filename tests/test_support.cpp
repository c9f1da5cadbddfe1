/*
 * Lets tests run the converter without a window and look at all it leaves behind. A test can write
 * its input into a temp_folder, hand a recording_view and test_context() to run_failure, then
 * check the view's pane and the files in the folder. String paths pass through path_of and text_of
 * wherever the file system is used. Files are read and written as raw bytes, so line ends can be
 * compared exactly.
 */
#include "test_support.hpp"

#include "converter.hpp"
#include "line_ends.hpp"
#include "native_path.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tessivane::testing {

namespace fs = std::filesystem;

// The cut takes the last break along with the text after it, so a break is put back first: "a\nb"
// becomes "a\ntext", and so does "a\n", whose last line is empty.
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

// Owner rights are added back first, in case a test took them off the folder. The error_code
// overloads keep the destructor from throwing.
temp_folder::~temp_folder() {
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

std::string temp_folder::operator/(const std::string& name) const {
    return text_of(path_ / path_of(name));
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path_of(path), std::ios::binary);
    if (!in) throw std::runtime_error("test cannot read " + path);
    std::ostringstream bytes;
    // For an empty file this sets only the fail state of bytes, which is not checked, so the
    // result is "".
    bytes << in.rdbuf();
    return bytes.str();
}

void write_bytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path_of(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("test cannot write " + path);
}

bool exists(const std::string& path) {
    return fs::exists(path_of(path));
}

std::vector<std::string> lf_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            // CR LF is one break and so is a lone CR: "a\r\nb\rc" gives "a\n", "b\n" and "c".
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(line + "\n");
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::pair<int, std::string> run_command(const std::string& command) {
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("test cannot run " + command);
    std::string out;
    // c is an int because EOF lies outside the byte values; in a char, byte 0xFF could pass for
    // it.
    for (int c; (c = std::fgetc(pipe)) != EOF;)
        out += char(c);
    const int status = ::pclose(pipe);
    return {status, out};
}

std::string native_text(std::string_view lf_text) {
    return native_line_ends(lf_text);
}

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(text_of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

run_context test_context() {
    return {program_folder(), [] { return std::string(fixed_time); }};
}

// Only a std::runtime_error counts as a failed run; another exception goes on to the test.
std::string run_failure(run_view& view, const run_context& context) {
    try {
        process(view, context);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

fs::path real_data_folder() {
    const fs::path folder = fs::path(TESSIVANE_SOURCE_DIR) / ".." / "shared" / "realdata";
    // canonical throws for a path that does not exist, so the folder is looked for first.
    return fs::is_directory(folder) ? fs::canonical(folder) : fs::path();
}

} // namespace tessivane::testing
