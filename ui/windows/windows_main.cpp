// The Windows window program: builds the window, runs its message loop until it is closed.
#include "converter.hpp"
#include "program_arguments.hpp"
#include "windows_text.hpp"
#include "windows_window.hpp"

#include <commctrl.h>

#include <exception>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        tessivane::windows_window root(instance, tessivane::program_folder());
        // Files given by Explorer's "Open with" fill the fields as a drop does.
        const std::vector<std::string> files = tessivane::program_arguments(0, nullptr);
        if (!files.empty()) root.model().files_dropped(files);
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
        MessageBoxW(nullptr, tessivane::wide_from_utf8(e.what()).c_str(), L"Tessivane",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
