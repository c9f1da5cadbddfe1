#pragma once

#include "mark_account.hpp"
#include "photo_step.hpp"
#include "run_view.hpp"

#include <functional>
#include <memory>
#include <string>

namespace tessivane {

// How a run ended when it did not fail (a failure is thrown).
enum class run_outcome { finished, stopped_by_warning };

// What a run takes from its surroundings rather than from the view.
struct run_context {
    std::string script_path;                 // folder of the running program, for the converter
    std::function<std::string()> local_time; // "YYYY-MM-DD hh:mm:ss" for the comment line
    std::size_t block_size = std::size_t{4} << 20; // how much of the file is read at once
    // Where the run puts its account of every time mark; with one, lines are counted.
    mark_account* account = nullptr;
    // Without writing, a run reads and places but leaves no backup and no output.
    bool write_files = true;
    // The photos to match with the run's events once it has finished; none without.
    std::shared_ptr<photo_step> photos{};
    // Where a run that wrote its output puts that file's path, if anywhere.
    std::string* written_output = nullptr;
};

// One run: backs up the observation file, drops invalid time marks, shifts the valid ones (or the
// flight record's events) and writes the output beside the input. A run failure is reported in
// the pane and then thrown as std::runtime_error; run_cancelled passes through untouched.
run_outcome process(run_view& view, const run_context& context);

} // namespace tessivane
