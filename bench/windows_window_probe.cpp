// The Windows window program with a log for measuring it from outside, as window_probe does for
// the Linux window: the window is asked to repaint every 20 ms, and each paint, the start and end
// of every run (Execute disabled and enabled again), the Exit click and the window's hiding are
// written to stderr as "<event> <wall-clock nanoseconds>", and after a run the pane's last line.
// Once shown, and again whenever the window is resized, it writes where the window and its
// controls are on the screen ("window X Y W H", then "place NAME X Y", "place exit" last), so that
// a script can click them wherever the layout puts them.

#include "windows_program.hpp"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using tessivane::control;

void note(const char* what) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "%s %lld\n", what,
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stderr);
}

tessivane::windows_window* root = nullptr;
constexpr UINT_PTR repaint_timer = 77;

void place(const char* name, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    std::fprintf(stderr, "place %s %ld %ld\n", name, (r.left + r.right) / 2,
                 (r.top + r.bottom) / 2);
}

void note_places() {
    RECT r{};
    GetClientRect(root->handle(), &r);
    POINT origin{0, 0};
    ClientToScreen(root->handle(), &origin);
    std::fprintf(stderr, "window %ld %ld %ld %ld\n", origin.x, origin.y, r.right, r.bottom);
    place("observation", root->control_handle(control::observation_field));
    place("check", root->control_handle(control::record_check));
    place("record", root->control_handle(control::record_field));
    place("photos", root->control_handle(control::photos_field));
    place("offset", root->control_handle(control::offset_field));
    place("pane", root->control_handle(control::status_pane));
    place("execute", root->control_handle(control::execute));
    place("pos", root->control_handle(control::pos_field));
    place("geotag", root->control_handle(control::geotag));
    place("exit", root->control_handle(control::exit));
    std::fflush(stderr);
}

LRESULT CALLBACK watch(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (window == root->handle() && message == WM_SIZE && IsWindowVisible(window)) {
        const LRESULT result = DefSubclassProc(window, message, w, l); // the layout first
        note_places();
        return result;
    }
    if (window == root->handle()) {
        if (message == WM_TIMER && w == repaint_timer) {
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        if (message == WM_PAINT) note("paint");
        if (message == WM_DESTROY) note("hidden");
    } else if (window == root->control_handle(control::execute) && message == WM_ENABLE) {
        if (w) {
            note("run-end");
            std::string pane = root->model().pane();
            while (!pane.empty() && pane.back() == '\n')
                pane.pop_back();
            std::fprintf(stderr, "pane %s\n", pane.substr(pane.rfind('\n') + 1).c_str());
        } else {
            note("run-start");
        }
    } else if (window == root->control_handle(control::exit) && message == WM_LBUTTONUP) {
        note("exit-click");
    }
    return DefSubclassProc(window, message, w, l);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    return tessivane::run_windows_program(instance, show, [](tessivane::windows_window& window) {
        root = &window;
        for (HWND watched : {window.handle(), window.control_handle(control::execute),
                             window.control_handle(control::exit)})
            SetWindowSubclass(watched, watch, 1, 0);
        SetTimer(window.handle(), repaint_timer, 20, nullptr);
        // Once shown, where everything is.
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            note_places();
        });
    });
}
