#pragma once

#include <string>
#include <vector>

namespace tessivane {

// A file of a run that its photo table may never replace, and what it is to the run.
struct run_file {
    std::string path;
    std::string role; // "the observation file", "its backup", ...
};

// Throws std::runtime_error when the photo table's path names one of the run's files (the same
// file where both exist, else the same absolute path) or something that is not a regular file,
// such as a folder; called before the run writes anything.
void refuse_photo_table_over(const std::string& table, const std::vector<run_file>& files);

} // namespace tessivane
