// Generated flights with a known truth: which shot each photo and each mark belongs to. The
// matching must give every photo the mark of its own shot, say which marks have no photo, and mark
// rows ambiguous exactly where the data allow another pairing.

#include "photo_matching.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace tessivane;
using namespace tessivane::matching;
using namespace std::chrono;

namespace {

enum class intervals { regular, strips };
// Marks carry shot + 1 under both numbered modes. A fitting photo of shot k has k + 1 as well; an
// off_by_one photo has k + 2, which is the number on the next shot's mark.
enum class numbering { none, fitting, off_by_one };
// The outcome is for the flight as a whole: unique still allows the one ambiguous photo of a
// double trigger inside one second, while all_ambiguous demands it of every photo.
enum class outcome { unique, all_ambiguous };

// One row of the test table. Defaults describe a plain flight of 120 shots in strips with
// sub-seconds and nothing lost, so a row states only what differs. Shots are counted from 0 in the
// lists.
struct flight_case {
    const char* name = "";
    intervals pattern = intervals::strips;
    int shots = 120;
    microseconds clock_offset{}; // camera minus GPS
    bool subseconds = true;
    std::vector<int> photos_lost;  // shots whose photo is missing; negative counts from the end
    std::vector<int> marks_lost;   // shots the receiver logged no mark for
    int test_shots = 0;            // marks minutes before take-off, their photos not kept
    int landing_spike = 0;         // marks in a burst after landing
    std::vector<int> double_marks; // shots whose trigger is logged twice
    bool double_in_same_second = false; // the second mark falls in the photo's whole second
    numbering names = numbering::none;
    outcome expected = outcome::unique;

    // Setters for the table below, each returning the case.
    flight_case& with(intervals p) { return pattern = p, *this; }
    // Besides the length, this decides the random draws, because the test adds the shot count to
    // its seed.
    flight_case& of(int n) { return shots = n, *this; }
    flight_case& clock(microseconds o) { return clock_offset = o, *this; }
    flight_case& whole_seconds() { return subseconds = false, *this; }
    flight_case& lose_photos(std::vector<int> s) { return photos_lost = std::move(s), *this; }
    flight_case& lose_marks(std::vector<int> s) { return marks_lost = std::move(s), *this; }
    flight_case& tests_before(int n) { return test_shots = n, *this; }
    flight_case& spike(int n) { return landing_spike = n, *this; }
    flight_case& doubled(std::vector<int> s) { return double_marks = std::move(s), *this; }
    flight_case& doubled_in_one_second() { return double_in_same_second = true, *this; }
    flight_case& named(numbering n) { return names = n, *this; }
    flight_case& ambiguous() { return expected = outcome::all_ambiguous, *this; }
};

// Starts a chain of setters. The reference they return points into this temporary, so the finished
// case has to be copied within the same expression, as the table does.
flight_case named_case(const char* name) {
    flight_case c;
    c.name = name;
    return c;
}

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const flight_case& c, std::ostream* os) {
    *os << c.name;
}

constexpr int no_shot = -1;

// Two groups of parallel vectors: shot_of_photo follows photos, and mark_shot and double_extra
// follow marks. Only photos and marks are given to the matching; the rest is the truth it is
// checked against.
struct flight {
    std::vector<photo_shot> photos;
    std::vector<int> shot_of_photo;
    std::vector<camera_mark> marks; // in time order, numbered from 1
    std::vector<int> mark_shot;     // no_shot for marks that belong to no photo
    std::vector<bool> double_extra; // the second mark of a double trigger
};

// Turns a table entry into a shot from 0: with 120 shots, -1 becomes 119 and -2 becomes 118.
int shot_index(int i, int shots) {
    return i < 0 ? shots + i : i;
}

bool listed(const std::vector<int>& list, int shot, int shots) {
    return std::any_of(list.begin(), list.end(),
                       [&](int i) { return shot_index(i, shots) == shot; });
}

// The distribution is built anew on each call, so no spare value it may hold carries over between
// draws, and the result depends on the generator's state alone.
microseconds normal_us(std::mt19937& rng, double sigma_us) {
    return microseconds(std::llround(std::normal_distribution<double>(0.0, sigma_us)(rng)));
}

microseconds uniform_us(std::mt19937& rng, long long from, long long to) {
    return microseconds(std::uniform_int_distribution<long long>(from, to)(rng));
}

// Trigger times: every 2 s with 10 ms of timer jitter; in strips of 15 with turns of 8 to 20 s.
std::vector<date_time> trigger_times(const flight_case& c, std::mt19937& rng) {
    // The random fraction keeps the flight from starting on a whole second, which would give the
    // marks of a regular flight nearly the same fraction throughout.
    std::vector<date_time> times{make_date_time(2024, 5, 7, 9, 0, 0, 0) +
                                 uniform_us(rng, 0, 999'999)};
    for (int k = 1; k < c.shots; ++k) {
        // Drawn before the test for a turn, so shots at a turn use up a jitter value too, although
        // the longer gap replaces it.
        microseconds gap = seconds(2) + normal_us(rng, 10'000);
        if (c.pattern == intervals::strips && k % 15 == 0)
            gap = uniform_us(rng, 8'000'000, 20'000'000);
        // Each gap is added to the previous trigger, so jitter accumulates along the flight
        // instead of scattering around a fixed 2 s grid.
        times.push_back(times.back() + gap);
    }
    return times;
}

date_time camera_time(date_time trigger, const flight_case& c, std::mt19937& rng) {
    // The 15 ms spread is the shutter's own and differs from photo to photo, so even with
    // sub-seconds a photo is not an exact constant away from its mark.
    const date_time exact = trigger + c.clock_offset + normal_us(rng, 15'000);
    // The camera cuts its time off and does not round: 09:00:01.950 is written as 09:00:01 in
    // whole seconds, nearly a second early.
    return c.subseconds ? floor<milliseconds>(exact) : floor<seconds>(exact);
}

// Builds the photos and the unsorted marks shot by shot, adds the marks without a shot, then sorts
// and numbers the marks. The same case and seed give the same flight.
flight make_flight(const flight_case& c, unsigned seed) {
    std::mt19937 rng(seed);
    const std::vector<date_time> triggers = trigger_times(c, rng);
    flight f;
    // Keeps the truth attached to each time while the marks are sorted; it is split into the
    // parallel vectors only afterwards.
    struct logged {
        date_time time;
        int shot;
        bool extra;
    };
    std::vector<logged> logged_marks;
    for (int k = 0; k < c.shots; ++k) {
        // Drawn for lost photos too, so changing photos_lost leaves the times of the remaining
        // photos as they were.
        const date_time taken = camera_time(triggers[std::size_t(k)], c, rng);
        if (!listed(c.photos_lost, k, c.shots)) {
            std::optional<long long> number;
            // Counted from the shot, not from the photos kept, so a lost photo leaves a gap: with
            // shot 0 lost, the first photo has number 2.
            if (c.names == numbering::fitting) number = k + 1;
            if (c.names == numbering::off_by_one) number = k + 2;
            f.photos.push_back({taken, c.subseconds, number, {}, {}});
            f.shot_of_photo.push_back(k);
        }
        // Leaves before the double trigger is handled, so a shot with a lost mark has no second
        // mark either. Its photo is already stored and must end up as no_mark.
        if (listed(c.marks_lost, k, c.shots)) continue;
        logged_marks.push_back({triggers[std::size_t(k)], k, false});
        if (!listed(c.double_marks, k, c.shots)) continue;
        // A second trigger 200 ms later, or placed in the middle of the photo's second.
        const date_time second = c.double_in_same_second
                                     ? taken + milliseconds(500) - c.clock_offset
                                     : triggers[std::size_t(k)] + milliseconds(200);
        logged_marks.push_back({second, k, true});
    }
    // Three test shots lie 300, 293 and 286 s before the first trigger.
    for (int t = 0; t < c.test_shots; ++t)
        logged_marks.push_back({triggers.front() - minutes(5) + seconds(7 * t), no_shot, false});
    // Four marks lie 40.00, 40.05, 40.10 and 40.15 s after the last trigger, far closer together
    // than real shots.
    for (int s = 0; s < c.landing_spike; ++s)
        logged_marks.push_back(
            {triggers.back() + seconds(40) + milliseconds(50 * s), no_shot, false});
    // Marks were added by kind, not by time. Numbers are given from the order after this sort, so
    // it has to come first.
    std::sort(logged_marks.begin(), logged_marks.end(),
              [](const logged& a, const logged& b) { return a.time < b.time; });
    for (const logged& m : logged_marks) {
        std::optional<long long> photo_number;
        // Only a shot's own mark names a photo; test marks, landing marks and the second mark of a
        // double trigger stay without a number.
        if (c.names != numbering::none && m.shot != no_shot && !m.extra) photo_number = m.shot + 1;
        f.marks.push_back({int(f.marks.size()) + 1, m.time, photo_number});
        f.mark_shot.push_back(m.shot);
        f.double_extra.push_back(m.extra);
    }
    return f;
}

// The mark numbers of a shot: its own mark first, then a double trigger's second one.
std::vector<int> marks_of_shot(const flight& f, int shot) {
    std::vector<int> numbers;
    // Two passes are needed because the second mark can be the earlier one in time. With no clock
    // offset and a trigger at 10.8 s, the photo reads 10 s and the extra mark is put at 10.5 s. A
    // shot whose mark was lost gives an empty list.
    for (std::size_t m = 0; m < f.marks.size(); ++m)
        if (f.mark_shot[m] == shot && !f.double_extra[m]) numbers.push_back(f.marks[m].number);
    for (std::size_t m = 0; m < f.marks.size(); ++m)
        if (f.mark_shot[m] == shot && f.double_extra[m]) numbers.push_back(f.marks[m].number);
    return numbers;
}

// Checks the photo rows first and collects the marks they used, then derives from the truth what
// must be reported for the marks left over. A failed ASSERT leaves this function only, not the
// calling test.
void expect_true_pairing(const flight_case& c, const flight& f, const photo_match_result& r) {
    std::set<int> paired;
    for (std::size_t p = 0; p < f.photos.size(); ++p) {
        const photo_match_row& row = r.photos[p];
        // Rows must come in the order of the photos passed in, since the lookups below use p for
        // both.
        ASSERT_EQ(row.photo, p);
        const std::vector<int> own = marks_of_shot(f, f.shot_of_photo[p]);
        if (own.empty()) {
            EXPECT_EQ(row.status, match_status::no_mark) << "photo " << p;
            continue;
        }
        ASSERT_TRUE(row.mark.has_value()) << "photo " << p;
        // Records the mark the matching chose, not the true one, because where two marks are
        // equally good the choice decides which is left over.
        paired.insert(*row.mark);
        // Two marks in the photo's whole second cannot be told apart, so either is accepted,
        // provided the row says ambiguous.
        const bool undecidable = c.double_in_same_second && own.size() == 2;
        if (undecidable) {
            EXPECT_EQ(row.status, match_status::ambiguous) << "photo " << p;
            EXPECT_NE(std::find(own.begin(), own.end(), *row.mark), own.end()) << "photo " << p;
        } else {
            EXPECT_EQ(row.status, match_status::matched) << "photo " << p;
            EXPECT_EQ(*row.mark, own.front()) << "photo " << p;
            // The bound is the same for whole-second flights, although cutting off the fraction
            // alone moves a time by up to a second.
            EXPECT_LE(abs(*row.residual), milliseconds(250)) << "photo " << p;
        }
    }
    std::map<int, match_status> expected_marks;
    for (std::size_t m = 0; m < f.marks.size(); ++m) {
        const int number = f.marks[m].number;
        // A paired mark must have no row in r.marks; the comparison of the maps below fails if it
        // has one.
        if (paired.count(number)) continue;
        match_status status = match_status::no_photo;
        // A second mark 200 ms later must be reported as double_mark. Inside one second either of
        // the two may be the one left over, so the shot's own mark has to be expected as ambiguous
        // as well.
        if (f.double_extra[m] || (c.double_in_same_second && f.mark_shot[m] != no_shot &&
                                  marks_of_shot(f, f.mark_shot[m]).size() == 2))
            status = c.double_in_same_second ? match_status::ambiguous : match_status::double_mark;
        expected_marks[number] = status;
    }
    std::map<int, match_status> found_marks;
    for (const mark_match_row& row : r.marks)
        found_marks[row.mark] = row.status;
    // Comparing whole maps finds missing rows, surplus rows and wrong statuses at once, whatever
    // order the rows come in.
    EXPECT_EQ(found_marks, expected_marks);
    // Whole-second times fix the offset only as far as the fractions of the marks vary.
    EXPECT_LE(abs(r.summary.clock_offset - c.clock_offset), milliseconds(c.subseconds ? 20 : 1000));
    EXPECT_EQ(r.summary.matched + r.summary.ambiguous_photos + r.summary.no_mark, f.photos.size());
}

class GeneratedFlight : public ::testing::TestWithParam<flight_case> {};

TEST_P(GeneratedFlight, PairsEachPhotoWithItsOwnShotsMarkOrSaysItCannot) {
    const flight_case& c = GetParam();
    // The table gives each case a different number of shots, and so a different seed. Changing the
    // shots of a case changes its random times too.
    const flight f = make_flight(c, 20240507u + unsigned(c.shots));
    const photo_match_result r = match_photos(f.photos, f.marks);
    ASSERT_TRUE(r.summary.offset_found);
    // Numbers that are off by one must not be used: the flight has to be matched by time, with a
    // note saying why.
    EXPECT_EQ(r.summary.by_photo_number, c.names == numbering::fitting);
    // Looks for a piece of text in the notes, so rewording a note in the matching can fail these
    // checks.
    const auto noted = [&](const char* words) {
        return std::any_of(r.summary.notes.begin(), r.summary.notes.end(),
                           [&](const std::string& n) { return n.find(words) != n.npos; });
    };
    // Either wording will do for numbers off by one, and neither may appear in the other cases.
    EXPECT_EQ(noted("do not fit") || noted("pair fewer"), c.names == numbering::off_by_one);
    // Where another pairing fits the whole flight, no particular mark is expected, so the check
    // against the truth is skipped.
    if (c.expected == outcome::all_ambiguous) {
        for (const photo_match_row& row : r.photos)
            EXPECT_EQ(row.status, match_status::ambiguous) << "photo " << row.photo;
        EXPECT_TRUE(noted("ambiguous"));
        return;
    }
    EXPECT_FALSE(noted("equally well"));
    expect_true_pairing(c, f, r);
}

const microseconds gps_utc = seconds(18);

// In strips the random turn lengths fix the pairing. In a regular flight a photo lost in the
// middle leaves a 4 s gap that does the same, but with the first or last one lost the photos fit
// the marks in two positions, a shot apart; fitting numbers settle even that. Case names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Match, GeneratedFlight,
    ::testing::Values(
        named_case("strips_subseconds_photos_lost_at_start_middle_end")
            .clock(-hours(3) - gps_utc)
            .lose_photos({0, 1, 50, -1}),
        named_case("strips_whole_seconds_photos_lost_at_start_middle_end")
            .of(121)
            .clock(hours(14))
            .whole_seconds()
            .lose_photos({0, 60, -2, -1}),
        named_case("test_shots_before_take_off_and_landing_spike")
            .of(122)
            .clock(hours(14) - gps_utc)
            .whole_seconds()
            .tests_before(3)
            .spike(4),
        named_case("double_marks_first_middle_last").of(123).clock(-gps_utc).doubled({0, 40, -1}),
        named_case("double_mark_inside_one_whole_second_is_ambiguous")
            .of(124)
            .clock(minutes(37) + milliseconds(12'345))
            .whole_seconds()
            .doubled({30})
            .doubled_in_one_second(),
        named_case("photos_without_marks_first_middle_last")
            .of(125)
            .clock(hours(2) + milliseconds(700))
            .lose_marks({0, 33, -1}),
        named_case("clock_never_set_nearly_a_day_behind")
            .of(126)
            .clock(-hours(23) - minutes(41) - milliseconds(3'210))
            .whole_seconds()
            .lose_photos({5})
            .tests_before(2),
        named_case("regular_photo_lost_in_the_middle")
            .with(intervals::regular)
            .of(40)
            .clock(hours(1) - gps_utc)
            .lose_photos({25}),
        named_case("regular_first_photo_lost_is_ambiguous")
            .with(intervals::regular)
            .of(41)
            .clock(-hours(3))
            .lose_photos({0})
            .ambiguous(),
        named_case("regular_whole_seconds_last_photo_lost_is_ambiguous")
            .with(intervals::regular)
            .of(42)
            .clock(hours(9) - gps_utc)
            .whole_seconds()
            .lose_photos({-1})
            .ambiguous(),
        named_case("mrk_numbers_fit_and_decide_a_regular_flight")
            .with(intervals::regular)
            .of(43)
            .clock(-hours(3) - gps_utc)
            .lose_photos({0})
            .named(numbering::fitting),
        named_case("mrk_numbers_off_by_one_fall_back_to_time")
            .of(127)
            .clock(hours(14) - gps_utc)
            .whole_seconds()
            .named(numbering::off_by_one),
        named_case("long_flight_whole_seconds")
            .of(3000)
            .clock(hours(5) + milliseconds(400))
            .whole_seconds()
            .lose_photos({0, 999, 1000, 2500, -1})
            .lose_marks({1500})
            .tests_before(2)
            .spike(3)),
    [](const ::testing::TestParamInfo<flight_case>& info) { return info.param.name; });

TEST(MatchPhotos, NothingToPairWithSaysSo) {
    const photo_shot photo{make_date_time(2024, 5, 7, 9, 0, 0, 0), true, {}, {}, {}};
    // The same photo twice still gives two rows, each with its own index.
    const photo_match_result no_marks = match_photos({photo, photo}, {});
    ASSERT_EQ(no_marks.photos.size(), 2u);
    EXPECT_EQ(no_marks.photos[1].photo, 1u);
    EXPECT_EQ(no_marks.photos[1].status, match_status::no_mark);
    EXPECT_FALSE(no_marks.summary.offset_found);
    ASSERT_EQ(no_marks.summary.notes.size(), 1u);

    // A single photo and a single mark would fit any offset perfectly, so it is the five days
    // between them that must rule the pair out.
    const camera_mark far_mark{1, make_date_time(2024, 5, 2, 9, 0, 0, 0), {}};
    const photo_match_result too_far = match_photos({photo}, {far_mark});
    EXPECT_EQ(too_far.photos[0].status, match_status::no_mark);
    ASSERT_EQ(too_far.marks.size(), 1u);
    EXPECT_EQ(too_far.marks[0].status, match_status::no_photo);
    EXPECT_FALSE(too_far.summary.offset_found);
}

// Each mark fits with a residual of zero under its own offset: 3600, 3595 or 3591 s. One photo
// gives no interval to choose by.
TEST(MatchPhotos, OnePhotoAmongSeveralMarksIsAmbiguous) {
    const date_time t = make_date_time(2024, 5, 7, 9, 0, 0, 0);
    const photo_match_result r =
        match_photos({{t + seconds(3600), true, {}, {}, {}}},
                     {{1, t, {}}, {2, t + seconds(5), {}}, {3, t + seconds(9), {}}});
    EXPECT_EQ(r.photos[0].status, match_status::ambiguous);
}

TEST(MatchPhotos, PhotoListOutOfOrderKeepsItsIndices) {
    const date_time t = make_date_time(2024, 5, 7, 9, 0, 0, 0);
    std::vector<photo_shot> photos;
    std::vector<camera_mark> marks;
    // The steps are 2, 3, 1, 7, 2 and 6 s, so shifting the photos by a shot does not fit.
    const int gaps[] = {0, 2, 5, 6, 13, 15, 21};
    for (int g : gaps) {
        // Sub-seconds that vary, so that they say when the photos were taken.
        const microseconds at = seconds(g) + milliseconds(37 * g);
        // No jitter is added, which is why the offset can be expected to be exactly 90 minutes at
        // the end.
        photos.push_back({t + at + minutes(90), true, {}, {}, {}});
        marks.push_back({int(marks.size()) + 1, t + at, {}});
    }
    std::reverse(photos.begin(), photos.end());
    const photo_match_result r = match_photos(photos, marks);
    for (std::size_t p = 0; p < photos.size(); ++p) {
        EXPECT_EQ(r.photos[p].status, match_status::matched);
        // After the reversal photo 0 is the last shot and belongs to mark 7, and photo 6 belongs
        // to mark 1.
        EXPECT_EQ(r.photos[p].mark, int(photos.size() - p));
    }
    EXPECT_EQ(r.summary.clock_offset, minutes(90));
}

} // namespace

namespace {

// Shots at uneven gaps, two of them 0.3 s apart in one whole second of camera time; the photos
// are listed by name, as a folder gives them.
struct same_second_flight {
    // Unlike the marks, the photos are not in shot order once sorted, so the same index in both
    // need not mean the same shot.
    std::vector<photo_shot> photos;
    std::vector<camera_mark> marks;
};

// Needs one entry for each of the 16 shots; an empty entry makes a photo without a number.
same_second_flight same_second(const std::vector<std::optional<long long>>& numbers) {
    // The start at 0.1 s puts the shots at 9.9 and 10.2 s at 10.0 and 10.3 s, inside one second.
    // No other two shots share one.
    const date_time t = make_date_time(2024, 5, 7, 9, 0, 0, 100'000);
    const long long gaps_ms[] = {0,      2100,   5300,   6400,   9900,   10'200, 13'700, 15'000,
                                 19'100, 21'400, 24'000, 28'700, 30'100, 33'300, 37'900, 39'200};
    same_second_flight f;
    for (std::size_t k = 0; k < std::size(gaps_ms); ++k) {
        const date_time trigger = t + milliseconds(gaps_ms[k]);
        f.marks.push_back({int(k) + 1, trigger, {}});
        f.photos.push_back({floor<seconds>(trigger + hours(2)), false, numbers[k], {}, {}});
    }
    // After a counter wrap this puts the later shots first: 1 to 11, then 9995 to 9999. Empty
    // numbers compare equal, so without numbers the order says nothing.
    std::sort(f.photos.begin(), f.photos.end(),
              [](const photo_shot& a, const photo_shot& b) { return a.number < b.number; });
    return f;
}

TEST(MatchPhotos, PhotosOfOneSecondGoByNumbersThatRunOnPastAWrap) {
    // Shots 5 and 6 (9.9 s and 10.2 s) fall in one second; the counter wraps between them.
    const same_second_flight f =
        same_second({9995, 9996, 9997, 9998, 9999, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const photo_match_result r = match_photos(f.photos, f.marks);
    for (std::size_t p = 0; p < f.photos.size(); ++p) {
        const long long n = *f.photos[p].number;
        // Undoes the wrap: 9995 to 9999 are shots 0 to 4, and 1 to 11 are shots 5 to 15. Marks
        // count from 1, hence shot + 1 below.
        const int shot = n >= 9995 ? int(n - 9995) : int(n + 4);
        EXPECT_EQ(r.photos[p].status, match_status::matched) << "photo " << n;
        EXPECT_EQ(r.photos[p].mark, shot + 1) << "photo " << n;
    }
}

// The two photos of the shared second have equal times and no numbers, so swapping their marks
// fits just as well. Only these two may be ambiguous; the other 14 must still be matched.
TEST(MatchPhotos, PhotosOfOneSecondWithoutRunningNumbersAreAmbiguous) {
    const same_second_flight f = same_second(std::vector<std::optional<long long>>(16));
    const photo_match_result r = match_photos(f.photos, f.marks);
    std::size_t ambiguous = 0;
    for (const photo_match_row& row : r.photos)
        ambiguous += row.status == match_status::ambiguous;
    EXPECT_EQ(ambiguous, 2u);
    EXPECT_EQ(r.summary.matched, f.photos.size() - 2);
}

} // namespace
