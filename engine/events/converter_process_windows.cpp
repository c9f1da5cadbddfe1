// The Windows form of converter.hpp's process half: CreateProcessW with a quoted command line and
// no shell, in a job object that ends with the program.
#include "converter.hpp"

#include "windows_command_line.hpp"
#include "windows_text.hpp"

#include <atomic>
#include <windows.h>

namespace tessivane {

namespace {

// A converter that runs: its process, and its job (null where the system gave none).
struct running_child {
    HANDLE process = nullptr, job = nullptr;
};

// The running converters, for the console control handler; null marks a free slot.
constexpr int slots = 4;
std::atomic<running_child*> running[slots];

int register_running(running_child* child) noexcept {
    for (int i = 0; i < slots; ++i) {
        running_child* expected = nullptr;
        if (running[i].compare_exchange_strong(expected, child)) return i;
    }
    return -1;
}

// Ends the converter and anything it started, and waits until it is gone.
void end_child(const running_child& child) noexcept {
    if (!child.job || !TerminateJobObject(child.job, 1)) TerminateProcess(child.process, 1);
    WaitForSingleObject(child.process, 5000);
}

// A job whose processes all end when its last handle closes, as when this program ends.
HANDLE make_job() {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return job;
    CloseHandle(job);
    return nullptr;
}

// An inheritable copy of one of our standard handles, or null when there is none.
HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle && handle != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    return copy;
}

void close_if_open(HANDLE handle) {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// Ends the converter unless it ended by itself: on every way out of the wait, an exception
// included. Where the control handler took the slot, it ends the converter and the program.
struct child_guard {
    running_child child;
    int slot = -1;
    bool ended = false;
    ~child_guard() {
        if (slot >= 0 && running[slot].exchange(nullptr) == nullptr) return;
        if (!ended) end_child(child);
        close_if_open(child.job);
        close_if_open(child.process);
    }
};

// Takes what the converter wrote to its error stream so far, without waiting.
void read_available(HANDLE pipe, last_line_keeper& lines) {
    for (;;) {
        DWORD available = 0;
        if (!pipe || !PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) ||
            available == 0)
            return;
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &got,
                      nullptr) ||
            got == 0)
            return;
        lines.add(std::string_view(buffer, got));
    }
}

// Closes a handle on every way out.
struct handle_closer {
    HANDLE handle;
    ~handle_closer() { close_if_open(handle); }
};

} // namespace

converter_result run_converter(const std::string& script_path, const std::string& txt_path,
                               const std::string& csv_path, const std::function<void()>& pump) {
    converter_result result;
    const std::optional<std::string> program = find_converter(script_path);
    if (!program) {
        result.found = false;
        return result;
    }
    const std::wstring application = wide_from_utf8(*program);
    std::wstring command_line =
        wide_from_utf8(windows_command_line({*program, txt_path, csv_path}));
    const std::wstring folder = wide_from_utf8(script_path);

    // It reads nothing of ours, its output must not mix into ours, and its error stream comes
    // back through a pipe so that a failure can say why.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE error_read = nullptr, error_write = nullptr;
    if (!CreatePipe(&error_read, &error_write, &inherit, 0)) error_read = error_write = nullptr;
    if (error_read) SetHandleInformation(error_read, HANDLE_FLAG_INHERIT, 0);
    const handle_closer error_stream{error_read};
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null;
    startup.hStdOutput = null;
    startup.hStdError = error_write ? error_write : inheritable(GetStdHandle(STD_ERROR_HANDLE));
    PROCESS_INFORMATION started{};
    // Suspended until it is in its job, so that nothing it starts escapes the job.
    const BOOL made = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                     TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                                     folder.c_str(), &startup, &started);
    close_if_open(null);
    close_if_open(startup.hStdError);
    if (!made) {
        result.found = false;
        return result;
    }
    child_guard guard;
    guard.child.process = started.hProcess;
    guard.child.job = make_job();
    if (guard.child.job && !AssignProcessToJobObject(guard.child.job, started.hProcess)) {
        CloseHandle(guard.child.job);
        guard.child.job = nullptr;
    }
    guard.slot = register_running(&guard.child);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    last_line_keeper error_lines;
    for (;;) {
        const DWORD waited = WaitForSingleObject(started.hProcess, 20);
        read_available(error_read, error_lines);
        if (waited != WAIT_TIMEOUT) {
            guard.ended = waited == WAIT_OBJECT_0;
            DWORD status = 1;
            result.exited_normally = guard.ended && GetExitCodeProcess(started.hProcess, &status);
            result.exit_status = result.exited_normally ? int(status) : -1;
            result.last_error_line = error_lines.last_line();
            return result;
        }
        pump();
    }
}

void end_running_converters() noexcept {
    for (std::atomic<running_child*>& slot : running)
        if (running_child* child = slot.exchange(nullptr)) end_child(*child);
}

} // namespace tessivane
