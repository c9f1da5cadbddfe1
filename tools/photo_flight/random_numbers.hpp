#pragma once

#include <cstdint>

namespace photo_flight {

// SplitMix64: the same numbers on every platform and compiler, unlike the standard distributions.
class random_numbers {
  public:
    explicit random_numbers(std::uint64_t seed) : state_(seed) {}

    // A number from lowest to highest, both included.
    long long between(long long lowest, long long highest) {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return lowest +
               static_cast<long long>(z % static_cast<std::uint64_t>(highest - lowest + 1));
    }

  private:
    std::uint64_t state_;
};

} // namespace photo_flight
