// The Windows window program.
#include "windows_program.hpp"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    return tessivane::run_windows_program(instance, show);
}
