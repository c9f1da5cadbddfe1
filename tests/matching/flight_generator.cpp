/*
 * Simulates a survey flight from a seed and scores a matching result against the truth it kept.
 * make_flight first fixes the triggers and which photos and marks are lost, then derives photos
 * through the camera clock and marks from the same triggers. Marks are sorted and numbered before
 * each photo is given its own mark, and photos are shuffled. The draws share one generator state,
 * so adding, removing or reordering one changes everything drawn after it; count_against_truth
 * relies on results in the order of the flight's photos.
 */
#include "flight_generator.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace flight_truth {

using namespace std::chrono;
using tessivane::date_time;

namespace {

// SplitMix64: the same flights on every platform, unlike the standard distributions.
class random_numbers {
  public:
    explicit random_numbers(unsigned long long seed) : state_(seed) {}
    // Both ends are included, and highest must not be below lowest: one below would make the
    // divisor zero.
    long long between(long long lowest, long long highest) {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return lowest + static_cast<long long>(z % std::uint64_t(highest - lowest + 1));
    }
    // Draws a number even for a share of 0, so lost or kept, the stream advances equally.
    bool percent(int share) { return between(0, 99) < share; }
    microseconds either_way(microseconds most) {
        return microseconds(between(-most.count(), most.count()));
    }

  private:
    std::uint64_t state_;
};

struct logged_mark {
    date_time time;
    int shot;
    bool second;
};

struct shot {
    date_time trigger;
    bool photo_kept = true;
    bool mark_kept = true;
};

} // namespace

flight make_flight(const flight_spec& spec) {
    random_numbers rng(spec.seed);
    // The random fraction keeps the triggers from starting on a whole second.
    const date_time take_off =
        tessivane::make_date_time(2024, 5, 7, 9, 0, 0, 0) + microseconds(rng.between(0, 999'999));
    std::vector<shot> shots;
    date_time t = take_off;
    std::vector<bool> bursting(std::size_t(spec.shots));
    // A flagged shot is followed closely by the next one. The range needs at least four shots; the
    // same shot drawn twice gives one burst, and two neighbours flagged give three shots in quick
    // succession.
    for (int b = 0; b < spec.bursts; ++b)
        bursting[std::size_t(rng.between(1, spec.shots - 3))] = true;
    for (int k = 0; k < spec.shots; ++k) {
        if (k > 0) {
            // The variation is added to the previous trigger, not to a fixed grid, so it
            // accumulates over the flight.
            microseconds gap = spec.interval + rng.either_way(spec.timer_jitter);
            if (spec.strip_length > 0 && k % spec.strip_length == 0)
                gap = microseconds(rng.between(8'000'000, 20'000'000));
            // Tested last, so a burst overrides a turn that falls on the same gap.
            if (bursting[std::size_t(k - 1)]) gap = microseconds(rng.between(250'000, 400'000));
            t += gap;
        }
        shots.push_back(
            {t, !rng.percent(spec.photos_lost_percent), !rng.percent(spec.marks_lost_percent)});
    }
    flight f;
    std::vector<std::pair<tessivane::matching::photo_shot, int>> photos;
    // Further cameras of a rig draw from streams of their own: the first camera's flight stays
    // the flight of a single camera.
    random_numbers rig_rng(spec.seed ^ 0x5bd1e995ULL);
    // The lambdas below capture the clock and the name by reference; the loop over further cameras
    // changes both to reuse them.
    microseconds clock = spec.clock;
    std::string camera_name = spec.cameras > 1 ? "CAM0_" : "";
    const auto camera_time = [&](date_time gps, random_numbers& r) {
        // Drift counts from take-off and is negative before it: at 0.5 s per hour, a photo half an
        // hour into the flight is 250,000 microseconds further off.
        const double hours_since = duration<double, std::ratio<3600>>(gps - take_off).count();
        const microseconds drift(std::llround(spec.drift_seconds_per_hour * hours_since * 1e6));
        return gps + clock + drift + r.either_way(spec.shutter_jitter);
    };
    const auto add_photo = [&](date_time gps, int shot_index, long long number, random_numbers& r) {
        const date_time exact = camera_time(gps, r);
        tessivane::matching::photo_shot p;
        p.has_subseconds = spec.camera != subseconds::none;
        // With constant subseconds the time is cut to the whole second although has_subseconds is
        // set: 5.678 s is given as 5.000 s.
        p.camera_time =
            spec.camera == subseconds::real ? floor<milliseconds>(exact) : floor<seconds>(exact);
        // The number wraps from 9999 to 0, while the shot name below keeps the full count and so
        // stays distinct.
        if (spec.numbered) p.number = number % 10000;
        p.camera = camera_name;
        p.shot = camera_name + std::to_string(number);
        photos.emplace_back(p, shot_index);
        if (spec.raw_files) photos.emplace_back(p, shot_index);
    };
    long long number = spec.first_number;
    for (int g = 0; g < spec.ground_before; ++g)
        add_photo(take_off - minutes(6) + seconds(9 * g), no_shot, number++, rng);
    std::vector<logged_mark> logged;
    int bounces_left = 0;
    for (int k = 0; k < spec.shots; ++k) {
        const shot& s = shots[std::size_t(k)];
        if (s.photo_kept) add_photo(s.trigger, k, number, rng);
        ++number; // a photo not saved leaves its number unused
        if (!s.mark_kept) continue;
        logged.push_back({s.trigger, k, false});
        // A run starts with probability bounce_runs / shots at a logged mark outside a run. That
        // mark counts as its first: a length of 3 doubles it and the next two logged marks. Lost
        // marks use up none of the run.
        if (bounces_left == 0 && spec.bounce_runs > 0 &&
            rng.between(0, spec.shots - 1) < spec.bounce_runs)
            bounces_left = spec.bounce_run_length;
        if (bounces_left > 0) {
            --bounces_left;
            logged.push_back({s.trigger + spec.bounce_after, k, true});
        }
    }
    for (int g = 0; g < spec.ground_after; ++g)
        add_photo(shots.back().trigger + minutes(4) + seconds(11 * g), no_shot, number++, rng);
    for (int o = 0; o < spec.other_flight; ++o)
        add_photo(shots.back().trigger + hours(2) + spec.interval * o, no_shot, number++, rng);
    for (int c = 1; c < spec.cameras; ++c) {
        // Each camera set by hand: minutes to hours off, any fraction of a second.
        clock = spec.clock + minutes(rig_rng.between(-180, 180)) +
                microseconds(rig_rng.between(0, 999'999));
        camera_name = "CAM" + std::to_string(c) + "_";
        long long own_number = rig_rng.between(1, 5000);
        for (int k = 0; k < spec.shots; ++k) {
            if (!rig_rng.percent(spec.photos_lost_percent))
                add_photo(shots[std::size_t(k)].trigger, k, own_number, rig_rng);
            ++own_number;
        }
    }
    for (int m = 0; m < spec.test_marks; ++m)
        logged.push_back({take_off - minutes(5) + seconds(7 * m), no_shot, false});
    // Bounces and test marks were appended out of time order, and numbers are given by position
    // after this sort.
    std::sort(logged.begin(), logged.end(),
              [](const logged_mark& a, const logged_mark& b) { return a.time < b.time; });
    std::vector<int> first_mark_of_shot(std::size_t(spec.shots), 0);
    for (const logged_mark& m : logged) {
        f.marks.push_back({int(f.marks.size()) + 1, m.time, {}});
        f.mark_shot.push_back(m.shot);
        f.second_trigger.push_back(m.second);
        // Bounces are passed over, so a photo's own mark is the first of its shot; 0 remains where
        // that trigger was lost.
        if (m.shot != no_shot && !m.second)
            first_mark_of_shot[std::size_t(m.shot)] = f.marks.back().number;
    }
    // A folder lists photos by name, not by time: shuffle them.
    for (std::size_t i = photos.size(); i > 1; --i)
        std::swap(photos[i - 1], photos[std::size_t(rng.between(0, (long long)(i)-1))]);
    // Splits the pairs only after the shuffle, so the three lists share one index.
    for (const auto& [p, s] : photos) {
        f.photos.push_back(p);
        f.shot_of_photo.push_back(s);
        f.own_mark.push_back(s == no_shot ? 0 : first_mark_of_shot[std::size_t(s)]);
    }
    return f;
}

tally count_against_truth(const flight& f, const tessivane::matching::photo_match_result& r) {
    tally t;
    t.photos = f.photos.size();
    for (std::size_t p = 0; p < f.photos.size(); ++p) {
        const tessivane::matching::photo_match_row& row = r.photos[p];
        const bool matched = row.status == tessivane::matching::match_status::matched;
        // A photo without a mark of its own has 0 here, so matching it to any numbered mark counts
        // as wrong.
        if (matched && (!row.mark || *row.mark != f.own_mark[p])) ++t.wrong;
        if (f.own_mark[p] == 0) continue;
        ++t.with_mark;
        // A photo matched to another's mark counts as wrong, not as unresolved.
        if (!matched) ++t.unresolved;
    }
    return t;
}

} // namespace flight_truth
