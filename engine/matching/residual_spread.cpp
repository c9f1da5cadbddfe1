#include "residual_spread.hpp"

#include "clock_rate.hpp"
#include "pairing_analysis.hpp"

#include <algorithm>
#include <cmath>

namespace tessivane::matching {

namespace {

// How widely the sub-second pairs' residuals under an offset spread: the median distance from
// their median, and how many pairs it rests on (none with fewer than eight).
struct residual_spread_of {
    long long median_distance = -1;
    std::size_t pairs = 0;
};

residual_spread_of residual_spread(const search_space& s, long long offset) {
    const std::vector<long long> choice = one_best_pairing(s, offset);
    std::vector<long long> residuals;
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p] >= 0 && s.photo_width[p] == 0)
            residuals.push_back(s.photo_start[p] - s.mark[std::size_t(choice[p])] - offset);
    if (residuals.size() < 8) return {};
    const long long centre = median_of(residuals);
    for (long long& r : residuals)
        r = std::abs(r - centre);
    return {median_of(residuals), residuals.size()};
}

} // namespace

// Of several offsets that pair as many, the
// one whose pairs agree most closely gives it: a pairing a shot off pairs as many under a loose
// tolerance, but with residuals as wide as the trigger's interval varies.
long long residual_tolerance(const clock_try& t) {
    long long tightest = t.space.tolerance;
    const std::vector<long long>& offsets = t.found.offsets;
    const std::size_t step = std::max<std::size_t>(1, offsets.size() / 64);
    for (std::size_t k = 0; k < offsets.size(); k += step) {
        const long long offset = offsets[k];
        std::vector<long long> residuals;
        const std::vector<long long> choice = one_best_pairing(t.space, offset);
        for (std::size_t p = 0; p < choice.size(); ++p)
            if (choice[p] >= 0 && t.space.photo_width[p] == 0)
                residuals.push_back(t.space.photo_start[p] - t.space.mark[std::size_t(choice[p])] -
                                    offset);
        if (residuals.size() < 8) continue;
        const long long centre = median_of(residuals);
        for (long long& r : residuals)
            r = std::abs(r - centre);
        std::sort(residuals.begin(), residuals.end());
        const long long high = residuals[residuals.size() * 98 / 100];
        tightest = std::min(tightest, std::max<long long>(3 * high + 2'000, 4'000));
    }
    return tightest;
}

// A pairing a shot off adds the trigger's interval's variation to the camera's
// own, so the truth is never the wider one; where the interval varies less than the camera's
// times, the spreads agree and the rival stays. The median distance of n residuals is known to
// within about a ninth of itself at n = 100 (1/sqrt(n)): wider by six such steps (at most
// twice as wide) is clearly wider, plus half a millisecond for times written to the
// millisecond.
bool spread_too_wide(const search_space& s, long long offset, long long best_spread) {
    if (best_spread < 0) return false;
    const residual_spread_of rival = residual_spread(s, offset);
    if (rival.median_distance < 0) return false;
    const double factor = std::min(2.0, 1.0 + 6.0 / std::sqrt(double(rival.pairs)));
    return double(rival.median_distance) > factor * double(best_spread) + 500.0;
}

// The mirror of spread_too_wide: the best pairing a shot off carries the trigger's variation.
bool spread_clearly_narrower(const search_space& s, long long offset, long long best_spread) {
    if (best_spread < 0) return false;
    const residual_spread_of rival = residual_spread(s, offset);
    if (rival.median_distance < 0) return false;
    const double factor = std::min(2.0, 1.0 + 6.0 / std::sqrt(double(rival.pairs)));
    return double(best_spread) > factor * double(rival.median_distance) + 500.0;
}

long long best_residual_spread(const std::vector<clock_try>& tries) {
    long long best_spread = -1;
    for (const clock_try& t : tries) {
        const std::vector<long long> best = undominated(t.space, t.found.offsets);
        const std::size_t step = std::max<std::size_t>(1, best.size() / 16);
        for (std::size_t k = 0; k < best.size(); k += step)
            best_spread = std::max(best_spread, residual_spread(t.space, best[k]).median_distance);
    }
    return best_spread;
}

} // namespace tessivane::matching
