// The Windows form of temporary_file.hpp: the user's temporary folder, by wide names.
#include "temporary_file.hpp"

#include "native_path.hpp"
#include "unfinished_files.hpp"
#include "windows_text.hpp"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <windows.h>

namespace tessivane {

// Tries up to eight random names. Each is registered before its file is created, so an interrupt
// in between already knows the path; the slot is given back when creation fails.
temporary_file::temporary_file(std::string_view suffix) {
    static std::mt19937_64 generator{std::random_device{}()};
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) throw std::runtime_error("cannot find the folder for temporary files");
    for (int attempt = 0; attempt < 8; ++attempt) {
        char name[40];
        // 48 random bits give twelve hex digits, so with the ten characters in front the name
        // takes 22 of the 40 bytes.
        std::snprintf(name, sizeof name, "tessivane-%012llx",
                      static_cast<unsigned long long>(generator() & 0xffffffffffffull));
        const std::string path = text_of(folder / path_of(std::string(name) + std::string(suffix)));
        const int slot = register_unfinished_file(-1, path);
        // CREATE_NEW fails when the name exists, so no other file is opened or emptied.
        const HANDLE file = CreateFileW(wide_from_utf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // Ends the being-made state, so the console handler stops waiting and may delete the
            // file.
            unfinished_file_made(slot);
            CloseHandle(file);
            path_ = path;
            slot_ = slot;
            return;
        }
        const DWORD code = GetLastError();
        unregister_unfinished_file(slot);
        // Only a taken name is worth another try; other errors are reported at once.
        if (code != ERROR_FILE_EXISTS)
            throw std::runtime_error("cannot make a temporary file in " + text_of(folder) + ": " +
                                     windows_error_text(code));
    }
    throw std::runtime_error("cannot make a temporary file in " + text_of(folder));
}

temporary_file::~temporary_file() {
    unregister_unfinished_file(slot_);
    DeleteFileW(wide_from_utf8(path_).c_str());
}

} // namespace tessivane
