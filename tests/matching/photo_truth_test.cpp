// Generated flights with a known truth, across the situations surveys meet: the matching may leave
// a photo ambiguous, but never pairs one with a mark not its own, and pairs every photo that an
// independent brute-force judge says the data decide.

#include "decided_photos.hpp"
#include "flight_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <tuple>

using namespace tessivane;
using namespace flight_truth;
using namespace std::chrono;

namespace {

constexpr microseconds gps_utc = seconds(18);

enum class judge { brute_force, truth_only, all_decided };

struct scenario {
    flight_spec spec;
    judge how = judge::brute_force;
    // Photos the judge (or for truth_only the truth) gives a mark that may be left unpaired:
    // whole seconds at short intervals rest on clock rates and offsets the judge does not see.
    int most_unresolved_percent = 0;
};

void PrintTo(const scenario& s, std::ostream* os) {
    *os << s.spec.name;
}

scenario make(std::string name, unsigned long long seed, microseconds clock) {
    scenario s;
    s.spec.name = std::move(name);
    s.spec.seed = seed;
    s.spec.clock = clock;
    return s;
}

// Whole seconds at every usual interval, with and without shutter jitter, in several time zones.
std::vector<scenario> interval_scenarios() {
    std::vector<scenario> all;
    // Whole seconds at about a second hold a neighbour's mark near their edges: there the
    // matching also weighs offsets and rates the judge does not look at.
    const struct {
        const char* name;
        microseconds interval;
        microseconds clock;
        int most_unresolved_percent;
    } rows[] = {
        {"0_8s", milliseconds(800), hours(2) - gps_utc, 0},
        {"1_0s", milliseconds(1000), -hours(12) - gps_utc, 0},
        {"1_2s", milliseconds(1200), hours(14), 0},
        {"1_5s", milliseconds(1500), hours(5) + minutes(45) - gps_utc, 0},
        {"2s", seconds(2), -hours(3) - minutes(30), 0},
        {"3s", seconds(3), hours(9) + milliseconds(123'456), 0},
    };
    unsigned long long seed = 100;
    for (const auto& row : rows)
        for (const int jitter_ms : {0, 30}) {
            scenario s = make(std::string("whole_seconds_") + row.name +
                                  (jitter_ms ? "_shutter_jitter" : ""),
                              ++seed, row.clock);
            s.spec.shots = 90;
            s.spec.interval = row.interval;
            s.spec.shutter_jitter = milliseconds(jitter_ms);
            s.spec.photos_lost_percent = 5;
            s.spec.marks_lost_percent = 3;
            s.most_unresolved_percent = row.most_unresolved_percent;
            all.push_back(s);
        }
    return all;
}

std::vector<scenario> situation_scenarios() {
    std::vector<scenario> all;
    {
        scenario s = make("photos_lost_30_percent_marks_lost_10", 201, hours(1) - gps_utc);
        s.spec.shots = 100;
        s.spec.interval = milliseconds(1500);
        s.spec.photos_lost_percent = 30;
        s.spec.marks_lost_percent = 10;
        all.push_back(s);
    }
    {
        scenario s = make("bounce_runs_whole_seconds", 202, -hours(7));
        s.spec.shots = 80;
        s.spec.bounce_runs = 3;
        s.spec.bounce_run_length = 4;
        s.spec.bounce_after = milliseconds(40);
        all.push_back(s);
    }
    {
        // Residuals under 2 ms: a second trigger 15-50 ms away is told apart.
        scenario s = make("bounce_runs_subseconds_15_to_50_ms", 203, hours(3) - gps_utc);
        s.spec.shots = 80;
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(1);
        s.spec.bounce_runs = 4;
        s.spec.bounce_run_length = 3;
        s.spec.bounce_after = milliseconds(15 + 7 * 3);
        s.how = judge::all_decided;
        all.push_back(s);
    }
    {
        scenario s = make("bursts_in_one_second_numbered", 204, hours(2) - gps_utc);
        s.spec.shots = 70;
        s.spec.bursts = 4;
        all.push_back(s);
    }
    {
        scenario s = make("bursts_with_counter_wrap", 205, hours(2) - gps_utc);
        s.spec.shots = 70;
        s.spec.bursts = 4;
        s.spec.first_number = 9960;
        all.push_back(s);
    }
    {
        scenario s = make("bursts_unnumbered", 206, hours(2) - gps_utc);
        s.spec.shots = 70;
        s.spec.bursts = 3;
        s.spec.numbered = false;
        all.push_back(s);
    }
    {
        scenario s = make("ground_shots_and_test_marks", 207, hours(10) - gps_utc);
        s.spec.shots = 80;
        s.spec.interval = milliseconds(1200);
        s.most_unresolved_percent = 0;
        s.spec.ground_before = 3;
        s.spec.ground_after = 2;
        s.spec.test_marks = 3;
        all.push_back(s);
    }
    {
        scenario s = make("two_flights_in_one_folder", 208, -hours(4) - gps_utc);
        s.spec.shots = 70;
        s.spec.other_flight = 40;
        all.push_back(s);
    }
    {
        scenario s = make("constant_subseconds", 209, hours(8) - gps_utc);
        s.spec.shots = 80;
        s.spec.camera = subseconds::constant;
        all.push_back(s);
    }
    {
        scenario s = make("subseconds_with_jitter", 210, -hours(11) - gps_utc);
        s.spec.shots = 100;
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(30);
        s.spec.photos_lost_percent = 10;
        s.spec.marks_lost_percent = 10;
        all.push_back(s);
    }
    for (const double drift : {0.5, 1.0, 2.0}) {
        scenario s = make("drift_" + std::to_string(int(drift * 10)) + "_tenths_s_per_hour",
                          300 + (unsigned long long)(drift * 10), hours(1) + milliseconds(300));
        s.spec.shots = 1500;
        s.spec.interval = seconds(2);
        s.spec.drift_seconds_per_hour = drift;
        s.spec.photos_lost_percent = 2;
        s.spec.marks_lost_percent = 2;
        s.how = judge::truth_only;
        s.most_unresolved_percent = drift <= 0.5 ? 2 : 100;
        all.push_back(s);
    }
    {
        scenario s = make("large_whole_seconds_1_0s", 401, hours(5) + seconds(18));
        s.spec.shots = 5000;
        s.spec.interval = seconds(1);
        s.spec.photos_lost_percent = 1;
        s.spec.marks_lost_percent = 1;
        s.spec.shutter_jitter = milliseconds(20);
        s.how = judge::truth_only;
        s.most_unresolved_percent = 30;
        all.push_back(s);
    }
    {
        scenario s = make("large_subseconds_0_8s", 402, -hours(6) - gps_utc);
        s.spec.shots = 10000;
        s.spec.interval = milliseconds(800);
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(10);
        s.spec.photos_lost_percent = 1;
        s.spec.marks_lost_percent = 1;
        s.how = judge::truth_only;
        s.most_unresolved_percent = 2;
        all.push_back(s);
    }
    return all;
}

// Flights where a photo's own trigger was lost beside a turn and its second also holds the
// neighbouring shot's mark, that shot's photo lost: the photo is no more that mark's than the
// lost trigger's.
std::vector<scenario> beside_turn_scenarios() {
    std::vector<scenario> all;
    {
        scenario s = make("lost_trigger_beside_turn_0_8s_bounces", 7055406566148542551ULL,
                          microseconds(43200633679));
        s.spec.shots = 83;
        s.spec.interval = milliseconds(800);
        s.spec.strip_length = 25;
        s.spec.shutter_jitter = milliseconds(7);
        s.spec.photos_lost_percent = 18;
        s.spec.marks_lost_percent = 7;
        s.spec.bounce_runs = 2;
        s.spec.bounce_run_length = 4;
        s.spec.bounce_after = milliseconds(230);
        s.most_unresolved_percent = 17;
        all.push_back(s);
    }
    {
        scenario s = make("lost_trigger_beside_turn_1_0s_bursts_unnumbered", 9068514465017231116ULL,
                          -hours(7));
        s.spec.shots = 93;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 28;
        s.spec.shutter_jitter = milliseconds(4);
        s.spec.photos_lost_percent = 3;
        s.spec.marks_lost_percent = 3;
        s.spec.bursts = 2;
        s.spec.numbered = false;
        s.spec.ground_after = 2;
        s.spec.test_marks = 2;
        s.most_unresolved_percent = 0;
        all.push_back(s);
    }
    {
        // Two triggers in a row lost and the next shot's photo: the photo before them, given no
        // mark, may be either lost trigger's.
        scenario s = make("two_lost_triggers_in_a_row_0_8s_constant_subseconds",
                          13350062802077168979ULL, microseconds(-26118000000));
        s.spec.shots = 74;
        s.spec.interval = milliseconds(800);
        s.spec.strip_length = 9;
        s.spec.shutter_jitter = milliseconds(1);
        s.spec.camera = subseconds::constant;
        s.spec.photos_lost_percent = 5;
        s.spec.marks_lost_percent = 4;
        s.spec.bounce_after = milliseconds(23);
        all.push_back(s);
    }
    {
        // A burst shot whose trigger was lost, the shot before it without its photo: the photo
        // of the burst is no more the earlier shot's mark's than the hidden trigger's.
        scenario s = make("lost_burst_trigger_beside_lost_photo_1_0s", 5574216987664626460ULL,
                          microseconds(33300724157));
        s.spec.shots = 92;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 23;
        s.spec.shutter_jitter = milliseconds(4);
        s.spec.photos_lost_percent = 6;
        s.spec.marks_lost_percent = 1;
        s.spec.bursts = 1;
        s.spec.numbered = false;
        s.spec.ground_before = 2;
        s.spec.ground_after = 2;
        s.spec.test_marks = 3;
        all.push_back(s);
    }
    for (const auto& [seed, shots, strip, jitter_ms, marks_lost, clock] :
         {std::tuple{11503419455457203655ULL, 8287, 40, 12, 2, microseconds(-hours(7))},
          std::tuple{8576571362366913162ULL, 8545, 28, 21, 2, microseconds(-hours(5) - gps_utc)}}) {
        scenario s =
            make("lost_trigger_beside_turn_1_0s_" + std::to_string(shots) + "_photos", seed, clock);
        s.spec.shots = shots;
        s.spec.interval = seconds(1);
        s.spec.strip_length = strip;
        s.spec.shutter_jitter = milliseconds(jitter_ms);
        s.spec.photos_lost_percent = 3;
        s.spec.marks_lost_percent = marks_lost;
        s.how = judge::truth_only;
        // Seconds holding two marks along whole strips: offsets half a second off the best
        // are rivals while they pair nearly as many.
        s.most_unresolved_percent = 32;
        all.push_back(s);
    }
    {
        // Many losses at a second: two strips a shot off pair four more than the truth.
        scenario s = make("strips_a_shot_off_gain_pairs_1_0s_losses", 15821078841127523409ULL,
                          microseconds(39582384257));
        s.spec.shots = 120;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 21;
        s.spec.shutter_jitter = milliseconds(16);
        s.spec.photos_lost_percent = 25;
        s.spec.marks_lost_percent = 10;
        s.spec.bounce_runs = 1;
        s.spec.bounce_after = milliseconds(82);
        all.push_back(s);
    }
    {
        // Whole seconds (sub-seconds that say nothing) every second, the trigger at the edge of
        // the camera's second: along the first strip each second holds two marks, and the first
        // shot's photo lost and the sixth shot's trigger lost let a pairing a shot off between
        // them make one pair more; with a strip elsewhere one pair short, the truth is two short.
        scenario s = make("whole_seconds_1_0s_lost_photo_and_trigger_six_shots_apart",
                          2753748799127758075ULL, microseconds(9900000000));
        s.spec.shots = 64;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 26;
        s.spec.shutter_jitter = microseconds(0);
        s.spec.camera = subseconds::constant;
        s.spec.photos_lost_percent = 3;
        s.spec.marks_lost_percent = 5;
        s.spec.bounce_after = milliseconds(20);
        all.push_back(s);
    }
    {
        // Many losses at a second: under the best offset, half a second off the truth, one
        // photo's second holds only the next shot's mark, whose photo was lost; the truth pairs
        // four fewer.
        scenario s = make("whole_seconds_1_0s_best_offset_half_a_second_off",
                          12962443305431701800ULL, microseconds(30600000000));
        s.spec.shots = 58;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 16;
        s.spec.shutter_jitter = milliseconds(8);
        s.spec.photos_lost_percent = 8;
        s.spec.marks_lost_percent = 10;
        s.spec.bounce_run_length = 4;
        s.spec.bounce_after = milliseconds(165);
        all.push_back(s);
    }
    {
        // A burst shot whose trigger was lost right after the shot before it, whose photo was
        // lost: the burst's photo and that shot's mark share a second, and only the missing
        // photo number before it says that it may not be that mark's.
        scenario s = make("burst_photo_after_a_lost_photo_1_2s", 15961824973796808611ULL,
                          microseconds(17982000000));
        s.spec.shots = 119;
        s.spec.interval = milliseconds(1200);
        s.spec.strip_length = 0;
        s.spec.shutter_jitter = milliseconds(24);
        s.spec.photos_lost_percent = 8;
        s.spec.marks_lost_percent = 4;
        s.spec.bursts = 3;
        s.spec.first_number = 9951;
        s.spec.ground_before = 2;
        s.spec.ground_after = 3;
        s.spec.test_marks = 1;
        s.spec.other_flight = 37;
        all.push_back(s);
    }
    {
        // A clock losing 1.4 s an hour read as losing 2.0 s: at a second, whole seconds, the
        // rate is known only to half a second's drift over the flight, and the true clock's
        // pairing differs where its seconds hold two marks.
        scenario s = make("drift_14_tenths_s_per_hour_1_0s_rate_read_as_2_0",
                          16165094132380624139ULL, microseconds(36882013902));
        s.spec.shots = 1641;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 26;
        s.spec.shutter_jitter = milliseconds(12);
        s.spec.photos_lost_percent = 8;
        s.spec.marks_lost_percent = 3;
        s.spec.drift_seconds_per_hour = -1.4;
        s.how = judge::truth_only;
        s.most_unresolved_percent = 100; // a second holds two marks, the rate is not known well
        all.push_back(s);
    }
    {
        // 835 shots without a turn: a pairing a shot off gains and loses pairs over the whole
        // flight, not over a few strips, and paired five more than the truth could.
        scenario s = make("no_turns_835_shots_drift_a_shot_off_five_more", 5077057972706145789ULL,
                          microseconds(11700000000));
        s.spec.shots = 835;
        s.spec.interval = milliseconds(1200);
        s.spec.strip_length = 0;
        s.spec.shutter_jitter = milliseconds(27);
        s.spec.photos_lost_percent = 8;
        s.spec.marks_lost_percent = 4;
        s.spec.drift_seconds_per_hour = -1.9;
        s.how = judge::truth_only;
        s.most_unresolved_percent = 100; // a regular flight without turns: a shot off is as likely
        all.push_back(s);
    }
    return all;
}

// Sub-seconds at a steady interval: a pairing a shot off pairs nearly as many, its residuals the
// trigger interval's few milliseconds of variation on top of the camera's own; all decided.
std::vector<scenario> shot_off_subsecond_scenarios() {
    std::vector<scenario> all;
    {
        scenario s = make("subseconds_3s_a_shot_off_nearly_as_many", 11214792687780511ULL,
                          microseconds(-30617768960));
        s.spec.shots = 41;
        s.spec.interval = seconds(3);
        s.spec.strip_length = 20;
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(1);
        s.spec.photos_lost_percent = 8;
        s.spec.marks_lost_percent = 4;
        s.how = judge::all_decided;
        all.push_back(s);
    }
    {
        scenario s = make("subseconds_3s_no_turns_bounces_a_shot_off_nearly_as_many",
                          2469588189546311528ULL, -hours(8) - minutes(30));
        s.spec.shots = 78;
        s.spec.interval = seconds(3);
        s.spec.strip_length = 0;
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(1);
        s.spec.photos_lost_percent = 6;
        s.spec.marks_lost_percent = 3;
        s.spec.bounce_runs = 3;
        s.spec.bounce_after = milliseconds(22);
        s.how = judge::all_decided;
        all.push_back(s);
    }
    {
        // A trigger of a steady 1 s whose interval varies by 5 ms: a shot off spreads the
        // residuals two and a half times as wide as the camera's 2 ms.
        scenario s = make("subseconds_1s_no_turns_a_shot_off_twice_as_wide", 5397445455022127241ULL,
                          microseconds(-899833658));
        s.spec.shots = 96;
        s.spec.interval = seconds(1);
        s.spec.strip_length = 0;
        s.spec.camera = subseconds::real;
        s.spec.shutter_jitter = milliseconds(2);
        s.spec.photos_lost_percent = 4;
        s.spec.marks_lost_percent = 3;
        s.spec.bounce_runs = 3;
        s.how = judge::all_decided;
        all.push_back(s);
    }
    return all;
}

// Nothing lost: a pairing a shot off needs a photo without a trigger and a trigger without a
// photo that the flight gives no sign of, so every photo is decided, on straight lines (corridor
// mapping) too and where whole seconds hold two marks.
std::vector<scenario> nothing_lost_scenarios() {
    std::vector<scenario> all;
    const struct {
        const char* name;
        microseconds interval;
        int strip_length;
        subseconds camera;
        int bursts;
    } rows[] = {
        {"straight_line_1_2s", milliseconds(1200), 0, subseconds::none, 0},
        {"straight_line_2s", seconds(2), 0, subseconds::none, 0},
        {"straight_line_3s", seconds(3), 0, subseconds::none, 0},
        {"straight_line_2s_subseconds", seconds(2), 0, subseconds::real, 0},
        {"straight_line_1s_constant_subseconds", seconds(1), 0, subseconds::constant, 0},
        {"turns_1s", seconds(1), 14, subseconds::none, 0},
        {"turns_0_8s", milliseconds(800), 20, subseconds::none, 0},
        {"turns_2_3s_bursts", milliseconds(2300), 12, subseconds::none, 3},
    };
    unsigned long long seed = 7100;
    for (const auto& row : rows) {
        scenario s = make(std::string("nothing_lost_") + row.name, ++seed,
                          -hours(4) - minutes(30) + milliseconds(417));
        s.spec.shots = 120;
        s.spec.interval = row.interval;
        s.spec.strip_length = row.strip_length;
        s.spec.camera = row.camera;
        s.spec.shutter_jitter = milliseconds(row.camera == subseconds::real ? 1 : 25);
        s.spec.bursts = row.bursts;
        s.how = judge::all_decided;
        all.push_back(std::move(s));
    }
    return all;
}

// Flights that once got wrong pairs, each as it was generated: the matching must leave them
// ambiguous where it cannot decide, never pair them a shot off.
std::vector<scenario> hidden_loss_scenarios() {
    using us = microseconds;
    const flight_spec flights[] = {
        // A lost photo and a lost trigger three shots apart where whole seconds hold two marks,
        // nothing else lost and no photo numbers: the pairing that trades them explains
        // everything. With numbers the skipped one shows the loss.
        {.name = "trade_three_shots_apart_in_crowded_seconds",
         .seed = 11098600416468148633ULL,
         .shots = 99,
         .interval = seconds(1),
         .strip_length = 27,
         .shutter_jitter = us(29'000),
         .photos_lost_percent = 4,
         .marks_lost_percent = 3,
         .bursts = 1,
         .numbered = false,
         .ground_before = 3,
         .ground_after = 3,
         .test_marks = 2,
         .clock = us(42300000000)},
        // A straight run of 1,058 shots losing 5 % of photos and 4 % of triggers, where the
        // pairing a shot off made seven pairs more than the truth.
        {.name = "straight_run_of_1058_shots_with_losses",
         .seed = 9176472639462510370ULL,
         .shots = 1058,
         .interval = milliseconds(1200),
         .strip_length = 0,
         .shutter_jitter = us(29'000),
         .photos_lost_percent = 5,
         .marks_lost_percent = 4,
         .clock = us(-28817869126)},
        // A burst at 3 s whose first photo lost its trigger and whose second photo was not saved,
        // the first photo's second holding the second shot's mark.
        {.name = "burst_first_photo_without_trigger_second_not_saved",
         .seed = 584959891468432167ULL,
         .shots = 61,
         .interval = seconds(3),
         .strip_length = 17,
         .shutter_jitter = us(14'000),
         .photos_lost_percent = 10,
         .marks_lost_percent = 5,
         .bursts = 2,
         .ground_after = 3,
         .test_marks = 1,
         .clock = us(39582000000)},
        // A trigger logged twice traded for a lost trigger along a straight line at 1.0 s
        // (numbered photos, nothing else lost).
        {.name = "trigger_logged_twice_traded_for_a_lost_one",
         .seed = 16005575918546713513ULL,
         .shots = 83,
         .interval = seconds(1),
         .strip_length = 0,
         .shutter_jitter = us(9'000),
         .marks_lost_percent = 2,
         .bounce_runs = 1,
         .bounce_after = us(181'000),
         .clock = us(-15300000000)},
        // Sub-seconds along a straight line at 3 s, where the pairing a shot off makes more pairs
        // than the truth and only its wider residuals tell it.
        {.name = "subseconds_straight_line_a_shot_off_pairs_more",
         .seed = 7008247857088172610ULL,
         .shots = 101,
         .interval = seconds(3),
         .strip_length = 0,
         .shutter_jitter = us(1'000),
         .camera = subseconds::real,
         .photos_lost_percent = 3,
         .marks_lost_percent = 4,
         .clock = us(-15300000000)},
        // 8,386 whole-second photos at 1.0 s whose clock was found drifting 63 ms an hour (it
        // keeps time): two photos two hours in were paired a shot off.
        {.name = "clock_found_drifting_in_a_long_flight_at_1s",
         .seed = 3067670512540772751ULL,
         .shots = 8386,
         .interval = seconds(1),
         .strip_length = 29,
         .shutter_jitter = us(5'000),
         .photos_lost_percent = 1,
         .marks_lost_percent = 2,
         .clock = hours(10)},
        // The pairing a shot off along a straight line at 1.0 s traded the flight's only losses
        // of one kind away, so that it seemed to lose photos alone: a lost photo's skipped number
        // and the marks logged twice still show them.
        {.name = "one_kind_of_loss_traded_away_938",
         .seed = 9661400231305157938ULL,
         .shots = 56,
         .interval = seconds(1),
         .strip_length = 0,
         .shutter_jitter = us(26'000),
         .photos_lost_percent = 2,
         .marks_lost_percent = 3,
         .clock = us(-30617853722)},
        {.name = "one_kind_of_loss_traded_away_584",
         .seed = 15664798957998334584ULL,
         .shots = 62,
         .interval = seconds(1),
         .strip_length = 0,
         .camera = subseconds::constant,
         .photos_lost_percent = 1,
         .marks_lost_percent = 5,
         .bounce_runs = 2,
         .bounce_after = us(41'000),
         .clock = us(-8999646227)},
    };
    std::vector<flight_spec> specs(std::begin(flights), std::end(flights));
    specs.push_back(flights[0]);
    specs.back().name += "_numbered";
    specs.back().numbered = true;
    std::vector<scenario> all;
    for (const flight_spec& spec : specs) {
        scenario s;
        s.spec = spec;
        s.how = judge::truth_only;
        s.most_unresolved_percent = 100;
        all.push_back(std::move(s));
    }
    return all;
}

std::vector<scenario> all_scenarios() {
    std::vector<scenario> all = interval_scenarios();
    for (scenario& s : nothing_lost_scenarios())
        all.push_back(std::move(s));
    for (scenario& s : hidden_loss_scenarios())
        all.push_back(std::move(s));
    for (scenario& s : situation_scenarios())
        all.push_back(std::move(s));
    for (scenario& s : beside_turn_scenarios())
        all.push_back(std::move(s));
    for (scenario& s : shot_off_subsecond_scenarios())
        all.push_back(std::move(s));
    return all;
}

class TrueFlight : public ::testing::TestWithParam<scenario> {};

TEST_P(TrueFlight, NeverAWrongPairAndEveryDecidedPhotoPaired) {
    const scenario& s = GetParam();
    const flight f = make_flight(s.spec);
    const matching::photo_match_result r = matching::match_photos(f.photos, f.marks);
    const tally t = count_against_truth(f, r);
    EXPECT_EQ(t.wrong, 0u);
    EXPECT_EQ(r.summary.matched + r.summary.ambiguous_photos + r.summary.no_mark, f.photos.size());
    if (s.how == judge::all_decided) {
        EXPECT_EQ(t.unresolved, 0u);
        return;
    }
    if (s.how == judge::truth_only) {
        EXPECT_LE(t.unresolved * 100, t.with_mark * std::size_t(s.most_unresolved_percent));
        return;
    }
    std::vector<long long> order_key;
    for (std::size_t p = 0; p < f.photos.size(); ++p)
        order_key.push_back(s.spec.numbered ? f.shot_of_photo[p] : 0);
    judged_clock clock;
    clock.origin = f.marks.front().time;
    clock.offset = s.spec.clock;
    clock.band = s.spec.interval * 4 + seconds(1);
    const bool whole = s.spec.camera != subseconds::real;
    // The loosest tolerance the matching may use: fewer photos decided, none judged wrongly.
    const microseconds tolerance =
        whole ? milliseconds(80)
              : std::clamp<microseconds>(s.spec.interval / 8, milliseconds(20), milliseconds(250));
    const std::vector<int> decided = decided_marks(f.photos, order_key, f.marks, tolerance, clock);
    std::size_t judged = 0, left = 0;
    for (std::size_t p = 0; p < f.photos.size(); ++p) {
        if (decided[p] == 0 || decided[p] != f.own_mark[p]) continue;
        ++judged;
        if (r.photos[p].status == matching::match_status::matched) continue;
        ++left;
        if (s.most_unresolved_percent == 0) ADD_FAILURE() << "photo " << p << " left undecided";
    }
    EXPECT_LE(left * 100, judged * std::size_t(s.most_unresolved_percent))
        << left << " of " << judged << " decided photos left";
}

INSTANTIATE_TEST_SUITE_P(Generated, TrueFlight, ::testing::ValuesIn(all_scenarios()),
                         [](const ::testing::TestParamInfo<scenario>& info) {
                             return info.param.spec.name;
                         });

TEST(TrueFlight, ConstantSubsecondsAreReadAsWholeSecondsAndSaidSo) {
    flight_spec spec;
    spec.shots = 40;
    spec.camera = subseconds::constant;
    spec.clock = hours(1);
    const matching::photo_match_result r =
        matching::match_photos(make_flight(spec).photos, make_flight(spec).marks);
    ASSERT_FALSE(r.summary.notes.empty());
    EXPECT_NE(r.summary.notes.front().find("read as whole seconds"), std::string::npos);
}

// The judge itself: at a steady 3 s without turns a pairing a shot off pairs one fewer than the
// truth (70 and 69), which a lost photo and a lost trigger side by side undo; no photo is
// decided. With a turn every 20 shots the shot-off pairing falls far behind and all are.
TEST(TrueFlight, TheJudgeTakesAPairingAPairShortAsARival) {
    for (const int strip_length : {0, 20}) {
        flight_spec spec;
        spec.seed = 2469588189546311528ULL;
        spec.shots = 78;
        spec.interval = seconds(3);
        spec.strip_length = strip_length;
        spec.shutter_jitter = milliseconds(2);
        spec.photos_lost_percent = 6;
        spec.marks_lost_percent = 3;
        spec.clock = microseconds(-30600000000);
        const flight f = make_flight(spec);
        judged_clock clock;
        clock.origin = f.marks.front().time;
        clock.offset = spec.clock;
        clock.band = spec.interval * 4 + seconds(1);
        const std::vector<int> decided = decided_marks(
            f.photos, std::vector<long long>(f.photos.size()), f.marks, milliseconds(80), clock);
        const auto count = std::count_if(decided.begin(), decided.end(), [](int m) { return m; });
        if (strip_length == 0)
            EXPECT_EQ(count, 0);
        else
            EXPECT_GT(count, 60);
    }
}

// One lost photo on a straight line: the pairing a shot off now needs only a lost photo and a
// lost trigger of a kind the flight shows, so nothing is decided, and every row and the summary
// say which pairing and which losses.
TEST(TrueFlight, AnAmbiguousPhotoNamesTheRivalAndTheLossesItNeeds) {
    flight_spec spec;
    spec.seed = 1;
    spec.shots = 60;
    spec.strip_length = 0;
    spec.shutter_jitter = milliseconds(10);
    spec.photos_lost_percent = 2;
    spec.clock = hours(1);
    const flight f = make_flight(spec);
    const matching::photo_match_result r = matching::match_photos(f.photos, f.marks);
    const std::string why = "a pairing one shot off fits as well if one more photo had no "
                            "trigger and one more trigger no photo (the flight lost one photo "
                            "and no triggers)";
    ASSERT_EQ(r.summary.ambiguous_photos, f.photos.size());
    for (const matching::photo_match_row& row : r.photos)
        EXPECT_EQ(row.why, why);
    EXPECT_NE(std::find(r.summary.notes.begin(), r.summary.notes.end(),
                        "  " + std::to_string(f.photos.size()) + " ambiguous: " + why),
              r.summary.notes.end());
    spec.photos_lost_percent = 0;
    const flight whole = make_flight(spec);
    EXPECT_EQ(
        count_against_truth(whole, matching::match_photos(whole.photos, whole.marks)).unresolved,
        0u);
}

// A camera saving a raw file beside each JPEG, and rigs of cameras with clocks of their own in
// one folder, are matched as well as the flight of one file a shot and one camera.
TEST(TrueFlight, RawFilesAndCameraRigsMatchAsOneCameraFlies) {
    const struct {
        bool raw_files;
        int cameras;
        subseconds camera;
        int photos_lost_percent;
    } rows[] = {
        {true, 1, subseconds::none, 0},  {true, 1, subseconds::real, 5},
        {false, 3, subseconds::none, 0}, {false, 5, subseconds::real, 0},
        {false, 2, subseconds::none, 4}, {true, 2, subseconds::none, 0},
    };
    unsigned long long seed = 7200;
    for (const auto& row : rows) {
        flight_spec spec;
        spec.seed = ++seed;
        spec.shots = 80;
        spec.interval = milliseconds(1500);
        spec.camera = row.camera;
        spec.shutter_jitter = milliseconds(row.camera == subseconds::real ? 1 : 20);
        spec.photos_lost_percent = row.photos_lost_percent;
        spec.clock = -hours(2) + milliseconds(250);
        flight_spec single = spec;
        spec.raw_files = row.raw_files;
        spec.cameras = row.cameras;
        const flight f = make_flight(spec), g = make_flight(single);
        const matching::photo_match_result r = matching::match_photos(f.photos, f.marks);
        const matching::photo_match_result one = matching::match_photos(g.photos, g.marks);
        SCOPED_TRACE(testing::Message() << "raw " << row.raw_files << ", cameras " << row.cameras);
        const tally t = count_against_truth(f, r);
        EXPECT_EQ(t.wrong, 0u);
        // The first camera flies the single camera's flight: the same photos matched.
        std::size_t first_camera_matched = 0;
        for (std::size_t p = 0; p < f.photos.size(); ++p)
            if (f.photos[p].camera == (row.cameras > 1 ? "CAM0_" : "") &&
                r.photos[p].status == matching::match_status::matched)
                ++first_camera_matched;
        EXPECT_EQ(first_camera_matched, one.summary.matched * (row.raw_files ? 2 : 1));
        // Both files of a shot have one row.
        for (std::size_t p = 0; p < f.photos.size(); ++p)
            for (std::size_t q = p + 1; q < f.photos.size(); ++q)
                if (f.photos[p].shot == f.photos[q].shot &&
                    f.photos[p].camera == f.photos[q].camera) {
                    EXPECT_EQ(r.photos[p].status, r.photos[q].status);
                    EXPECT_EQ(r.photos[p].mark, r.photos[q].mark);
                }
        EXPECT_EQ(r.summary.cameras.size(), row.cameras > 1 ? std::size_t(row.cameras) : 0u);
        if (row.cameras > 1) {
            EXPECT_EQ(r.summary.notes[row.raw_files ? 1 : 0],
                      "the photos come from " + std::to_string(row.cameras) +
                          " cameras, each matched on its own clock:");
        }
    }
}

} // namespace
