#pragma once

#include "process.hpp"
#include "run_view.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessivane::testing {

// A run view that keeps the status pane as a window would and records everything else.
class recording_view : public run_view {
  public:
    std::string observation = "please select RINEX file";
    std::string flight_record = "please select DJI flight record file";
    bool flight_mode = false;
    std::string offset = "0";
    std::string record_time; // empty: what the record says

    std::string pane;
    std::vector<std::string> warnings;
    std::vector<std::string> progress; // every text the last line was replaced with
    int pumps = 0;
    std::function<void()> on_pump;

    void clear_status() override { pane.clear(); }
    void append_status(std::string_view text) override { pane += text; }
    void replace_last_status_line(std::string_view text) override;
    void show_status_end() override {}
    void pump_events() override {
        ++pumps;
        if (on_pump) on_pump();
    }
    void show_warning(std::string_view message) override { warnings.emplace_back(message); }
    std::string observation_path() override { return observation; }
    std::string flight_record_path() override { return flight_record; }
    bool flight_record_mode() override { return flight_mode; }
    std::string offset_text() override { return offset; }
    std::string record_time_text() override { return record_time; }

    // The pane's lines, without line breaks.
    std::vector<std::string> pane_lines() const;
};

// A fresh empty folder, removed with everything in it when the test ends.
class temp_folder {
  public:
    temp_folder();
    ~temp_folder();
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::string& path);
// The lines of a file's bytes, each ending in LF whatever its line end was; the last one keeps
// no break if it had none.
std::vector<std::string> lf_lines(const std::string& bytes);
// Runs a shell command; returns its exit status and what it printed on stdout and stderr.
std::pair<int, std::string> run_command(const std::string& command);
// Runs a program with arguments, each reaching it whole, without a shell; returns its exit
// status and what it printed on stdout and stderr, line ends as LF.
std::pair<int, std::string> run_program(const std::vector<std::string>& program_and_arguments);
// LF text with the line ends this platform writes (CR LF on Windows).
std::string native_text(std::string_view lf_text);
void write_bytes(const std::string& path, std::string_view bytes);
bool exists(const std::string& path);
// Names of the files in a folder, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

// The local time every test run writes into its comment line.
inline constexpr const char* fixed_time = "2024-05-07 12:00:00";

// Three header lines, an epoch, one valid time mark and a later epoch.
inline const std::string one_mark_file = "header 1\nheader 2\nheader 3\n"
                                         "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                                         "> 2024 05 07 09 05 03.1230000  5  0\n"
                                         "> 2024 05 07 09 05 03.2000000  0  1\nG05 2\n";
// A context with the fixed clock and the folder the test programs were built into.
run_context test_context();

// Runs process and returns the failure's description, or "" when the run did not fail.
std::string run_failure(run_view& view, const run_context& context);

// Where the shared real receiver files are, or an empty path when they are absent.
std::filesystem::path real_data_folder();

} // namespace tessivane::testing
