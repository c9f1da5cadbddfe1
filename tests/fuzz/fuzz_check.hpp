#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tessivane::fuzzing {

// Ends the fuzzer with a finding when a property does not hold.
inline void require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", what.c_str());
    std::abort();
}

} // namespace tessivane::fuzzing
