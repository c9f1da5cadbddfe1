/*
 * Bounds from above how many photos can pair with marks, for clock offsets up to a largest one
 * either way, without pairing any. Photos are counted per whole second; for each phase within a
 * second, marks are counted in the seconds they can reach. Correlating the two series by fast
 * Fourier transform gives the bounds for the whole-second shifts together. A result covers offsets
 * at most one cell wide, and shifts with a zero bound are left out.
 */
#include "count_bound.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace tessivane::matching {

namespace {

using complex = std::complex<double>;

// Longest series the bounds are taken over: beyond it the photos or marks span weeks.
constexpr std::size_t longest_series = std::size_t(1) << 23;

// Works in place by radix 2, so the size must be a power of two. The forward transform is unscaled
// and the inverse divides by n, so the two in turn give back the input.
void fft(std::vector<complex>& a, bool inverse) {
    const std::size_t n = a.size();
    // Bit-reversed order: for n = 8, element 1 (001) changes places with 4 (100). Testing i < j
    // keeps a couple from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / double(len) * (inverse ? 1 : -1);
        const complex step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            complex w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    if (inverse)
        for (complex& x : a)
            x /= double(n);
}

} // namespace

std::vector<offset_range_bound> bounds_by_second(const search_space& space, long long cell,
                                                 long long largest_offset) {
    std::vector<offset_range_bound> ranges;
    if (space.photo_start.empty() || space.mark.empty()) return ranges;
    // Photo seconds: a photo's window lies within [s - tolerance, s + 1 s + tolerance] of the
    // second s its time falls in. Photos no offset in range brings near a mark count nowhere.
    const long long reach = largest_offset + 2 * one_second + space.tolerance;
    std::vector<long long> second;
    for (std::size_t p = 0; p < space.photo_start.size(); ++p) {
        const long long t = space.photo_start[p];
        if (t < space.mark.front() - reach || t > space.mark.back() + reach) continue;
        second.push_back(floor_div(t, one_second));
    }
    if (second.empty()) return ranges;
    // Needs photo_start in ascending order: front and back serve as the extremes, and s -
    // first_second indexes the array below.
    const long long first_second = second.front(), photo_span = second.back() - first_second + 1;
    std::vector<int> photos_in(std::size_t(photo_span), 0);
    for (long long s : second)
        ++photos_in[std::size_t(s - first_second)];
    const int levels = *std::max_element(photos_in.begin(), photos_in.end());

    const long long first_reach =
        floor_div(space.mark.front() - one_second - space.tolerance, one_second);
    const long long last_reach =
        ceil_div(space.mark.back() + one_second + cell + space.tolerance, one_second);
    const long long mark_span = last_reach - first_reach + 1;
    // With n no smaller than both spans together, the cyclic correlation cannot wrap round and add
    // one shift's count to another's.
    std::size_t n = 1;
    while (n < std::size_t(photo_span + mark_span))
        n <<= 1;
    if (n > longest_series)
        throw std::runtime_error("the photos and marks span too long a time to be matched");

    // min(a, b) is the number of levels t >= 1 that both reach: one correlation per level.
    std::vector<std::vector<complex>> photo_levels;
    for (int t = 1; t <= levels; ++t) {
        std::vector<complex> a(n);
        for (long long i = 0; i < photo_span; ++i)
            a[std::size_t(i)] = photos_in[std::size_t(i)] >= t ? 1.0 : 0.0;
        fft(a, false);
        photo_levels.push_back(std::move(a));
    }
    std::vector<int> marks_in(static_cast<std::size_t>(mark_span));
    // The cell must be positive for this loop to end. Ranges come out phase by phase, not in order
    // of offset.
    for (long long phase = 0; phase < one_second; phase += cell) {
        std::fill(marks_in.begin(), marks_in.end(), 0);
        for (long long g : space.mark) {
            // At phase 0, with a cell of 0.1 s and a tolerance of 0.25 s, a mark at 10.1 s counts
            // in seconds 9 and 10: 8.85 rounded up, 10.45 rounded down. That covers every offset
            // in the cell.
            const long long from = ceil_div(g + phase - one_second - space.tolerance, one_second);
            const long long to = floor_div(g + phase + cell + space.tolerance, one_second);
            for (long long j = from; j <= to; ++j)
                ++marks_in[std::size_t(j - first_reach)];
        }
        std::vector<complex> sum(n);
        for (int t = 1; t <= levels; ++t) {
            std::vector<complex> b(n);
            // Stored backwards, so that multiplying the transforms correlates the series. Three
            // photos against two marks meet on levels 1 and 2 only, which adds 2.
            for (long long i = 0; i < mark_span; ++i)
                b[std::size_t(mark_span - 1 - i)] = marks_in[std::size_t(i)] >= t ? 1.0 : 0.0;
            fft(b, false);
            for (std::size_t k = 0; k < n; ++k)
                sum[k] += photo_levels[std::size_t(t - 1)][k] * b[k];
        }
        fft(sum, true);
        // sum[i] = photo seconds s against mark seconds j with s - j = K, a whole-second shift.
        for (std::size_t i = 0; i < std::size_t(photo_span + mark_span - 1); ++i) {
            // Exact sums are whole numbers; rounding removes the floating-point error before the
            // test for zero.
            const long long bound = std::llround(sum[i].real());
            if (bound <= 0) continue;
            const long long shift = first_second - first_reach - (mark_span - 1) + (long long)(i);
            const long long low = shift * one_second + phase;
            const long long high = low + cell;
            if (high < -largest_offset || low > largest_offset) continue;
            ranges.push_back({std::max(low, -largest_offset), std::min(high, largest_offset),
                              std::size_t(bound)});
        }
    }
    return ranges;
}

} // namespace tessivane::matching
