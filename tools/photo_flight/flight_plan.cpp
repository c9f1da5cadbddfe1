#include "flight_plan.hpp"

#include "random_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace photo_flight {

namespace {

using std::chrono::floor;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int strip_count = 5;
constexpr int marks_per_strip = 20;
// The camera never wrote the photo of this mark; its numbers go on without a gap.
constexpr int mark_without_photo = 50;
// Marks the positioning software could not solve.
constexpr std::array<int, 2> unsolved_marks{35, 67};
// The fix was lost in the turn before the last strip: float solutions for its first marks.
constexpr std::array<int, 3> float_marks{82, 83, 84};

constexpr long long metre = 10000; // in 0.1 mm
constexpr long long ground_height = 452 * metre + 3000;
constexpr long long flight_height = 502 * metre + 4000;

// A photo every 15 m along strips 285 m long and 40 m apart, the first 60 m north of home.
place strip_place(int strip, int index, random_numbers& random) {
    const long long along = 15 * metre * index + random.between(-4000, 4000);
    const bool northward = strip % 2 == 1;
    return {60 * metre + (northward ? along : (marks_per_strip - 1) * 15 * metre - along),
            30 * metre + 40 * metre * (strip - 1) + random.between(-3000, 3000),
            flight_height + random.between(-1500, 1500)};
}

solution solution_for(int number, int& satellites, random_numbers& random) {
    solution s;
    satellites = std::clamp(satellites + int(random.between(-1, 1)), 10, 18);
    s.satellites = satellites;
    const bool fixed =
        std::find(float_marks.begin(), float_marks.end(), number) == float_marks.end();
    s.solved =
        std::find(unsolved_marks.begin(), unsolved_marks.end(), number) == unsolved_marks.end();
    s.quality = fixed ? 1 : 2;
    const long long scale = fixed ? 1 : 12;
    s.sdn = scale * random.between(40, 110);
    s.sde = scale * random.between(35, 100);
    s.sdu = scale * random.between(110, 260);
    s.sdne = scale * random.between(-40, 40);
    s.sdeu = scale * random.between(-60, 60);
    s.sdun = scale * random.between(-60, 60);
    s.ratio = fixed ? int(random.between(50, 600)) : int(random.between(12, 28));
    return s;
}

} // namespace

flight make_flight() {
    random_numbers random{0x20240912};
    flight f;
    f.first_epoch = tessivane::make_date_time(2024, 9, 12, 10, 28, 0, 0);
    f.last_epoch = f.first_epoch + seconds{305};
    int satellites = 15;
    const auto add_mark = [&](date_time t, int strip, place where) {
        mark m;
        m.number = int(f.marks.size()) + 1;
        // A mark never falls on a whole second, where an observation epoch is.
        if (t == floor<seconds>(t)) t += microseconds{1};
        m.time = t;
        m.strip = strip;
        m.where = where;
        m.has_photo = strip != 0 && m.number != mark_without_photo;
        m.fix = solution_for(m.number, satellites, random);
        // The age of the base's observation: the base logs at 1 Hz.
        m.fix.age = int(((t - floor<seconds>(t)).count() + 5000) / 10000);
        f.marks.push_back(m);
    };

    // The draws in a fixed order: the order in which a call's arguments are worked out differs
    // between compilers.
    const place on_the_ground{random.between(-50, 50), random.between(-50, 50),
                              ground_height + random.between(-80, 80)};
    add_mark(f.first_epoch + seconds{14} + microseconds{random.between(100000, 900000)}, 0,
             on_the_ground);
    const std::array<long long, strip_count - 1> turn_gaps{6400000, 8200000, 5300000, 7700000};
    date_time t = f.first_epoch + seconds{52} + microseconds{random.between(100000, 900000)};
    for (int strip = 1; strip <= strip_count; ++strip) {
        // Against the wind northward, with it southward.
        const long long wind = strip % 2 == 1 ? 70000 : -70000;
        for (int index = 0; index < marks_per_strip; ++index) {
            if (index > 0) t += microseconds{2000000 + wind + random.between(-150000, 150000)};
            add_mark(t, strip, strip_place(strip, index, random));
        }
        if (strip < strip_count)
            t += microseconds{turn_gaps[strip - 1] + random.between(-200000, 200000)};
    }

    for (const mark& m : f.marks) {
        if (!m.has_photo) continue;
        const microseconds shutter_delay{random.between(2000, 8000)};
        char name[32];
        std::snprintf(name, sizeof name, "DJI_%04d.JPG", int(f.photos.size()) + 1);
        f.photos.push_back({name, floor<milliseconds>(m.time + camera_clock_offset + shutter_delay),
                            m.number, m.where});
    }
    return f;
}

bool in_turn(const flight& f, date_time t) {
    for (std::size_t i = 1; i < f.marks.size(); ++i)
        if (f.marks[i].strip != f.marks[i - 1].strip && f.marks[i - 1].strip != 0 &&
            t > f.marks[i - 1].time && t < f.marks[i].time)
            return true;
    return false;
}

} // namespace photo_flight
