/*
 * Puts an upper limit on the pairs at each clock offset without trying a pairing. Photos are
 * counted per whole second, marks per second they can reach, and the smaller count of each second,
 * summed, is the limit. Fourier transforms give that sum for all whole-second shifts at once. The
 * transformed photo counts are made once and reused, while the marks are counted afresh for each
 * sub-second phase.
 */
#include "count_bound.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace tessivane::matching {

namespace {

// Longest series the bounds are taken over: beyond it the photos or marks span weeks.
constexpr std::size_t longest_series = std::size_t(1) << 23;

// A series of complex numbers kept as two arrays: plain arithmetic, no library calls per product.
struct series {
    std::vector<double> re, im;
    explicit series(std::size_t n) : re(n), im(n) {}
};

// An iterative radix-2 transform with its twiddles worked out once.
class transform {
  public:
    // n must be a power of two. Half a circle of angles serves all stages, each stepping through
    // it by n / len: with n = 8, the stage of length 4 uses entries 0 and 2, the angles 0 and 90
    // degrees.
    explicit transform(std::size_t n) : n_(n), cos_(n / 2), sin_(n / 2) {
        for (std::size_t k = 0; k < n / 2; ++k) {
            const double angle = 2 * std::numbers::pi * double(k) / double(n);
            cos_[k] = std::cos(angle);
            sin_[k] = std::sin(angle);
        }
    }
    void operator()(series& a, bool inverse) const {
        // j runs through i with its bits reversed: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6.
        // Swapping only where i < j keeps a pair from being swapped back.
        for (std::size_t i = 1, j = 0; i < n_; ++i) {
            std::size_t bit = n_ >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j) {
                std::swap(a.re[i], a.re[j]);
                std::swap(a.im[i], a.im[j]);
            }
        }
        const double sign = inverse ? 1.0 : -1.0;
        for (std::size_t len = 2; len <= n_; len <<= 1) {
            const std::size_t half = len / 2, stride = n_ / len;
            for (std::size_t i = 0; i < n_; i += len)
                for (std::size_t k = 0; k < half; ++k) {
                    const double wr = cos_[k * stride], wi = sign * sin_[k * stride];
                    const std::size_t u = i + k, v = i + k + half;
                    const double xr = a.re[v] * wr - a.im[v] * wi;
                    const double xi = a.re[v] * wi + a.im[v] * wr;
                    a.re[v] = a.re[u] - xr;
                    a.im[v] = a.im[u] - xi;
                    a.re[u] += xr;
                    a.im[u] += xi;
                }
        }
        if (inverse)
            for (std::size_t i = 0; i < n_; ++i) {
                a.re[i] /= double(n_);
                a.im[i] /= double(n_);
            }
    }

  private:
    std::size_t n_;
    std::vector<double> cos_, sin_;
};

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
    // Relies on photos in time order: the first and last kept seconds must be the extremes, or the
    // index below leaves the array.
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
    // The product series has photo_span + mark_span - 1 terms; a shorter n would wrap its end
    // round onto its start and mix shifts.
    std::size_t n = 1;
    while (n < std::size_t(photo_span + mark_span))
        n <<= 1;
    if (n > longest_series)
        throw std::runtime_error("the photos and marks span too long a time to be matched");

    // min(a, b) is the number of levels t >= 1 that both reach: one correlation per level.
    const transform fft(n);
    // With three photos and two marks in a second, levels 1 and 2 add one each and level 3
    // nothing: 2 = min(3, 2).
    std::vector<series> photo_levels;
    for (int t = 1; t <= levels; ++t) {
        series a(n);
        for (long long i = 0; i < photo_span; ++i)
            a.re[std::size_t(i)] = photos_in[std::size_t(i)] >= t ? 1.0 : 0.0;
        fft(a, false);
        photo_levels.push_back(std::move(a));
    }
    std::vector<int> marks_in(static_cast<std::size_t>(mark_span));
    for (long long phase = 0; phase < one_second; phase += cell) {
        std::fill(marks_in.begin(), marks_in.end(), 0);
        for (long long g : space.mark) {
            // The seconds whose photos this mark may fit at some offset in the cell. With phase 0,
            // a cell of 250'000 and a tolerance of 80'000, a mark at 5'900'000 counts in seconds 5
            // and 6. Counting it in both may loosen the bound but never makes it too low.
            const long long from = ceil_div(g + phase - one_second - space.tolerance, one_second);
            const long long to = floor_div(g + phase + cell + space.tolerance, one_second);
            for (long long j = from; j <= to; ++j)
                ++marks_in[std::size_t(j - first_reach)];
        }
        series sum(n), b(n);
        for (int t = 1; t <= levels; ++t) {
            std::fill(b.re.begin(), b.re.end(), 0.0);
            std::fill(b.im.begin(), b.im.end(), 0.0);
            // Stored backwards, so that the product of transforms, a convolution, lines up photo
            // and mark seconds by their difference instead of their sum.
            for (long long i = 0; i < mark_span; ++i)
                b.re[std::size_t(mark_span - 1 - i)] = marks_in[std::size_t(i)] >= t ? 1.0 : 0.0;
            fft(b, false);
            const series& a = photo_levels[std::size_t(t - 1)];
            for (std::size_t k = 0; k < n; ++k) {
                sum.re[k] += a.re[k] * b.re[k] - a.im[k] * b.im[k];
                sum.im[k] += a.re[k] * b.im[k] + a.im[k] * b.re[k];
            }
        }
        fft(sum, true);
        // sum[i] = photo seconds s against mark seconds j with s - j = K, a whole-second shift.
        for (std::size_t i = 0; i < std::size_t(photo_span + mark_span - 1); ++i) {
            // The true sums are whole numbers; rounding removes the transform's floating-point
            // error, which truncation could turn into a bound one too low.
            const long long bound = std::llround(sum.re[i]);
            if (bound <= 0) continue;
            // With photos from second 100, mark seconds from 98 and mark_span 5, i = 0 sets photo
            // second 100 against mark second 102, a shift of -2.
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
