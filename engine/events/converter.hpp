#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessivane {

// The converter's file names, in the order they are looked for.
inline constexpr const char* converter_names[] = {"TXTlogToCSVtool.exe", "TXTlogToCSVtool"};

// Where the converter is: in the program's folder first, then along PATH; nullopt if nowhere.
std::optional<std::string> find_converter(const std::string& script_path);

// How a converter run ended.
struct converter_result {
    bool found = true;           // a converter was found and started
    bool exited_normally = true; // it ended by itself rather than by a signal
    int exit_status = 0;
    std::string last_error_line; // the last line it wrote to its error stream, if any

    bool succeeded() const { return found && exited_normally && exit_status == 0; }
};

// Keeps the last non-blank line of a stream that arrives in pieces.
class last_line_keeper {
  public:
    // Takes the next piece of the stream.
    void add(std::string_view piece);
    // The last non-blank line so far, without its line end.
    std::string last_line() const;

  private:
    std::string done_, open_;
};

// Starts the converter on a TXT flight record in a process group of its own (on Windows a job
// object) and waits for it, calling pump every few milliseconds meanwhile; its error stream is
// kept for the result. When pump throws, the converter's group is ended and reaped before the
// exception goes on; the converter never outlives the program.
converter_result run_converter(const std::string& script_path, const std::string& txt_path,
                               const std::string& csv_path, const std::function<void()>& pump);

// Ends every converter still running (asks first, then kills its group) and reaps it.
// Async-signal-safe.
void end_running_converters() noexcept;

// Whether the program's folder holds the converter; the window says so at start-up if not.
bool converter_beside_program(const std::string& script_path);

// The status line a window shows at start-up when the converter is missing.
inline constexpr const char* converter_missing_line = "WARNING: TXTlogToCSVtool.exe is missing";

// The folder of the running program, absolute, links resolved.
std::string program_folder();

} // namespace tessivane
