#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tessivane {

// The converter's file names, in the order they are looked for.
inline constexpr const char* converter_names[] = {"TXTlogToCSVtool.exe", "TXTlogToCSVtool"};

// Where the converter is: in the program's folder first, then along PATH; nullopt if nowhere.
std::optional<std::string> find_converter(const std::string& script_path);

// Starts the converter on a TXT flight record in a process group of its own (on Windows a job
// object) and waits for it, calling pump every few milliseconds meanwhile. Its exit status and
// output are not looked at: whether it worked shows in the CSV file it leaves. When pump throws,
// the converter's group is ended and reaped before the exception goes on; the converter never
// outlives the program.
void run_converter(const std::string& script_path, const std::string& txt_path,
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
