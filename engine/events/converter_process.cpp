#include "converter.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessivane {

namespace {

// The running converters' process ids, which are also their group ids; 0 marks a free slot.
constexpr int slots = 4;
std::atomic<pid_t> running[slots];

int register_running(pid_t child) noexcept {
    for (int i = 0; i < slots; ++i) {
        pid_t expected = 0;
        if (running[i].compare_exchange_strong(expected, child)) return i;
    }
    return -1;
}

void sleep_ms(long ms) noexcept {
    timespec pause{0, ms * 1000000L};
    ::nanosleep(&pause, nullptr);
}

// Asks the group to end, gives it a second to remove its own files, then kills it; reaps the
// child. Async-signal-safe.
void end_group(pid_t child) noexcept {
    ::kill(-child, SIGTERM);
    for (int waited = 0; waited < 100; ++waited) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            ::kill(-child, SIGKILL); // anything the converter itself started
            return;
        }
        sleep_ms(10);
    }
    ::kill(-child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Ends the converter unless it was reaped: on every way out of the wait, an exception included.
struct running_child {
    pid_t pid;
    int slot;
    bool reaped = false;
    ~running_child() {
        if (slot >= 0) running[slot].store(0);
        if (!reaped) end_group(pid);
    }
};

// Closes the read end of the error pipe on every way out.
struct pipe_end {
    int fd;
    ~pipe_end() {
        if (fd >= 0) ::close(fd);
    }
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
    const char* argv[] = {program->c_str(), txt_path.c_str(), csv_path.c_str(), nullptr};
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Its error stream comes back through a pipe, so a failure can say why.
    int errors[2] = {-1, -1};
    if (::pipe2(errors, O_CLOEXEC) != 0) errors[0] = errors[1] = -1;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        // Should this program die without a word, the converter goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        // Its own group reads no terminal; its output must not mix into ours.
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
        }
        if (errors[1] >= 0) ::dup2(errors[1], STDERR_FILENO);
        if (::chdir(script_path.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (null >= 0) ::close(null);
    if (errors[1] >= 0) ::close(errors[1]);
    const pipe_end error_stream{errors[0]};
    if (child < 0) {
        result.found = false;
        return result;
    }
    ::setpgid(child, child); // also here, so the group exists before anyone signals it
    running_child guard{child, register_running(child)};
    if (error_stream.fd >= 0) ::fcntl(error_stream.fd, F_SETFL, O_NONBLOCK);
    last_line_keeper error_lines;
    const auto read_errors = [&] {
        char buffer[4096];
        for (ssize_t got; error_stream.fd >= 0 &&
                          (got = ::read(error_stream.fd, buffer, sizeof buffer)) > 0;)
            error_lines.add(std::string_view(buffer, std::size_t(got)));
    };
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        read_errors();
        if (done == child || (done < 0 && errno != EINTR)) {
            guard.reaped = true;
            result.exited_normally = done == child && WIFEXITED(status);
            result.exit_status = result.exited_normally ? WEXITSTATUS(status) : -1;
            result.last_error_line = error_lines.last_line();
            // A program that could not be started at all ends with 127 before it says anything.
            if (result.exit_status == 127 && result.last_error_line.empty()) result.found = false;
            return result;
        }
        pump();
        sleep_ms(20);
    }
}

void end_running_converters() noexcept {
    for (std::atomic<pid_t>& slot : running)
        if (const pid_t child = slot.exchange(0); child > 0) end_group(child);
}

} // namespace tessivane
