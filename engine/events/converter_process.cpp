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

} // namespace

void run_converter(const std::string& script_path, const std::string& txt_path,
                   const std::string& csv_path, const std::function<void()>& pump) {
    const std::optional<std::string> program = find_converter(script_path);
    if (!program) return; // the missing CSV file then tells
    const char* argv[] = {program->c_str(), txt_path.c_str(), csv_path.c_str(), nullptr};
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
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
        if (::chdir(script_path.c_str()) != 0) ::_exit(127);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (null >= 0) ::close(null);
    if (child < 0) return;
    ::setpgid(child, child); // also here, so the group exists before anyone signals it
    running_child guard{child, register_running(child)};
    for (;;) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            guard.reaped = true;
            return;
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
