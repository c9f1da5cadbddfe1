#pragma once

#include <string>
#include <string_view>

namespace tessivane {

// A file of the program's own in the system's folder for temporary files, made by an exclusive
// create under a name no one else holds, and removed when the object goes or a signal ends the
// program. Another program may replace it by renaming a file over it.
class temporary_file {
  public:
    // Makes the empty file "tessivane-XXXXXX" plus suffix; throws std::runtime_error if it cannot.
    explicit temporary_file(std::string_view suffix);
    // Removes the file, whatever it holds by then.
    ~temporary_file();
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    // The file's whole path.
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int folder_ = -1; // the folder, open, for the interrupt handlers (POSIX only)
    int slot_ = -1;   // where the name is registered for the interrupt handlers
};

} // namespace tessivane
