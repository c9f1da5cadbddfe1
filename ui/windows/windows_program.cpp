#include "windows_program.hpp"

#include "converter.hpp"
#include "program_arguments.hpp"
#include "windows_text.hpp"

#include <commctrl.h>

#include <exception>

namespace tessivane {

int run_windows_program(HINSTANCE instance, int show,
                        const std::function<void(windows_window&)>& on_start) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        windows_window root(instance, program_folder());
        const std::vector<std::string> files = program_arguments(0, nullptr);
        if (!files.empty()) root.model().files_dropped(files);
        if (on_start) on_start(root);
        // The install test's look at a started window: it writes the observation field and the
        // status pane into the file that TESSIVANE_PRINT_STARTUP names (a window program has no
        // standard output), then closes.
        if (const DWORD size = GetEnvironmentVariableW(L"TESSIVANE_PRINT_STARTUP", nullptr, 0)) {
            std::wstring path(size, L'\0');
            path.resize(GetEnvironmentVariableW(L"TESSIVANE_PRINT_STARTUP", path.data(), size));
            const std::string shown =
                root.model().observation_path() + "\n" + root.model().pane() + "\n";
            const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            const bool wrote =
                file != INVALID_HANDLE_VALUE &&
                WriteFile(file, shown.data(), DWORD(shown.size()), &written, nullptr);
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            return wrote ? 0 : 1;
        }
        root.show(show);
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (root.handle_dialog_keys(message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return int(message.wParam);
    } catch (const std::exception& e) {
        // Nothing else can say it: the program has no console.
        MessageBoxW(nullptr, wide_from_utf8(e.what()).c_str(), L"Tessivane", MB_OK | MB_ICONERROR);
        return 1;
    }
}

} // namespace tessivane
