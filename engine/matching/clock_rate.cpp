/*
 * Estimates how fast a camera's clock drifts against the marks, and thins out candidate offsets.
 * rate_from_stretches needs no pairs: it searches an offset in each of eight stretches of photos.
 * rate_from_pairs starts from the one-to-one pairing at a known offset. Both take the median of
 * the slopes between stretches, so a few bad stretches do not decide the rate, and both give 0
 * when there is too little to go on.
 */
#include "clock_rate.hpp"

#include "offset_search.hpp"

#include <algorithm>
#include <cstdlib>

namespace tessivane::matching {

namespace {

// The slope of value over time, per hour, kept within an hour per hour: offsets a day apart over
// a minute would not fit 64 bits, and a clock that far off is no rate anyway.
long long slope_per_hour(long long value_change, long long time_change) {
    // The product can exceed 64 bits. time_change must not be zero; the callers pass only spans of
    // more than a minute. An offset that grows by 50 ms in half an hour gives 100 ms per hour.
    const __int128 slope = __int128(value_change) * one_hour / time_change;
    return (long long)std::clamp<__int128>(slope, -one_hour, one_hour);
}

} // namespace

long long drift_over(long long rate_per_hour, long long span) {
    // At 100 ms per hour a span of 90 minutes drifts 150 ms. The clamp keeps the result within 64
    // bits when it is cast back.
    const __int128 drift = __int128(rate_per_hour) * span / one_hour;
    return (long long)std::clamp<__int128>(drift, -(__int128(1) << 62), __int128(1) << 62);
}

// Takes a copy because nth_element reorders it. The list must not be empty; of an even count the
// upper middle is taken, so 1, 2, 3, 4 gives 3.
long long median_of(std::vector<long long> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

long long rate_from_stretches(const search_space& all, long long guess, long long largest_offset) {
    constexpr std::size_t stretches = 8;
    const std::size_t photos = all.photo_start.size();
    if (photos < 10 * stretches) return 0;
    std::vector<long long> at, value;
    for (std::size_t k = 0; k < stretches; ++k) {
        search_space part;
        part.tolerance = all.tolerance;
        // These bounds leave no photo out and none twice: 83 photos are cut at 0, 10, 20, 31 and
        // so on up to 83. With at least 80 photos no stretch is empty, so front and back are there
        // to read.
        for (std::size_t p = k * photos / stretches; p < (k + 1) * photos / stretches; ++p) {
            part.photo_start.push_back(all.photo_start[p]);
            part.photo_width.push_back(all.photo_width[p]);
        }
        // An offset is photo time minus mark time, so subtracting the guess gives where the marks
        // should lie. Ten seconds on either side leave room for drift and an inexact guess. The
        // photos must be in time order for front and back to bound the stretch.
        const long long from = part.photo_start.front() - guess - 10 * one_second;
        const long long to = part.photo_start.back() - guess + 10 * one_second;
        for (long long m : all.mark)
            if (m >= from && m <= to) part.mark.push_back(m);
        if (part.mark.empty()) continue;
        const best_offsets found = search_offsets(part, largest_offset, 0);
        if (found.offsets.empty()) continue;
        const long long offset = found.offsets[found.offsets.size() / 2];
        // The middle of the stretch, put on the marks' clock.
        at.push_back((part.photo_start.front() + part.photo_start.back()) / 2 - offset);
        value.push_back(offset);
    }
    // Stretches a minute or less apart are left out, as a short span magnifies errors: 10 ms over
    // 60 s would already look like 600 ms per hour.
    std::vector<long long> slopes;
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            if (std::abs(at[j] - at[i]) > 60 * one_second)
                slopes.push_back(slope_per_hour(value[j] - value[i], at[j] - at[i]));
    // Three slopes take at least three stretches with an offset; two alone could not outvote a
    // wrong one.
    return slopes.size() < 3 ? 0 : median_of(slopes);
}

long long rate_from_pairs(const search_space& space, long long offset) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const std::vector<long long> choice = one_best_pairing(space, offset);
    // A negative choice means the photo got no mark.
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p] >= 0) pairs.emplace_back(p, std::size_t(choice[p]));
    constexpr std::size_t stretches = 8;
    if (pairs.size() < 2 * stretches) return 0;
    std::vector<long long> at, value;
    for (std::size_t k = 0; k < stretches; ++k) {
        std::vector<long long> times, differences;
        for (std::size_t i = k * pairs.size() / stretches; i < (k + 1) * pairs.size() / stretches;
             ++i) {
            const auto [p, m] = pairs[i];
            times.push_back(space.mark[m]);
            // Half the width is added to measure from the middle of the photo's time range.
            differences.push_back(space.photo_start[p] + space.photo_width[p] / 2 - space.mark[m]);
        }
        at.push_back(median_of(times));
        value.push_back(median_of(differences));
    }
    std::vector<long long> slopes;
    for (std::size_t i = 0; i < stretches; ++i)
        for (std::size_t j = i + 1; j < stretches; ++j)
            if (at[j] - at[i] > 60 * one_second)
                slopes.push_back(slope_per_hour(value[j] - value[i], at[j] - at[i]));
    return slopes.empty() ? 0 : median_of(slopes);
}

// Drops each offset whose next neighbour fits every pair it fits. Going up to the next offset
// loses a pair only if that pair's window closes in between. With offsets 100, 200 and 300 and one
// closing at 250, 100 is dropped, 200 is kept for that pair, and 300 is kept as the last of its
// group. Offsets and marks must both be in ascending order.
std::vector<long long> undominated(const search_space& space,
                                   const std::vector<long long>& offsets) {
    std::vector<long long> kept;
    for (std::size_t begin = 0; begin < offsets.size();) {
        // Offsets a second apart and more share no window: look at them apart.
        std::size_t end = begin + 1;
        while (end < offsets.size() && offsets[end] - offsets[end - 1] <= one_second)
            ++end;
        // Where windows close on a mark (the last offset at which a pair still fits).
        std::vector<long long> closings;
        // Only closings between the group's first and last offset matter, so the search takes just
        // the marks from top - high to top - low.
        const long long low = offsets[begin], high = offsets[end - 1];
        for (std::size_t p = 0; p < space.photo_start.size(); ++p) {
            const long long top = space.photo_start[p] + space.photo_width[p] + space.tolerance;
            auto it = std::lower_bound(space.mark.begin(), space.mark.end(), top - high);
            for (; it != space.mark.end() && *it <= top - low; ++it)
                closings.push_back(top - *it);
        }
        std::sort(closings.begin(), closings.end());
        for (std::size_t k = begin; k + 1 < end; ++k) {
            const auto closing = std::lower_bound(closings.begin(), closings.end(), offsets[k]);
            if (closing != closings.end() && *closing < offsets[k + 1]) kept.push_back(offsets[k]);
        }
        kept.push_back(offsets[end - 1]);
        begin = end;
    }
    return kept;
}

} // namespace tessivane::matching
