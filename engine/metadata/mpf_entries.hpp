#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessivane::metadata {

// An MPF block with its image entries set for a copy, or why they cannot be.
struct mpf_with_entries {
    std::string bytes;
    std::string problem;
};

// The MPF block (what follows "MPF\0" in its APP2 segment) of a copy whose segments changed size:
// the other images' offsets, which count from the block's start, moved by how far those images
// moved away from it, and the first image's size by how much that image grew; every other byte
// as it was.
mpf_with_entries move_mpf_entries(std::string_view mpf, std::int64_t images_moved,
                                  std::int64_t first_grew);

} // namespace tessivane::metadata
