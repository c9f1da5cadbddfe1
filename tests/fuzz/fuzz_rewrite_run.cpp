// A whole run on an arbitrary file and offset, held to the plain list rewrite of the tests, with
// small read blocks so that block edges fall anywhere, even inside lines. On every input:
// the input stays as it was, the backup is identical, an output exists only when the run
// finished, and no other file is left.

#include "fuzz_check.hpp"
#include "header_comment.hpp"
#include "process.hpp"
#include "reference_rewrite.hpp"
#include "test_support.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>

using namespace tessivane;
using namespace tessivane::fuzzing;
using namespace tessivane::testing;

namespace {

const temp_folder& folder() {
    static const temp_folder one;
    return one;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const long long offset = input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(-3000, 3000);
    const std::size_t block =
        input.ConsumeBool() ? std::size_t{4} << 20 : input.ConsumeIntegralInRange(1, 600);
    const std::string bytes = input.ConsumeRemainingBytesAsString();

    std::filesystem::remove_all(folder().path());
    std::filesystem::create_directories(folder().path());
    const std::string in = folder() / "f.obs", backup = folder() / "f_backup.obs",
                      out = folder() / ("f_" + std::to_string(offset) + "ms_offset.obs");
    write_bytes(in, bytes);

    rewrite_outcome run = outcome_of_run(in, offset, block);
    const bool finished = !run.failed && !run.warned;

    require(read_bytes(in) == bytes, "the input changed");
    require(read_bytes(backup) == bytes, "the backup differs from the input");
    require(exists(out) == finished, "an output exists although the run did not finish, or none");
    std::vector<std::string> expected_files{"f.obs", "f_backup.obs"};
    if (finished) expected_files.insert(expected_files.begin() + 1, out.substr(out.rfind('/') + 1));
    require(files_in(folder().path()) == expected_files, "a file was left behind");

    const rewrite_outcome plain = reference_rewrite(
        bytes, offset, comment_lines(manipulation_comment_text(offset, fixed_time)));
    require(run.failed == plain.failed && run.warned == plain.warned,
            "the run ended otherwise than the plain rewrite");
    // A failure's own line begins with a break when the pane's last line was not finished.
    if (run.failed && run.pane.ends_with("\n") && !plain.pane.ends_with("\n")) run.pane.pop_back();
    require(run.pane == plain.pane, "the pane differs from the plain rewrite's");
    require(run.output == plain.output, "the output differs from the plain rewrite's");
    return 0;
}
