#include "photo_order.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <numeric>
#include <set>

namespace tessivane::matching {

namespace {

using namespace std::chrono;

microseconds fraction_of(date_time t) {
    return t - floor<seconds>(t);
}

// The numbers unwrapped so that they grow with time, or nothing when they do not: each group of
// photos of one time must hold numbers above all earlier ones. A number far below the one before
// is a counter that wrapped.
std::optional<std::vector<long long>> numbers_with_time(const std::vector<photo_shot>& photos,
                                                        const std::vector<std::size_t>& order) {
    long long largest = 0;
    for (const photo_shot& p : photos) {
        if (!p.number) return std::nullopt;
        largest = std::max(largest, *p.number);
    }
    long long modulus = 10;
    while (modulus <= largest)
        modulus *= 10;
    std::vector<long long> unwrapped(photos.size());
    long long reached = LLONG_MIN;
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin;
        while (end < order.size() &&
               photos[order[end]].camera_time == photos[order[begin]].camera_time)
            ++end;
        const long long wraps = reached == LLONG_MIN ? 0 : reached / modulus;
        std::vector<long long> group;
        for (std::size_t k = begin; k < end; ++k) {
            long long v = *photos[order[k]].number + wraps * modulus;
            if (reached != LLONG_MIN && v < reached && reached - v > modulus / 2) v += modulus;
            unwrapped[order[k]] = v;
            group.push_back(v);
        }
        std::sort(group.begin(), group.end());
        if (group.front() <= reached ||
            std::adjacent_find(group.begin(), group.end()) != group.end())
            return std::nullopt;
        reached = group.back();
        begin = end;
    }
    return unwrapped;
}

} // namespace

bool subseconds_say_nothing(const std::vector<photo_shot>& photos) {
    std::set<microseconds> fractions;
    std::map<date_time, std::set<microseconds>> by_second;
    std::size_t with = 0;
    for (const photo_shot& p : photos) {
        if (!p.has_subseconds) continue;
        ++with;
        fractions.insert(fraction_of(p.camera_time));
        by_second[floor<seconds>(p.camera_time)].insert(fraction_of(p.camera_time));
    }
    if (with < 2) return false;
    if (fractions.size() == 1) return true;
    // One value per second: every second with several photos gives them one value.
    std::map<date_time, std::size_t> photos_in;
    for (const photo_shot& p : photos)
        if (p.has_subseconds) ++photos_in[floor<seconds>(p.camera_time)];
    std::size_t crowded = 0;
    for (const auto& [second, count] : photos_in) {
        if (count < 2) continue;
        ++crowded;
        if (by_second[second].size() > 1) return false;
    }
    return crowded >= 2;
}

ordered_photos order_photos(const std::vector<photo_shot>& photos) {
    ordered_photos out;
    out.subseconds_say_nothing = subseconds_say_nothing(photos);
    std::vector<photo_shot> read = photos;
    for (photo_shot& p : read)
        if (out.subseconds_say_nothing && p.has_subseconds) {
            p.camera_time = floor<seconds>(p.camera_time);
            p.has_subseconds = false;
        }
    std::vector<std::size_t> order(read.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return read[a].camera_time < read[b].camera_time;
    });
    const std::optional<std::vector<long long>> numbers = numbers_with_time(read, order);
    if (numbers)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (read[a].camera_time != read[b].camera_time)
                return read[a].camera_time < read[b].camera_time;
            return (*numbers)[a] < (*numbers)[b];
        });
    for (std::size_t k = 0; k < order.size(); ++k) {
        const photo_shot& p = read[order[k]];
        out.photos.push_back({p.camera_time, !p.has_subseconds});
        out.index.push_back(order[k]);
        out.numbers.push_back(photos[order[k]].number);
        out.tie_group.push_back(no_tie);
    }
    out.after_missing_number.assign(order.size(), false);
    if (numbers) {
        for (dated_photo& photo : out.photos)
            photo.numbers_run_with_time = true;
        for (std::size_t k = 1; k < order.size(); ++k) {
            const long long step = (*numbers)[order[k]] - (*numbers)[order[k - 1]];
            // Counters that wrap skip 0000 (DJI_9999, then DJI_0001).
            const bool wrapped = (*numbers)[order[k]] - *read[order[k]].number !=
                                 (*numbers)[order[k - 1]] - *read[order[k - 1]].number;
            out.after_missing_number[k] = step > (wrapped ? 2 : 1);
            out.photos[k].after_missing_number = out.after_missing_number[k];
        }
        return out;
    }
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin;
        while (end < order.size() && out.photos[end].time == out.photos[begin].time)
            ++end;
        if (end - begin > 1)
            for (std::size_t k = begin; k < end; ++k)
                out.tie_group[k] = begin;
        begin = end;
    }
    return out;
}

} // namespace tessivane::matching
