#pragma once

#include "mark_account.hpp"
#include "status_pane.hpp"

#include <string>
#include <vector>

namespace tessivane {

// A file of a run that its photo table may never replace, and what it is to the run.
struct run_file {
    std::string path;
    std::string role; // "the observation file", "its backup", ...
};

// What a run does with a folder of photos. The run calls it at three points and knows nothing
// else of photos; the photo step itself lives with the geotag step, which matches and reports.
class photo_step {
  public:
    virtual ~photo_step() = default;
    // Reads the photos, before the run writes anything; throws when the folder cannot be read.
    virtual void read_photos() = 0;
    // Throws std::runtime_error when the photo table of this observation file would replace one
    // of the run's files; called before the run writes anything.
    virtual void refuse_table_over(const std::string& observation_path,
                                   const std::vector<run_file>& files) = 0;
    // Matches the photos with the finished run's events and reports in the pane; writes the
    // photo table when the run writes files.
    virtual void report(status_pane& pane, bool write_files, const mark_account& account) = 0;
};

} // namespace tessivane
