/*
 * Runs the command line inside the test process and hands back its exit status and printed text.
 * Both streams are temporary files, read back into strings once the run has returned.
 */
#include "cli_support.hpp"

#include "cli_main.hpp"
#include "converter.hpp"

#include <cstdio>

namespace tessivane::testing {

namespace {

std::string contents_of(std::FILE* file) {
    std::string text;
    std::rewind(file);
    // An int keeps the byte 0xFF apart from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    return text;
}

} // namespace

cli_result run_cli_with(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run_cli(args, out, err, false);
    // Read before closing, which deletes the temporary files.
    cli_result result{status, contents_of(out), contents_of(err)};
    std::fclose(out);
    std::fclose(err);
    return result;
}

std::string cli_program() {
    return program_folder() + "/tessivane-cli";
}

} // namespace tessivane::testing
