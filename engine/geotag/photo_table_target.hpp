#pragma once

#include "photo_step.hpp"

#include <string>
#include <vector>

namespace tessivane::geotag {

// Throws std::runtime_error when the photo table's path names one of the run's files (the same
// file where both exist, else the same absolute path) or something that is not a regular file,
// such as a folder; called before the run writes anything.
void refuse_photo_table_over(const std::string& table, const std::vector<run_file>& files);

} // namespace tessivane::geotag
