/*
 * Keeps the names of files to remove in a static table that a signal handler can read without
 * locking. A slot goes from free through filling to ready, and back to free when unregistered. The
 * atomic state guards the other fields: they are written only while filling and used for removal
 * only when ready.
 */
#include "unfinished_files.hpp"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace tessivane {

namespace {

constexpr int slots = 16;
constexpr std::size_t max_name = 63;

enum slot_state : int { free_slot, filling, ready };

struct entry {
    std::atomic<int> state{free_slot};
    int folder_fd = -1;
    char name[max_name + 1] = {};
};

entry table[slots];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table");

} // namespace

int register_unfinished_file(int folder_fd, std::string_view name) noexcept {
    if (name.size() > max_name) return -1;
    for (int i = 0; i < slots; ++i) {
        int expected = free_slot;
        // The exchange lets just one thread claim a free slot; a taken one is passed over.
        if (!table[i].state.compare_exchange_strong(expected, filling)) continue;
        table[i].folder_fd = folder_fd;
        name.copy(table[i].name, name.size());
        table[i].name[name.size()] = '\0';
        // Stored last, so that a handler seeing ready finds the whole name and its terminator.
        table[i].state.store(ready);
        return i;
    }
    return -1;
}

void unfinished_file_made(int) noexcept {}

void unregister_unfinished_file(int slot) noexcept {
    if (slot >= 0 && slot < slots) table[slot].state.store(free_slot);
}

void remove_registered_unfinished_files() noexcept {
    for (entry& e : table)
        if (e.state.load() == ready) ::unlinkat(e.folder_fd, e.name, 0);
}

} // namespace tessivane
