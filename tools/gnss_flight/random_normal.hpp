#pragma once

#include "../photo_flight/random_numbers.hpp"

#include <cmath>
#include <numbers>

namespace gnss_flight {

// Uniform and normal numbers from SplitMix64, the same on every run of a seed.
class random_normal {
  public:
    explicit random_normal(unsigned long long seed) : numbers_(seed) {}

    // A number in [0, 1).
    double uniform() { return double(numbers_.between(0, (1LL << 53) - 1)) / double(1LL << 53); }

    // A number between lowest and highest.
    double between(double lowest, double highest) {
        return lowest + (highest - lowest) * uniform();
    }

    // A whole number from lowest to highest, both included.
    long long whole(long long lowest, long long highest) {
        return numbers_.between(lowest, highest);
    }

    // A normal number of mean 0 and the given standard deviation (Box-Muller).
    double normal(double sigma) {
        const double u1 = 1.0 - uniform(), u2 = uniform();
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

  private:
    photo_flight::random_numbers numbers_;
};

} // namespace gnss_flight
