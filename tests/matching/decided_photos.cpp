#include "decided_photos.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace flight_truth {

using namespace std::chrono;

namespace {

struct judged_photo {
    long long start = 0, width = 0; // microseconds from the origin
    std::size_t index = 0;
    long long key = 0;
};

} // namespace

std::vector<int> decided_marks(const std::vector<tessivane::matching::photo_shot>& photos,
                               const std::vector<long long>& order_key,
                               const std::vector<tessivane::matching::camera_mark>& marks,
                               microseconds tolerance, const judged_clock& clock) {
    std::vector<judged_photo> ps;
    for (std::size_t i = 0; i < photos.size(); ++i)
        ps.push_back({(photos[i].camera_time - clock.origin).count(),
                      photos[i].has_subseconds ? 0 : 1'000'000, i, order_key[i]});
    std::sort(ps.begin(), ps.end(), [](const judged_photo& a, const judged_photo& b) {
        return a.start != b.start ? a.start < b.start : a.key < b.key;
    });
    std::vector<long long> g;
    std::vector<int> number;
    for (const tessivane::matching::camera_mark& m : marks) {
        const double since = double((m.time - clock.origin).count());
        g.push_back(std::llround(since + since * clock.seconds_per_hour / 3600.0));
        number.push_back(m.number);
    }
    const std::size_t P = ps.size(), M = g.size();
    const long long tol = tolerance.count();
    const auto fits = [&](std::size_t i, std::size_t j, long long o) {
        return g[j] + o >= ps[i].start - tol && g[j] + o <= ps[i].start + ps[i].width + tol;
    };
    // Which marks fit which photos changes only where a window starts to take in a mark or has
    // just let one go: every offset between two such points allows the same pairings.
    std::vector<long long> offsets;
    for (std::size_t i = 0; i < P; ++i)
        for (std::size_t j = 0; j < M; ++j)
            for (const long long o :
                 {ps[i].start - tol - g[j], ps[i].start + ps[i].width + tol - g[j] + 1})
                if (std::llabs(o - clock.offset.count()) <= clock.band.count())
                    offsets.push_back(o);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());

    // Per offset: F[i][j] the most pairs of the first i photos with the first j marks, G the
    // same for the photos from i and marks from j.
    std::vector<int> F((P + 1) * (M + 1)), G((P + 2) * (M + 2));
    const auto f = [&](std::size_t i, std::size_t j) -> int& { return F[i * (M + 1) + j]; };
    const auto gg = [&](std::size_t i, std::size_t j) -> int& { return G[i * (M + 2) + j]; };
    const bool whole =
        std::all_of(ps.begin(), ps.end(), [](const judged_photo& p) { return p.width > 0; });
    // Rivals: the best pairings of clocks up to `slack` pairs short, more the more photos and
    // marks the best pairing leaves unexplained (here all of them, so a slack at least the
    // matching's); whole seconds at least one, two where a second is wider than the time
    // between marks (a lost photo and a lost trigger several shots apart let a pairing a shot
    // off between them gain a pair), and there every offset near a best one.
    int slack = 0, trade = 0;
    long long usual = 0; // the median time between marks
    if (M > 2) {
        std::vector<long long> gaps;
        for (std::size_t j = 1; j < M; ++j)
            gaps.push_back(g[j] - g[j - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
        usual = gaps[gaps.size() / 2];
    }
    const bool crowded = whole && M > 2 && usual < 1'000'000 + 2 * tol;
    struct seen {
        int kind = 0; // 0 unknown, 1 none, 2 mark, 3 undecided
        std::size_t mark = 0;
    };
    std::vector<seen> fate(P);
    std::vector<long long> best_offsets;
    int best = 0;
    // Passes: the best count; the fates under the best offsets; the rivals one pair short.
    for (int pass = 0; pass < 3; ++pass)
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const long long o = offsets[k];
            for (std::size_t i = 0; i <= P; ++i)
                for (std::size_t j = 0; j <= M; ++j)
                    f(i, j) = (i == 0 || j == 0)
                                  ? 0
                                  : std::max({f(i - 1, j), f(i, j - 1),
                                              f(i - 1, j - 1) + (fits(i - 1, j - 1, o) ? 1 : 0)});
            const int most = f(P, M);
            if (pass == 0) {
                best = std::max(best, most);
                if (k + 1 < offsets.size()) continue;
                const double unexplained = double(P + M - 2 * std::size_t(best)) / double(P + M);
                slack = whole ? (crowded ? 2 : 1) : (unexplained < 0.03 ? 0 : 1);
                for (double chance = unexplained * unexplained;
                     slack > 0 && chance > 1e-3 && slack < 6; ++slack)
                    chance *= unexplained;
                // A pairing a shot off gains and loses pairs at lost photos and triggers as a
                // walk does, over a stretch of up to 150 shots.
                const double photos_lost = 1.0 - double(best) / double(M);
                const double marks_lost = 1.0 - double(best) / double(P);
                const double spread =
                    std::sqrt(2 * photos_lost * (1 - photos_lost) * marks_lost * (1 - marks_lost) *
                              std::min<double>({double(P), double(M), 150.0}));
                slack = std::max(slack, int(std::ceil(2.5 * spread)));
                continue;
            }
            // Where a second holds two marks, a pairing may trade a lost photo and a lost trigger
            // several shots apart for a pair: offsets up to half a second from a best one are
            // rivals while they pair no fewer than such trades allow (the seconds holding two
            // marks under a best offset times the share of photos or marks left unpaired, and
            // two and a half spreads of that).
            if (pass == 2 && k == 0 && crowded && !best_offsets.empty()) {
                std::size_t two_marks = 0;
                for (std::size_t i = 0; i < P; ++i) {
                    std::size_t held = 0;
                    for (std::size_t j = 0; j < M; ++j)
                        held += fits(i, j, best_offsets.front());
                    two_marks += held >= 2;
                }
                const double share =
                    double(std::min(P, M) - std::size_t(best) + 1) / double(std::min(P, M));
                const double gain = double(two_marks) * share;
                trade = int(std::ceil(gain + 2.5 * std::sqrt(gain)));
            }
            const bool beside_best =
                crowded && most + trade >= best &&
                std::any_of(best_offsets.begin(), best_offsets.end(),
                            [&](long long b) { return std::llabs(o - b) <= 500'000 + tol; });
            if (best == 0 || (pass == 1 && most != best) ||
                (pass == 2 && (most == best || (most + slack < best && !beside_best))))
                continue;
            if (pass == 1) best_offsets.push_back(o);
            std::fill(G.begin(), G.end(), 0);
            for (std::size_t i = P; i-- > 0;)
                for (std::size_t j = M; j-- > 0;)
                    gg(i, j) = std::max(
                        {gg(i + 1, j), gg(i, j + 1), gg(i + 1, j + 1) + (fits(i, j, o) ? 1 : 0)});
            std::vector<bool> taken(M);
            for (std::size_t i = 0; i < P; ++i)
                for (std::size_t j = 0; j < M; ++j)
                    if (fits(i, j, o) && f(i, j) + 1 + gg(i + 1, j + 1) == most) taken[j] = true;
            bool far = true;
            for (long long b : best_offsets)
                far = far && std::llabs(b - o) > 250'000;
            for (std::size_t i = 0; i < P; ++i) {
                std::vector<std::size_t> usable;
                for (std::size_t j = 0; j < M; ++j)
                    if (fits(i, j, o) && f(i, j) + 1 + gg(i + 1, j + 1) == most)
                        usable.push_back(j);
                bool skippable = false;
                for (std::size_t j = 0; j <= M && !skippable; ++j)
                    skippable = f(i, j) + gg(i + 1, j) == most;
                if (pass == 2) {
                    if (fate[i].kind != 2) continue;
                    const bool other =
                        std::any_of(usable.begin(), usable.end(),
                                    [&](std::size_t j) { return j != fate[i].mark; });
                    const bool left_out = usable.empty() || skippable;
                    if (other || (left_out && (far || taken[fate[i].mark]))) fate[i].kind = 3;
                    continue;
                }
                // A whole second with another mark one pair short is not decided.
                std::size_t nearly = 0;
                for (std::size_t j = 0; j < M; ++j)
                    if (whole && fits(i, j, o) && f(i, j) + 1 + gg(i + 1, j + 1) + 1 >= most)
                        ++nearly;
                seen now;
                now.kind =
                    usable.empty() ? 1 : (usable.size() == 1 && nearly <= 1 && !skippable ? 2 : 3);
                now.mark = usable.empty() ? 0 : usable.front();
                if (fate[i].kind == 0)
                    fate[i] = now;
                else if (fate[i].kind != now.kind || (now.kind == 2 && fate[i].mark != now.mark))
                    fate[i].kind = 3;
            }
        }
    // A whole second that holds, at some best offset, the time a usual interval from its mark
    // where no mark is may be the photo of a shot whose trigger was lost (its mark's own photo
    // lost), unless a photo given no mark holds that time too.
    if (whole && M > 2) {
        const auto holds = [&](std::size_t i, long long at, long long o) {
            return at + o >= ps[i].start - tol && at + o <= ps[i].start + ps[i].width + tol;
        };
        for (std::size_t i = 0; i < P; ++i) {
            if (fate[i].kind != 2) continue;
            for (const long long at : {g[fate[i].mark] - usual, g[fate[i].mark] + usual}) {
                const bool marked = std::any_of(g.begin(), g.end(), [&](long long m) {
                    return std::llabs(m - at) <= usual / 2;
                });
                if (marked) continue;
                for (long long o : best_offsets) {
                    if (!holds(i, at, o)) continue;
                    bool claimed = false;
                    // A photo given no mark claims that time unless it may be the photo of
                    // another shot without a mark next to it.
                    const auto unmarked = [&](long long t) {
                        return std::none_of(g.begin(), g.end(), [&](long long m) {
                            return std::llabs(m - t) <= usual / 2;
                        });
                    };
                    for (std::size_t k = 0; k < P && !claimed; ++k)
                        claimed = k != i && fate[k].kind == 1 && holds(k, at, o) &&
                                  !(holds(k, at - usual, o) && unmarked(at - usual)) &&
                                  !(holds(k, at + usual, o) && unmarked(at + usual));
                    if (!claimed) fate[i].kind = 3;
                }
            }
        }
    }
    // A camera that shoots bursts (two photos of one second, marks more than a second and a bit
    // apart): a photo right after a number the camera did not save may be a burst shot whose
    // trigger was lost, its mark the unsaved photo's.
    bool bursts = false;
    if (whole && M > 2 && usual >= 1'000'000 + 2 * tol)
        for (std::size_t i = 1; i < P; ++i)
            bursts = bursts || ps[i].start == ps[i - 1].start;
    std::vector<int> decided(photos.size(), 0);
    for (std::size_t i = 0; i < P; ++i) {
        if (fate[i].kind != 2) continue;
        if (bursts && i > 0 && ps[i].key - ps[i - 1].key > 1) continue;
        // Photos of one time that nothing orders can swap their marks.
        const bool tied =
            (i > 0 && ps[i - 1].start == ps[i].start && ps[i - 1].key == ps[i].key) ||
            (i + 1 < P && ps[i + 1].start == ps[i].start && ps[i + 1].key == ps[i].key);
        if (!tied) decided[ps[i].index] = number[fate[i].mark];
    }
    return decided;
}

} // namespace flight_truth
