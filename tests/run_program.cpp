// Starting a test's program with arguments that reach it whole: through the shell with each
// argument quoted on POSIX, with CreateProcessW and a quoted command line on Windows.
#include "test_support.hpp"

#include "windows_command_line.hpp"

#include <stdexcept>

#ifdef _WIN32
#include "windows_text.hpp"

#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace tessivane::testing {

#ifdef _WIN32

// Standard output and standard error share one pipe, so the returned text holds both, after the
// exit status.
std::pair<int, std::string> run_program(const std::vector<std::string>& program_and_arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        throw std::runtime_error("test cannot make a pipe");
    // The child inherits every inheritable handle, so the read end is taken out and only the write
    // end passes on.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    // CreateProcessW may write into the command line, so it needs a modifiable buffer.
    std::wstring command_line = wide_from_utf8(windows_command_line(program_and_arguments));
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child);
    // While this copy of the write end stays open, the read loop would never see the end of the
    // pipe.
    CloseHandle(write_end);
    if (!started) {
        CloseHandle(read_end);
        throw std::runtime_error("test cannot run " + program_and_arguments.front());
    }
    std::string out;
    char piece[4096];
    // Reading comes before waiting: a child that filled the pipe would block and never exit.
    for (DWORD got = 0; ReadFile(read_end, piece, sizeof piece, &got, nullptr) && got > 0;)
        out.append(piece, got);
    CloseHandle(read_end);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    // The programs print in text mode: CR LF on Windows.
    std::string lf;
    // Only a CR directly before an LF is dropped, so "a\r\nb\rc" becomes "a\nb\rc".
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) lf += out[i];
    return {static_cast<int>(status), lf};
}

#else

std::pair<int, std::string> run_program(const std::vector<std::string>& program_and_arguments) {
    std::string command;
    for (const std::string& argument : program_and_arguments) {
        if (!command.empty()) command += ' ';
        command += '\'';
        // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped
        // quote and opens them again: it's becomes 'it'\''s'.
        for (const char c : argument)
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += '\'';
    }
    const auto [status, out] = run_command(command);
    // A status that is not a normal exit is reported as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

#endif

} // namespace tessivane::testing
