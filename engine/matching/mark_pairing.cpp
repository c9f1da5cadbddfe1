#include "mark_pairing.hpp"

#include <algorithm>

namespace tessivane::matching {

namespace {

// What a pair is worth: more than any residual inside a window, so the number of pairs counts
// first and the residuals decide between pairings of as many pairs.
constexpr long long pair_worth = 10'000'000;

struct pair_link {
    std::size_t photo = 0;
    std::size_t mark = 0;
    std::ptrdiff_t before = -1; // the link of the pair before, or -1
};

// The best pairing so far that ends with a given mark.
struct pairing_state {
    std::ptrdiff_t last_mark = -1;
    long long worth = 0;
    std::ptrdiff_t link = -1;
};

// Keeps, in mark order, only states worth more than every state ending on an earlier mark.
void keep_undominated(std::vector<pairing_state>& states) {
    std::sort(states.begin(), states.end(), [](const pairing_state& a, const pairing_state& b) {
        return a.last_mark != b.last_mark ? a.last_mark < b.last_mark : a.worth > b.worth;
    });
    std::vector<pairing_state> kept;
    for (const pairing_state& s : states)
        if (kept.empty() || s.worth > kept.back().worth) {
            if (!kept.empty() && kept.back().last_mark == s.last_mark) continue;
            kept.push_back(s);
        }
    states.swap(kept);
}

} // namespace

mark_choice pair_in_time_order(const std::vector<dated_photo>& photos, const mark_times& marks,
                               microseconds offset, microseconds tolerance,
                               const std::vector<bool>& photo_taken,
                               const std::vector<bool>& mark_taken) {
    std::vector<pair_link> links;
    std::vector<pairing_state> states{{}};
    for (std::size_t p = 0; p < photos.size(); ++p) {
        if (photo_taken[p]) continue;
        const auto [first, last] = mark_window(photos[p], offset, tolerance);
        std::vector<pairing_state> added;
        for (auto m =
                 std::size_t(std::lower_bound(marks.begin(), marks.end(), first) - marks.begin());
             m < marks.size() && marks[m] <= last; ++m) {
            if (mark_taken[m]) continue;
            if (added.empty()) {
                // Windows open in time order, so later photos take no mark before this one: of
                // the states ending before it only the best, the last, still matters.
                auto later =
                    std::partition_point(states.begin(), states.end(), [&](const pairing_state& s) {
                        return s.last_mark < std::ptrdiff_t(m);
                    });
                if (later - states.begin() > 1) states.erase(states.begin(), later - 1);
            }
            const auto later =
                std::partition_point(states.begin(), states.end(), [&](const pairing_state& s) {
                    return s.last_mark < std::ptrdiff_t(m);
                });
            const pairing_state& before = *(later - 1);
            const long long residual = abs(photo_residual(photos[p], marks[m], offset)).count();
            links.push_back({p, m, before.link});
            added.push_back({std::ptrdiff_t(m), before.worth + pair_worth - residual,
                             std::ptrdiff_t(links.size() - 1)});
        }
        if (added.empty()) continue;
        states.insert(states.end(), added.begin(), added.end());
        keep_undominated(states);
    }
    mark_choice choice(photos.size());
    for (std::ptrdiff_t l = states.back().link; l >= 0; l = links[std::size_t(l)].before)
        choice[links[std::size_t(l)].photo] = links[std::size_t(l)].mark;
    return choice;
}

std::vector<std::pair<std::size_t, std::size_t>> pairs_of(const mark_choice& choice) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t p = 0; p < choice.size(); ++p)
        if (choice[p]) pairs.emplace_back(p, *choice[p]);
    return pairs;
}

microseconds median_residual(const std::vector<dated_photo>& photos, const mark_times& marks,
                             const mark_choice& choice, microseconds offset) {
    std::vector<microseconds> residuals;
    for (const auto& [photo, mark] : pairs_of(choice))
        residuals.push_back(abs(photo_residual(photos[photo], marks[mark], offset)));
    if (residuals.empty()) return microseconds(0);
    const auto middle = residuals.begin() + std::ptrdiff_t(residuals.size() / 2);
    std::nth_element(residuals.begin(), middle, residuals.end());
    return *middle;
}

} // namespace tessivane::matching
