#include "hidden_shots.hpp"

#include <algorithm>
#include <cstdlib>

namespace tessivane::matching {

void doubt_beside_hidden_shots(const search_space& s, long long low, long long high,
                               long long usual, const mark_choice& choice,
                               std::vector<bool>& photo_doubt, std::vector<bool>& mark_doubt) {
    const long long margin = usual / 50 + 1'000;
    const auto holds = [&](std::size_t p, long long at) {
        return at >= s.photo_start[p] - s.tolerance - high - margin &&
               at <= s.photo_start[p] + s.photo_width[p] + s.tolerance - low + margin;
    };
    const auto no_mark_within = [&](long long at, long long radius) {
        const auto next = std::lower_bound(s.mark.begin(), s.mark.end(), at - radius);
        return next == s.mark.end() || *next > at + radius;
    };
    const auto no_mark_near = [&](long long at) { return no_mark_within(at, usual / 2); };
    // A photo given no mark may itself be the photo of a shot next to `at` whose trigger was
    // lost too: then it claims neither.
    const auto may_be_another_shots = [&](std::size_t q, long long at) {
        for (const long long other : {at - usual, at + usual})
            if (holds(q, other) && no_mark_near(other)) return true;
        return false;
    };
    // Photos are in time order: those whose window may hold `at` lie within a second or two.
    const auto photo_of_its_own = [&](std::size_t p, long long at) {
        const long long earliest = at + low - s.tolerance - one_second - 2 * margin;
        auto q =
            std::size_t(std::lower_bound(s.photo_start.begin(), s.photo_start.end(), earliest) -
                        s.photo_start.begin());
        for (; q < s.photo_start.size() && s.photo_start[q] <= at + high + s.tolerance + margin;
             ++q)
            if (q != p && !choice[q] && !photo_doubt[q] && holds(q, at) &&
                !may_be_another_shots(q, at))
                return true;
        return false;
    };
    const long long off_beat = std::max(usual / 8, s.tolerance);
    std::size_t beats = 0;
    for (std::size_t m = 1; m < s.mark.size(); ++m)
        beats += std::abs(s.mark[m] - s.mark[m - 1] - usual) <= off_beat;
    const bool on_beat = 2 * beats >= s.mark.size();
    for (std::size_t p = 0; p < s.photo_start.size(); ++p) {
        if (s.photo_width[p] == 0 || !choice[p] || photo_doubt[p]) continue;
        const std::size_t m = *choice[p];
        for (const long long shot : {s.mark[m] - usual, s.mark[m] + usual})
            if (holds(p, shot) && no_mark_near(shot) && !photo_of_its_own(p, shot)) {
                photo_doubt[p] = true;
                mark_doubt[m] = true;
            }
        // Where the triggers keep a beat, a gap to the next mark (or from the previous one) that
        // is no whole number of usual intervals hides a shot off the beat, a burst's: the usual
        // interval before the next mark (after the previous one), where no mark lies.
        if (!on_beat) continue;
        std::vector<long long> hidden;
        if (m + 1 < s.mark.size()) hidden.push_back(s.mark[m + 1] - usual);
        if (m > 0) hidden.push_back(s.mark[m - 1] + usual);
        for (const long long shot : hidden)
            if (holds(p, shot) && no_mark_within(shot, off_beat) && !photo_of_its_own(p, shot)) {
                photo_doubt[p] = true;
                mark_doubt[m] = true;
            }
    }
}

} // namespace tessivane::matching
