#pragma once

#include <string>

namespace tessivane::testing {

// What a rewrite run leaves behind.
struct rewrite_outcome {
    std::string pane;   // for a failure: the pane before its "run failed" line
    std::string output; // empty unless finished
    bool warned = false;
    bool failed = false;
};

// The rewrite done the plain way, on a list of all lines with an insertion per event, so the
// streaming run can be checked against it.
rewrite_outcome reference_rewrite(const std::string& bytes, long long offset,
                                  const std::string& comment_lines);

// The same account of the real run on the file at path (its output named for the offset), read
// in blocks of block_size bytes.
rewrite_outcome outcome_of_run(const std::string& path, long long offset, std::size_t block_size);

} // namespace tessivane::testing
