// The Windows forms of the endings: inputs that are no regular file are refused, and a converter
// that never ends keeps the pump going and ends with the run.

#include "converter.hpp"
#include "native_path.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <windows.h>

using namespace tessivane;
using namespace tessivane::testing;

namespace fs = std::filesystem;

TEST(WindowsEndings, InputsThatAreNoRegularFileAreRefused) {
    temp_folder folder;
    fs::create_directory(path_of(folder / "dir.obs"));
    write_bytes(folder / "a.obs", one_mark_file);
    // The first two cases fail on the observation file. The last two give a good observation, so
    // the refusal must come from the flight record; NUL is the Windows null device, which opens
    // like a file under that name.
    const struct {
        std::string observation, flight_record, message;
    } cases[] = {
        {folder / "dir.obs", "", "cannot read " + folder / "dir.obs" + ": it is a folder"},
        {folder / "missing.obs", "",
         "cannot read " + folder / "missing.obs" + ": No such file or directory"},
        {folder / "a.obs", text_of(folder.path()),
         "cannot read " + text_of(folder.path()) + ": it is a folder"},
        {folder / "a.obs", "NUL", "cannot read NUL: it is a device, not a regular file"},
    };
    for (const auto& c : cases) {
        recording_view view;
        view.observation = c.observation;
        // An empty record means the case is about the observation alone, without flight mode.
        view.flight_mode = !c.flight_record.empty();
        view.flight_record = c.flight_record;
        EXPECT_EQ(run_failure(view, test_context()), c.message);
    }
}

TEST(WindowsEndings, AHungConverterKeepsThePumpGoingAndEndsWithTheRun) {
    temp_folder folder;
    // The hanging program's process id is read from this file, which tells the test that the
    // converter has started.
    const std::string pid_file = folder / "converter.pid";
    fs::copy_file(path_of(program_folder() + "/hang_forever.exe"),
                  path_of(folder / "TXTlogToCSVtool.exe"));
    write_bytes(folder / "a.obs", one_mark_file);
    write_bytes(folder / "record.txt", "");
    recording_view view;
    view.observation = folder / "a.obs";
    view.flight_mode = true;
    view.flight_record = folder / "record.txt";
    run_context context = test_context();
    // The run is pointed at the folder where the hanging program lies under the converter's name.
    context.script_path = text_of(folder.path());

    DWORD converter = 0;
    int pumps_while_converting = 0;
    view.on_pump = [&] {
        // The file can exist before the number is in it; converter then stays 0 and the next pump
        // reads again.
        if (!converter && fs::exists(path_of(pid_file))) std::ifstream(pid_file) >> converter;
        // The pump that reads the id counts as the first, so the fifth one cancels the run by
        // throwing through it.
        if (converter && ++pumps_while_converting == 5) throw run_cancelled();
    };
    EXPECT_THROW(process(view, context), run_cancelled);
    ASSERT_NE(converter, 0u);
    // A higher count would mean that the pump was called again after it had thrown.
    EXPECT_EQ(pumps_while_converting, 5);
    // Ended: the process is gone, or at least has exited.
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, converter);
    if (process) {
        // A timeout of 0 only asks for the state, so the converter must already have exited when
        // the run returned.
        EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);
        CloseHandle(process);
    }
}
