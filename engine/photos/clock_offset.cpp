#include "clock_offset.hpp"

#include <algorithm>
#include <cstdlib>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

constexpr microseconds largest_offset = hours(24) + seconds(1);
// Photos whose differences to every mark propose offsets: enough for a clear majority, few enough
// that the proposals stay a small multiple of the marks.
constexpr std::size_t sampled_photos = 24;
// Offsets scored on all photos at most; only regular intervals over a long span need many.
constexpr std::size_t most_offsets_scored = 256;
// Photos are scored in strides, so a wrong offset meets its misses early wherever they are.
constexpr std::size_t scoring_stride = 16;

std::vector<std::size_t> spread_sample(std::size_t count, std::size_t wanted) {
    std::vector<std::size_t> sample;
    if (count <= wanted) {
        for (std::size_t i = 0; i < count; ++i)
            sample.push_back(i);
        return sample;
    }
    for (std::size_t k = 0; k < wanted; ++k)
        sample.push_back(k * (count - 1) / (wanted - 1));
    return sample;
}

bool has_mark(const dated_photo& photo, const mark_times& marks, microseconds offset,
              microseconds tolerance) {
    const auto [first, last] = mark_window(photo, offset, tolerance);
    const auto it = std::lower_bound(marks.begin(), marks.end(), first);
    return it != marks.end() && *it <= last;
}

// The photos that find a mark; once more than allowed_misses photos have none the count stops
// short and is below what any offset worth keeping scores.
std::size_t photos_with_mark(const std::vector<dated_photo>& photos, const mark_times& marks,
                             microseconds offset, microseconds tolerance,
                             std::size_t allowed_misses) {
    std::size_t misses = 0;
    for (std::size_t start = 0; start < scoring_stride; ++start)
        for (std::size_t i = start; i < photos.size(); i += scoring_stride)
            if (!has_mark(photos[i], marks, offset, tolerance) && ++misses > allowed_misses)
                return photos.size() - misses;
    return photos.size() - misses;
}

struct vote_cluster {
    microseconds centre{};
    std::size_t votes = 0;
    std::size_t reach = 0; // photos that can meet a mark at all under this offset
};

// Differences between sampled photos and every mark, gathered into clusters one width wide: the
// true offset gathers one vote per sampled photo that has a mark.
std::vector<vote_cluster> vote_clusters(const std::vector<dated_photo>& photos,
                                        const mark_times& marks, microseconds width) {
    std::vector<microseconds> votes;
    const std::vector<std::size_t> sample = spread_sample(photos.size(), sampled_photos);
    votes.reserve(sample.size() * marks.size());
    for (std::size_t i : sample) {
        const date_time middle = photo_middle(photos[i]);
        for (date_time mark : marks) {
            const microseconds vote = middle - mark;
            if (abs(vote) <= largest_offset) votes.push_back(vote);
        }
    }
    std::sort(votes.begin(), votes.end());
    std::vector<std::size_t> in_window(votes.size());
    std::size_t most = 0;
    for (std::size_t left = 0, right = 0; left < votes.size(); ++left) {
        while (right < votes.size() && votes[right] <= votes[left] + width)
            ++right;
        in_window[left] = right - left;
        most = std::max(most, in_window[left]);
    }
    const std::size_t fewest = std::max<std::size_t>(1, (most + 1) / 2);
    std::vector<vote_cluster> clusters;
    std::size_t i = 0;
    while (i < votes.size()) {
        if (in_window[i] < fewest) {
            ++i;
            continue;
        }
        std::size_t best = i;
        for (std::size_t j = i; j < votes.size() && votes[j] <= votes[i] + width; ++j)
            if (in_window[j] > in_window[best]) best = j;
        const std::size_t last = best + in_window[best] - 1;
        clusters.push_back({(votes[best] + votes[last]) / 2, in_window[best], 0});
        i = last + 1;
    }
    return clusters;
}

// How many photos lie where a mark can be under an offset: no offset scores more.
std::size_t photos_in_reach(const std::vector<dated_photo>& photos, const mark_times& marks,
                            microseconds offset, microseconds tolerance) {
    const date_time first = marks.front() + offset - tolerance - seconds(1);
    const date_time last = marks.back() + offset + tolerance;
    const auto by_time = [](const dated_photo& p, date_time t) { return p.time < t; };
    const auto begin = std::lower_bound(photos.begin(), photos.end(), first, by_time);
    const auto end = std::upper_bound(photos.begin(), photos.end(), last,
                                      [](date_time t, const dated_photo& p) { return t < p.time; });
    return begin < end ? std::size_t(end - begin) : 0;
}

} // namespace

microseconds vote_width(const std::vector<dated_photo>& photos, microseconds tolerance) {
    const bool any_whole_second = std::any_of(photos.begin(), photos.end(),
                                              [](const dated_photo& p) { return p.whole_second; });
    return 2 * tolerance + (any_whole_second ? seconds(1) : seconds(0));
}

std::vector<offset_candidate> likeliest_offsets(const std::vector<dated_photo>& photos,
                                                const mark_times& marks, microseconds tolerance) {
    if (photos.empty() || marks.empty()) return {};
    std::vector<vote_cluster> clusters =
        vote_clusters(photos, marks, vote_width(photos, tolerance));
    for (vote_cluster& c : clusters)
        c.reach = photos_in_reach(photos, marks, c.centre, tolerance);
    std::sort(clusters.begin(), clusters.end(), [](const vote_cluster& a, const vote_cluster& b) {
        return a.reach != b.reach ? a.reach > b.reach : a.votes > b.votes;
    });
    std::vector<offset_candidate> scored;
    std::size_t best = 0;
    for (std::size_t k = 0; k < clusters.size() && k < most_offsets_scored; ++k) {
        if (clusters[k].reach + 1 < best) break;
        const std::size_t allowed_misses = photos.size() + 1 - std::max<std::size_t>(best, 1);
        const std::size_t score =
            photos_with_mark(photos, marks, clusters[k].centre, tolerance, allowed_misses);
        best = std::max(best, score);
        if (score > 0 && score + 1 >= best) scored.push_back({clusters[k].centre, score});
    }
    std::erase_if(scored, [&](const offset_candidate& c) { return c.photos_with_mark + 1 < best; });
    std::stable_sort(scored.begin(), scored.end(),
                     [](const offset_candidate& a, const offset_candidate& b) {
                         return a.photos_with_mark > b.photos_with_mark;
                     });
    return scored;
}

microseconds fitted_offset(const std::vector<dated_photo>& photos, const mark_times& marks,
                           const std::vector<std::pair<std::size_t, std::size_t>>& pairs,
                           microseconds given, microseconds tolerance) {
    std::vector<microseconds> exact;
    std::vector<std::pair<microseconds, int>> range_ends; // +1 opens a range, -1 closes it
    for (const auto& [photo, mark] : pairs) {
        const microseconds difference = photos[photo].time - marks[mark];
        if (!photos[photo].whole_second)
            exact.push_back(difference);
        else {
            // The camera read mark + offset somewhere in the second it wrote, give or take the
            // tolerance: a camera that reads near whole seconds writes some photos a second
            // early, and only the widened ranges all meet.
            range_ends.emplace_back(difference - tolerance, +1);
            range_ends.emplace_back(difference + seconds(1) + tolerance, -1);
        }
    }
    if (!exact.empty()) {
        const auto middle = exact.begin() + std::ptrdiff_t(exact.size() / 2);
        std::nth_element(exact.begin(), middle, exact.end());
        return *middle;
    }
    if (range_ends.empty()) return given;
    // Ranges are closed: at one time, openings count before closings.
    std::sort(range_ends.begin(), range_ends.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    int depth = 0;
    int deepest = 0;
    microseconds deepest_from{}, deepest_to{};
    for (std::size_t i = 0; i < range_ends.size(); ++i) {
        depth += range_ends[i].second;
        if (depth > deepest) {
            deepest = depth;
            deepest_from = range_ends[i].first;
            deepest_to = range_ends[i + 1].first; // a range opened here closes later
        }
    }
    return deepest_from + (deepest_to - deepest_from) / 2;
}

} // namespace tessivane::matching
