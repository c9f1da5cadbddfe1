// Every way a run can end leaves no hidden file behind, fits every name that its target fits,
// names the one file and the system's reason when it fails, and never waits for ever on a
// converter or a FIFO.

#include "atomic_file.hpp"
#include "interrupt_cleanup.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tessivane;
using namespace tessivane::testing;

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// Runs body in a child process and returns how the child ended, as waitpid reports it.
template <typename Body> int status_of_child(Body body) {
    // Signal handlers, resource limits and switches set in the body stay in the child. It leaves
    // through _exit, so it does not return into the test runner or flush output buffers copied
    // from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the raw wait status, not the exit code: callers check WIFEXITED first and then take
    // WEXITSTATUS.
    return status;
}
#endif

} // namespace

TEST(AtomicFile, NoNameIsSeenUntilTheFileIsComplete) {
    temp_folder folder;
    write_bytes(folder / "source", "0123456789");
    {
        atomic_file file(folder / "target.obs");
        file.write("<");
#ifdef _WIN32
        const int source = ::_open((folder / "source").c_str(), _O_RDONLY | _O_BINARY);
        file.write_from(source, 2, 5);
        ::_close(source);
        // Windows has no unnamed files: there the hidden one has a name until the commit.
        EXPECT_EQ(files_in(folder.path()).size(), 2u);
#else
        const int source = ::open((folder / "source").c_str(), O_RDONLY);
        // Copies 5 bytes from offset 2 of the source, "23456", and has to land between the two
        // plain writes, as the "<23456>" read back below shows.
        file.write_from(source, 2, 5);
        ::close(source);
        // The data is already being written, yet the folder lists the source alone: the name
        // appears with commit().
        EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"source"});
#endif
        file.write(">");
        file.commit();
    }
    EXPECT_EQ(read_bytes(folder / "target.obs"), "<23456>");
    // Over an older file, and abandoned: the older file stays as it was.
    {
        atomic_file file(folder / "target.obs");
        file.write("newer");
        file.commit();
    }
    {
        // No commit before the end of the block, so the destructor drops the new content and the
        // committed "newer" stays.
        atomic_file file(folder / "target.obs");
        file.write("lost");
    }
    EXPECT_EQ(read_bytes(folder / "target.obs"), "newer");
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"source", "target.obs"}));
}

TEST(AtomicFile, AnInterruptRemovesNamedHiddenFilesAndEndsWithTheUsualStatus) {
#ifdef _WIN32
    GTEST_SKIP() << "signals and fork are POSIX only";
#else
    // As on a file system without unnamed files, where the hidden file has a name.
    for (const auto& [signal_number, status] :
         std::vector<std::pair<int, int>>{{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}}) {
        temp_folder folder;
        // The init capture gives the lambda a variable of its own, as C++17 does not let a lambda
        // capture a structured binding directly.
        const int ended = status_of_child([&, signal_number = signal_number] {
            use_named_temporaries_only(true);
            install_interrupt_cleanup();
            atomic_file backup(folder / "a_backup.obs"), output(folder / "a_0ms_offset.obs");
            backup.write("partial");
            // Makes sure that both hidden files really have names, or an empty folder afterwards
            // would prove nothing. Codes 99 and 98 tell a wrong setup from a signal that did not
            // end the process.
            if (files_in(folder.path()).size() != 2) ::_exit(99);
            ::raise(signal_number);
            ::_exit(98);
        });
        // The process has to end by exiting with the code, not by being killed by the signal,
        // which WIFEXITED tells apart.
        ASSERT_TRUE(WIFEXITED(ended)) << signal_number;
        EXPECT_EQ(WEXITSTATUS(ended), status);
        EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{});
    }
#endif
}

TEST(AtomicFile, AFileSizeLimitIsAnOrdinaryFailure) {
#ifdef _WIN32
    GTEST_SKIP() << "file-size limits (RLIMIT_FSIZE) are POSIX only";
#else
    temp_folder folder;
    const int ended = status_of_child([&] {
        install_interrupt_cleanup();
        // Twice the limit is written below. By default the system answers that with SIGXFSZ, which
        // ends the process; after install_interrupt_cleanup() the write has to fail with an
        // ordinary error instead. The limit holds for the child alone.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            atomic_file file(folder / "big.obs");
            file.write(std::string(8192, 'x'));
            file.commit();
        } catch (const std::runtime_error& e) {
            ::_exit(std::string(e.what()) ==
                            "cannot write " + folder / "big.obs" + ": File too large"
                        ? 3
                        : 4);
        }
    });
    ASSERT_TRUE(WIFEXITED(ended)) << "ended by signal " << WTERMSIG(ended);
    // Code 3 means the exact message, 4 another message, and 0 that nothing was thrown, because
    // the child then runs to its normal end.
    EXPECT_EQ(WEXITSTATUS(ended), 3);
    EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{});
#endif
}

TEST(Endings, NamesAsLongAsTheFileSystemAllows) {
#ifdef _WIN32
    GTEST_SKIP() << "the name-length check asks statfs, which Windows lacks; MAX_PATH limits whole "
                    "paths there";
#else
    // Input 244 bytes, backup 251, output 255: all fit, and so must the run's hidden files.
    temp_folder folder;
    const std::string stem(240, 'n');
    write_bytes(folder / (stem + ".obs"), one_mark_file);
    recording_view view;
    view.observation = folder / (stem + ".obs");
    // An empty text from run_failure means that the run finished.
    EXPECT_EQ(run_failure(view, test_context()), "");
    EXPECT_EQ(
        files_in(folder.path()),
        (std::vector<std::string>{stem + ".obs", stem + "_0ms_offset.obs", stem + "_backup.obs"}));
    // One byte more and the output's name cannot be made: said before a byte of it is written.
    const std::string longer(241, 'n');
    write_bytes(folder / (longer + ".obs"), one_mark_file);
    view.observation = folder / (longer + ".obs");
    EXPECT_EQ(run_failure(view, test_context()),
              "cannot write " + folder / (longer + "_0ms_offset.obs") + ": File name too long");
#endif
}

TEST(Endings, FailuresGiveTheSystemsReasonAndTheOneFile) {
#ifdef _WIN32
    GTEST_SKIP()
        << "symbolic-link loops, FIFOs and POSIX error texts; see WindowsEndings.* for Windows";
#else
    temp_folder folder;
    const std::string too_long = folder / (std::string(300, 'x') + ".obs");
    // The two links point at each other, so following either one never reaches a file.
    fs::create_symlink(folder / "loop_b.obs", folder / "loop_a.obs");
    fs::create_symlink(folder / "loop_a.obs", folder / "loop_b.obs");
    ::mkfifo((folder / "pipe.obs").c_str(), 0600);
    fs::create_directory(folder / "dir.obs");
    write_bytes(folder / "taken.obs", one_mark_file);
    // A folder in the backup's place makes this the one row whose input reads well and whose
    // failure is a write.
    fs::create_directory(folder / "taken_backup.obs");
    const struct {
        std::string input, message;
    } cases[] = {
        {too_long, "cannot read " + too_long + ": File name too long"},
        {folder / "loop_a.obs",
         "cannot read " + folder / "loop_a.obs" + ": Too many levels of symbolic links"},
        {folder / "missing.obs",
         "cannot read " + folder / "missing.obs" + ": No such file or directory"},
        {folder / "pipe.obs",
         "cannot read " + folder / "pipe.obs" + ": it is a FIFO (named pipe), not a regular file"},
        {folder / "dir.obs", "cannot read " + folder / "dir.obs" + ": it is a folder"},
        {folder / "taken.obs", "cannot write " + folder / "taken_backup.obs" + ": Is a directory"},
    };
    for (const auto& c : cases) {
        recording_view view;
        view.observation = c.input;
        EXPECT_EQ(run_failure(view, test_context()), c.message);
    }
#endif
}

TEST(Endings, AnUnreadableInputIsNamed) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX permissions only";
#else
    // Root is not held back by file permissions, so the run would succeed and the check would fail
    // for the wrong reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file: no unreadable input to try";
    temp_folder folder;
    write_bytes(folder / "locked.obs", one_mark_file);
    fs::permissions(folder / "locked.obs", fs::perms::none);
    recording_view view;
    view.observation = folder / "locked.obs";
    EXPECT_EQ(run_failure(view, test_context()),
              "cannot read " + folder / "locked.obs" + ": Permission denied");
#endif
}

// Nothing ever opens this FIFO for writing, and an ordinary open for reading would wait for that.
// The record's file type therefore has to be checked without such an open, or the test would hang
// instead of failing.
TEST(Endings, AFlightRecordThatIsAFifoIsRefusedNotWaitedFor) {
#ifdef _WIN32
    GTEST_SKIP() << "mkfifo is POSIX only; see WindowsEndings.* for Windows";
#else
    temp_folder folder;
    write_bytes(folder / "a.obs", one_mark_file);
    ::mkfifo((folder / "record.csv").c_str(), 0600);
    recording_view view;
    view.observation = folder / "a.obs";
    view.flight_mode = true;
    view.flight_record = folder / "record.csv";
    EXPECT_EQ(run_failure(view, test_context()),
              "cannot read " + folder / "record.csv" +
                  ": it is a FIFO (named pipe), not a regular file");
#endif
}

TEST(Endings, AHungConverterKeepsThePumpGoingAndEndsWithTheRun) {
#ifdef _WIN32
    GTEST_SKIP() << "the stand-in converter is a shell script; see WindowsEndings.* for Windows";
#else
    // A converter that never ends, in a program folder of its own.
    temp_folder folder;
    const std::string pid_file = folder / "converter.pid";
    // The script writes its process number and then replaces itself with sleep through exec, which
    // keeps the number. The number in the file thus stays that of the process that has to be
    // ended.
    write_bytes(folder / "TXTlogToCSVtool",
                "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec sleep 600\n");
    fs::permissions(folder / "TXTlogToCSVtool", fs::perms::owner_all);
    write_bytes(folder / "a.obs", one_mark_file);
    write_bytes(folder / "record.txt", "");
    recording_view view;
    view.observation = folder / "a.obs";
    view.flight_mode = true;
    view.flight_record = folder / "record.txt";
    run_context context = test_context();
    // The run looks for the converter in this folder, so it starts the script above. The ".txt"
    // ending of the record is what makes a conversion necessary.
    context.script_path = folder.path().string();

    pid_t converter = 0;
    int pumps_while_converting = 0;
    view.on_pump = [&] {
        if (!converter && exists(pid_file)) {
            // The shell creates the file before echo fills it. An empty file leaves converter at
            // 0, and the next pump tries again.
            std::ifstream(pid_file) >> converter;
            if (converter == 0) return; // not written yet
        }
        if (!converter) return;
        // In a group of its own, so a terminal's Ctrl-C reaches only this program.
        EXPECT_EQ(::getpgid(converter), converter);
        // Five calls after the number is known show that the view is still served while the
        // converter hangs. The exception then plays the user's cancel, thrown from inside the
        // wait, and process() has to pass it on after ending the converter.
        if (++pumps_while_converting == 5) throw run_cancelled();
    };
    EXPECT_THROW(process(view, context), run_cancelled);
    // Has to stop the test: kill with process 0 addresses the caller's own group and would
    // succeed.
    ASSERT_NE(converter, 0);
    EXPECT_EQ(pumps_while_converting, 5);
    // Ended and reaped: no such process any more.
    EXPECT_EQ(::kill(converter, 0), -1);
    // A child that was ended but not waited for would still be found, and kill would return 0.
    // ESRCH therefore covers the reaping as well.
    EXPECT_EQ(errno, ESRCH);
#endif
}
