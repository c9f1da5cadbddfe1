// Runs the photo matching on many generated flights none of the tests uses (random situations from
// a seed) and prints, per kind of flight: cases, photos, wrong pairs, the share of photos with a
// mark left ambiguous or unpaired, the share of those the data decide (by the brute-force judge,
// on the small cases) left so, and the time.
//
// usage: photo_scenarios [CASES_PER_KIND] [SEED] [SEEDS]   (default 20 cases, seed 1; SEEDS
//                                                          seeds from SEED on, summed)
//        SHOW_WRONG=1 photo_scenarios ...          also lists every wrong pair on stderr, with
//                                                  the flight's every setting
//        ONLY=FLIGHT_SEED photo_scenarios ...      runs only the flight of that seed
//        NO_JUDGE=1 photo_scenarios ...            leaves the judge out (many flights, fast)
//        PER_CASE=1 photo_scenarios ...            also prints each judged flight's decided
//                                                  photos left unresolved, with its settings

#include "decided_photos.hpp"
#include "flight_generator.hpp"

#include "../tools/program_help.hpp"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace tessivane;
using namespace flight_truth;
using namespace std::chrono;

namespace {

// One row of the result table. The shape function changes a flight_spec that already has its seed
// and clock, and takes its random numbers from the same generator. The two flags choose which of
// the extra columns are filled; a column that doesn't apply shows a dash.
struct kind {
    const char* name;
    void (*shape)(flight_spec&, std::mt19937_64&);
    bool judged;       // small enough for the brute-force judge
    bool twin = false; // also matched as one file per shot and one camera, for comparison
};

// Both ends are included. Each call advances the shared generator, so adding, removing or moving a
// call in a shape changes that flight and the seeds of the flights after it.
long long pick(std::mt19937_64& rng, long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(rng);
}

// Every field of a flight, as the statements that set it: a flight that fails here can be
// copied into the truth test as it is.
std::string spec_text(const flight_spec& s) {
    // A text that outgrows this buffer is cut at 1023 characters, so enlarge it when adding
    // settings to the format.
    char text[1024];
    std::snprintf(
        text, sizeof text,
        "seed = %lluULL; shots = %d; interval = microseconds(%lld); strip_length = %d; "
        "timer_jitter = microseconds(%lld); shutter_jitter = microseconds(%lld); camera = %s; "
        "photos_lost_percent = %d; marks_lost_percent = %d; bounce_runs = %d; "
        "bounce_run_length = %d; bounce_after = microseconds(%lld); bursts = %d; numbered = %s; "
        "first_number = %lld; ground_before = %d; ground_after = %d; test_marks = %d; "
        "other_flight = %d; drift_seconds_per_hour = %.1f; clock = microseconds(%lld);",
        s.seed, s.shots, (long long)s.interval.count(), s.strip_length,
        (long long)s.timer_jitter.count(), (long long)s.shutter_jitter.count(),
        s.camera == subseconds::none   ? "subseconds::none"
        : s.camera == subseconds::real ? "subseconds::real"
                                       : "subseconds::constant",
        s.photos_lost_percent, s.marks_lost_percent, s.bounce_runs, s.bounce_run_length,
        (long long)s.bounce_after.count(), s.bursts, s.numbered ? "true" : "false", s.first_number,
        s.ground_before, s.ground_after, s.test_marks, s.other_flight, s.drift_seconds_per_hour,
        (long long)s.clock.count());
    return text;
}

// Sets the camera clock's offset from a time zone in quarter hours, in half the flights less 18 s,
// and in half with a fraction of a second. For example, 4 quarter hours with the 18 s taken off
// and a fraction of 500,000 us give 3600 - 18 + 0.5 = 3582.5 s.
void any_clock(flight_spec& s, std::mt19937_64& rng) {
    const long long quarter_hours = pick(rng, -48, 56); // -12 h .. +14 h
    s.clock = minutes(15 * quarter_hours) - (pick(rng, 0, 1) ? seconds(18) : seconds(0)) +
              microseconds(pick(rng, 0, 999'999) * pick(rng, 0, 1));
}

// The base of the other shapes, which call it first, directly or through another shape, and then
// replace single settings. Calling it later would overwrite theirs. It leaves the camera setting
// at the default of flight_spec.
void whole_seconds(flight_spec& s, std::mt19937_64& rng) {
    const int intervals[] = {800, 1000, 1200, 1500, 2000, 3000};
    s.interval = milliseconds(intervals[pick(rng, 0, 5)]);
    s.shots = int(pick(rng, 40, 120));
    s.shutter_jitter = milliseconds(pick(rng, 0, 30));
    s.photos_lost_percent = int(pick(rng, 0, 10));
    s.marks_lost_percent = int(pick(rng, 0, 5));
    // One flight in four gets 0, which means no turns; the others turn after 8 to 30 shots.
    s.strip_length = pick(rng, 0, 3) == 0 ? 0 : int(pick(rng, 8, 30));
}

// Draws the losses again over wider ranges than the base shape and adds runs of bounces. A draw of
// 0 runs keeps some flights of this kind without bounces.
void losses_and_bounces(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.photos_lost_percent = int(pick(rng, 0, 30));
    s.marks_lost_percent = int(pick(rng, 0, 10));
    s.bounce_runs = int(pick(rng, 0, 3));
    s.bounce_run_length = int(pick(rng, 1, 4));
    s.bounce_after = milliseconds(pick(rng, 15, 300));
}

// Mixes bursts with photos and marks that belong to no shot of the flight. Each count of strays
// can be 0, and the second flight joins in one case of three, so the disturbances occur both alone
// and together.
void bursts_and_strays(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.bursts = int(pick(rng, 1, 4));
    s.numbered = pick(rng, 0, 3) != 0;
    // Half the flights start between 9950 and 9990, close to the counter's end at 9999. From 9990
    // the eleventh number is past it; from 9950 it takes 51 numbers, so a short flight may not get
    // there.
    s.first_number = pick(rng, 0, 1) ? 9990 - pick(rng, 0, 40) : 1;
    s.ground_before = int(pick(rng, 0, 3));
    s.ground_after = int(pick(rng, 0, 3));
    s.test_marks = int(pick(rng, 0, 3));
    s.other_flight = pick(rng, 0, 2) == 0 ? int(pick(rng, 10, 40)) : 0;
}

// One flight in four has a constant sub-second part, the others real ones. The shutter jitter is
// cut from the base shape's 0-30 ms to 0-2 ms and the bounces come within 50 ms.
void subsecond_camera(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.camera = pick(rng, 0, 3) == 0 ? subseconds::constant : subseconds::real;
    s.bounce_runs = int(pick(rng, 0, 3));
    s.bounce_after = milliseconds(pick(rng, 15, 50));
    s.shutter_jitter = milliseconds(pick(rng, 0, 2));
}

// Long flights let the drift add up: 2000 shots at 3 s take 6000 s without turns, and at 2 s per
// hour the clock moves by about 3.3 s over them. The rate is drawn in steps of 0.1 s per hour.
void drifting_clock(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.shots = int(pick(rng, 600, 2000));
    s.drift_seconds_per_hour = double(pick(rng, -20, 20)) / 10.0;
}

// Replaces the base shape's strip length as well, so unlike there it is never 0 and these flights
// always have turns.
void large_flight(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.shots = int(pick(rng, 5000, 10000));
    s.photos_lost_percent = int(pick(rng, 0, 3));
    s.marks_lost_percent = int(pick(rng, 0, 3));
    s.strip_length = int(pick(rng, 10, 40));
}

// Sets only the losses to zero; interval, jitter and strips stay as the base shape drew them. The
// shapes built on this one replace the interval and the strips.
void nothing_lost(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    s.photos_lost_percent = 0;
    s.marks_lost_percent = 0;
}

// Takes its intervals from 1.2 s up, leaving out the base shape's 0.8 s and 1.0 s, and drops the
// turns that the base shape may have drawn.
void straight_lines(flight_spec& s, std::mt19937_64& rng) {
    nothing_lost(s, rng);
    const int intervals[] = {1200, 1500, 2000, 2500, 3000};
    s.interval = milliseconds(intervals[pick(rng, 0, 4)]);
    s.strip_length = 0;
}

// Always has turns, with a strip length of 8 to 30 shots, where the base shape leaves them out in
// one flight of four.
void turns_slow(flight_spec& s, std::mt19937_64& rng) {
    nothing_lost(s, rng);
    const int intervals[] = {1200, 1500, 2000, 2300, 2600, 3000};
    s.interval = milliseconds(intervals[pick(rng, 0, 5)]);
    s.strip_length = int(pick(rng, 8, 30));
}

// Keeps the interval at exactly one second, the same step as whole-second camera times, so only
// the turns and the jitter break the regular pattern.
void turns_one_second(flight_spec& s, std::mt19937_64& rng) {
    nothing_lost(s, rng);
    s.interval = milliseconds(1000);
    s.strip_length = int(pick(rng, 8, 30));
}

void nothing_lost_bursts(flight_spec& s, std::mt19937_64& rng) {
    turns_slow(s, rng);
    s.bursts = int(pick(rng, 1, 4));
}

// One flight in three gets real sub-second times, with the jitter lowered to match; the others
// keep the default camera. The second file per shot is removed again for the twin flight in main.
void raw_and_jpeg(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    if (pick(rng, 0, 2) == 0) {
        s.camera = subseconds::real;
        s.shutter_jitter = milliseconds(pick(rng, 0, 2));
    }
    s.raw_files = true;
}

// Draws the camera times as raw_and_jpeg does, but multiplies the photos by 2 to 5 cameras. The
// twin flight in main sets the number back to 1.
void camera_rig(flight_spec& s, std::mt19937_64& rng) {
    whole_seconds(s, rng);
    if (pick(rng, 0, 2) == 0) {
        s.camera = subseconds::real;
        s.shutter_jitter = milliseconds(pick(rng, 0, 2));
    }
    s.cameras = int(pick(rng, 2, 5));
}

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv, "usage: photo_scenarios [CASES] [SEED] [SEEDS]\n"))
        return 0;
    const int cases = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long first_seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int seeds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const kind kinds[] = {
        {"whole seconds 0.8-3 s, jitter 0-30 ms", whole_seconds, true},
        {"lost photos (30 %) and marks, bounces", losses_and_bounces, true},
        {"bursts, counter wraps, strays, 2 flights", bursts_and_strays, true},
        {"sub-seconds, constant sub-seconds", subsecond_camera, true},
        {"drift -2..+2 s/h, 600-2000 photos", drifting_clock, false},
        {"5,000-10,000 photos", large_flight, false},
        {"nothing lost, straight lines, 1.2-3 s", straight_lines, true},
        {"nothing lost, turns, 1.2-3 s", turns_slow, true},
        {"nothing lost, turns, 1.0 s", turns_one_second, true},
        {"nothing lost, bursts, 1.2-3 s", nothing_lost_bursts, true},
        {"RAW+JPEG: two files a shot", raw_and_jpeg, false, true},
        {"rigs of 2-5 cameras, one folder", camera_rig, false, true},
    };
    std::printf("| flights | cases | photos | wrong pairs | matched (of photos with a mark) "
                "| unresolved (of photos the data decide) | one file a shot, one camera "
                "| time per case |\n"
                "|---|---|---|---|---|---|---|---|\n");
    // The loops below unpack this struct by position, so the order of the fields must match the
    // names there. Nearly all have the same type, and a swapped pair would compile and fill the
    // wrong columns.
    struct totals {
        std::size_t photos = 0, wrong = 0, with_mark = 0, unresolved = 0, decided = 0,
                    decided_left = 0, twin_with_mark = 0, twin_unresolved = 0;
        double seconds_spent = 0;
    };
    std::vector<totals> sums(std::size(kinds));
    for (int seed = 0; seed < seeds; ++seed) {
        // One generator serves all kinds of a seed in turn. SEED 5 with SEEDS 3 therefore sums the
        // runs of seeds 5, 6 and 7, as long as CASES is the same.
        std::mt19937_64 rng(first_seed + (unsigned long long)(seed));
        for (std::size_t kind_index = 0; kind_index < std::size(kinds); ++kind_index) {
            const kind& k = kinds[kind_index];
            // Kinds without the judge run a quarter of the cases, at least one: 20 gives 5 and 3
            // gives 1.
            const int runs = k.judged ? cases : std::max(1, cases / 4);
            auto& [photos, wrong, with_mark, unresolved, decided, decided_left, twin_with_mark,
                   twin_unresolved, seconds_spent] = sums[kind_index];
            for (int c = 0; c < runs; ++c) {
                flight_spec spec;
                spec.seed = rng();
                any_clock(spec, rng);
                k.shape(spec, rng);
                // Skips only after the clock and the shape have made their draws, so the wanted
                // flight comes out the same as in the full run. It is found only with the CASES
                // and SEED values that produced it.
                if (const char* only = std::getenv("ONLY");
                    only && spec.seed != std::strtoull(only, nullptr, 10))
                    continue;
                const flight f = make_flight(spec);
                // Only the matching is timed; making the flight, the judge and the twin's matching
                // stay outside.
                const auto start = steady_clock::now();
                const matching::photo_match_result r = matching::match_photos(f.photos, f.marks);
                seconds_spent += duration<double>(steady_clock::now() - start).count();
                const tally t = count_against_truth(f, r);
                // Only the presence of the variable counts, so SHOW_WRONG=0 turns the list on too.
                // The same holds for NO_JUDGE and PER_CASE.
                if (t.wrong > 0 && std::getenv("SHOW_WRONG")) {
                    std::fprintf(stderr, "%zu wrong, rate %lld: %s\n", t.wrong,
                                 (long long)r.summary.clock_rate_per_hour.count(),
                                 spec_text(spec).c_str());
                    for (std::size_t p = 0; p < f.photos.size(); ++p)
                        if (r.photos[p].status == matching::match_status::matched &&
                            r.photos[p].mark != f.own_mark[p])
                            std::fprintf(
                                stderr,
                                "  photo %s of shot %d, own mark %d, got %d (mark of shot %d%s)\n",
                                iso_time_text(f.photos[p].camera_time).c_str(), f.shot_of_photo[p],
                                f.own_mark[p], *r.photos[p].mark,
                                f.mark_shot[std::size_t(*r.photos[p].mark - 1)],
                                f.second_trigger[std::size_t(*r.photos[p].mark - 1)]
                                    ? ", its second trigger"
                                    : "");
                }
                // Makes the same flight again from the same seed and settings, but with one file
                // per shot and one camera, to show how much the extra files cost the matching. Its
                // wrong pairs go into the same column as those of the full flight.
                if (k.twin) {
                    flight_spec single = spec;
                    single.raw_files = false;
                    single.cameras = 1;
                    const flight g = make_flight(single);
                    const tally u =
                        count_against_truth(g, matching::match_photos(g.photos, g.marks));
                    wrong += u.wrong;
                    // Every camera of the rig flies the one flight: the single camera's share
                    // stands for each of them.
                    twin_with_mark += u.with_mark;
                    twin_unresolved += u.unresolved;
                }
                photos += t.photos;
                wrong += t.wrong;
                with_mark += t.with_mark;
                unresolved += t.unresolved;
                // The sums above are already updated here, so leaving early only drops the judge's
                // columns.
                if (!k.judged || std::getenv("NO_JUDGE")) continue;
                // With numbered files the shot index gives the judge the order of the photos;
                // without numbers all keys are equal and tell it nothing about the order.
                std::vector<long long> order_key;
                for (std::size_t p = 0; p < f.photos.size(); ++p)
                    order_key.push_back(spec.numbered ? f.shot_of_photo[p] : 0);
                // The judge is handed the flight's true clock offset, which match_photos has to
                // find from the photos and marks alone. The flight needs at least one mark for the
                // origin.
                judged_clock clock;
                clock.origin = f.marks.front().time;
                clock.offset = spec.clock;
                // Scales with the interval: 2 s gives 9 s, and 0.8 s gives 4.2 s.
                clock.band = spec.interval * 4 + seconds(1);
                // A constant sub-second part says nothing about the real time, so it counts as
                // whole seconds.
                const bool whole = spec.camera != subseconds::real;
                // Whole-second times get a fixed 80 ms. Real sub-seconds get an eighth of the
                // interval within limits: 800 ms gives 100 ms, while 3000 ms would give 375 ms and
                // is held at 250 ms.
                const microseconds tolerance =
                    whole ? milliseconds(80)
                          : std::clamp<microseconds>(spec.interval / 8, milliseconds(20),
                                                     milliseconds(250));
                const std::vector<int> judged =
                    decided_marks(f.photos, order_key, f.marks, tolerance, clock);
                std::size_t case_decided = 0, case_left = 0;
                for (std::size_t p = 0; p < f.photos.size(); ++p) {
                    // Counts a photo as decided only if the judge names a mark, 0 meaning none,
                    // and that mark is the true one.
                    if (judged[p] == 0 || judged[p] != f.own_mark[p]) continue;
                    ++case_decided;
                    // Adds 1 for a photo without a match. A photo matched to a wrong mark isn't
                    // counted here, but in the wrong pairs.
                    case_left += r.photos[p].status != matching::match_status::matched;
                }
                decided += case_decided;
                decided_left += case_left;
                if (std::getenv("PER_CASE"))
                    std::fprintf(stderr, "%s: %zu of %zu decided left, rate %lld: %s\n", k.name,
                                 case_left, case_decided,
                                 (long long)r.summary.clock_rate_per_hour.count(),
                                 spec_text(spec).c_str());
                if (std::getenv("PER_CASE") && case_left > 0)
                    for (const std::string& note : r.summary.notes)
                        std::fprintf(stderr, "  %s\n", note.c_str());
            }
        }
    }
    for (std::size_t kind_index = 0; kind_index < std::size(kinds); ++kind_index) {
        const kind& k = kinds[kind_index];
        // Must follow the same rule as the number of runs in the loop above, or the time per case
        // is divided by the wrong count. With 20 cases and 3 seeds it is 60, or 15 for the kinds
        // without the judge.
        const int runs = (k.judged ? cases : std::max(1, cases / 4)) * seeds;
        const auto& [photos, wrong, with_mark, unresolved, decided, decided_left, twin_with_mark,
                     twin_unresolved, seconds_spent] = sums[kind_index];
        char judged_text[64] = "-";
        // If the judge decided no photo, the share is given as 0 rather than dividing by zero.
        if (k.judged && !std::getenv("NO_JUDGE"))
            std::snprintf(judged_text, sizeof judged_text, "%.2f %% (%zu of %zu)",
                          decided ? 100.0 * double(decided_left) / double(decided) : 0.0,
                          decided_left, decided);
        char twin_text[32] = "-";
        // Shows the resolved share, the opposite of the column before it: 5 unresolved of 200
        // photos with a mark give 97.5 %.
        if (k.twin)
            std::snprintf(twin_text, sizeof twin_text, "%.1f %%",
                          twin_with_mark
                              ? 100.0 - 100.0 * double(twin_unresolved) / double(twin_with_mark)
                              : 100.0);
        std::printf("| %s | %d | %zu | %zu | %.1f %% | %s | %s | %.0f ms |\n", k.name, runs, photos,
                    wrong,
                    with_mark ? 100.0 - 100.0 * double(unresolved) / double(with_mark) : 100.0,
                    judged_text, twin_text, 1000.0 * seconds_spent / runs);
    }
    return 0;
}
