// A stand-in converter for the Windows tests that never ends: writes its process id to
// "converter.pid" in its working folder, then waits for ever.
#include <cstdio>
#include <windows.h>

int main() {
    std::FILE* out = std::fopen("converter.pid.part", "wb");
    if (!out) return 1;
    std::fprintf(out, "%lu", GetCurrentProcessId());
    if (std::fclose(out) != 0) return 1;
    // Whole or not at all, for the test that reads it.
    MoveFileExW(L"converter.pid.part", L"converter.pid", MOVEFILE_REPLACE_EXISTING);
    Sleep(INFINITE);
}
