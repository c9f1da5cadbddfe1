// The Windows form of unfinished_files.hpp: whole wide paths in a fixed table, which the console
// control handler's thread reads.
#include "unfinished_files.hpp"

#include <atomic>
#include <windows.h>

namespace tessivane {

namespace {

constexpr int slots = 16;
constexpr int max_path = 1024;

// A slot is filled, then holds a name whose file is being made, then one whose file exists.
enum slot_state : int { free_slot, filling, being_made, ready };

struct entry {
    std::atomic<int> state{free_slot};
    wchar_t path[max_path] = {};
};

entry table[slots];

} // namespace

int register_unfinished_file(int, std::string_view name) noexcept {
    if (name.empty() || name.size() >= std::size_t(max_path)) return -1;
    for (int i = 0; i < slots; ++i) {
        int expected = free_slot;
        if (!table[i].state.compare_exchange_strong(expected, filling)) continue;
        const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                               int(name.size()), table[i].path, max_path - 1);
        if (length <= 0) {
            table[i].state.store(free_slot);
            return -1;
        }
        table[i].path[length] = L'\0';
        table[i].state.store(being_made);
        return i;
    }
    return -1;
}

void unfinished_file_made(int slot) noexcept {
    if (slot >= 0 && slot < slots) table[slot].state.store(ready);
}

void unregister_unfinished_file(int slot) noexcept {
    if (slot >= 0 && slot < slots) table[slot].state.store(free_slot);
}

void remove_registered_unfinished_files() noexcept {
    // The console handler's thread runs beside the program: a file still being made is waited
    // for (the program goes on until it exits), else it would appear after this and stay.
    for (entry& e : table) {
        for (int waited = 0; e.state.load() == being_made && waited < 5000; ++waited)
            Sleep(1);
        if (e.state.load() == ready) DeleteFileW(e.path);
    }
}

} // namespace tessivane
