#pragma once

#include "clock_try.hpp"

namespace tessivane::matching {

// The tolerance that keeps the sub-second pairs of a try and tells a bounce from the true mark.
long long residual_tolerance(const clock_try& t);

// Whether a rival with fewer pairs than the best is no rival: its sub-second residuals under
// offset spread clearly wider than best_spread (-1: not known).
bool spread_too_wide(const search_space& s, long long offset, long long best_spread);

// Whether a pairing under offset, however few pairs it makes, may be the truth the best is not:
// its sub-second residuals spread clearly narrower than best_spread (-1: not known).
bool spread_clearly_narrower(const search_space& s, long long offset, long long best_spread);

// How widely the sub-second residuals of the best pairings of these tries spread: the widest of
// them.
long long best_residual_spread(const std::vector<clock_try>& tries);

} // namespace tessivane::matching
