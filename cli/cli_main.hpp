#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tessivane {

// Exit statuses of the command line; with several files the largest applies.
enum cli_status { cli_finished = 0, cli_warning = 1, cli_failed = 2, cli_usage = 64 };

// Runs the command line on its arguments (without the program name) and returns its exit status.
int run_cli(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
            bool redraw_in_place);

} // namespace tessivane
