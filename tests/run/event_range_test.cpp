// Runs whose events all lie outside the observation file's epochs stop with a warning that says
// how far off they are, and for a flight record which record time would bring them in.

#include "event_range.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// Epochs from 09:05:03.0 to 09:05:04.0 on 7 May 2024, with one valid mark.
const std::string observation = "h\nh\nh\nh\n"
                                "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                                "> 2024 05 07 09 05 03.1000000  5  0\n"
                                "> 2024 05 07 09 05 03.5000000  0  1\nG05 2\n"
                                "> 2024 05 07 09 05 04.0000000  0  1\nG05 3\n";

class EventRangeTest : public ::testing::Test {
  protected:
    temp_folder folder;
    recording_view view;
    run_context context = test_context();

    EventRangeTest() {
        write_bytes(folder / "f.obs", observation);
        view.observation = folder / "f.obs";
    }
    // Runs with a flight record of one photo at the given time stamp and returns the warning.
    std::string record_warning(const std::string& stamp) {
        write_bytes(folder / "r.csv", "t,p\n" + stamp + ",Yes\n");
        view.flight_mode = true;
        view.flight_record = folder / "r.csv";
        EXPECT_EQ(process(view, context), run_outcome::stopped_by_warning) << view.pane;
        EXPECT_EQ(view.pane, "");
        return view.warnings.empty() ? "" : view.warnings.back();
    }
    std::vector<std::string> files() { return files_in(folder.path()); }
};

} // namespace

TEST_F(EventRangeTest, OwnMarksShiftedPastTheLastEpochStopTheRun) {
    view.offset = "999999999";
    ASSERT_EQ(process(view, context), run_outcome::stopped_by_warning);
    EXPECT_EQ(view.warnings, std::vector<std::string>{"the time marks lie 11 d 13 h 46 min 39.099 "
                                                      "s after the observation file's epochs"});
    EXPECT_EQ(files(), (std::vector<std::string>{"f.obs", "f_backup.obs"}));
}

TEST_F(EventRangeTest, ARunWhoseEveryEventIsLeftOutStopsAndWritesNothing) {
    // Events within a minute after the last epoch pass the check of the span, but none of them
    // has a later epoch: the run stops as a run without events does. Where only some are left
    // out, the run goes on and counts them.
    const struct {
        const char* name;
        std::string record; // empty: the observation file's own mark
        const char* offset;
        const char* warning; // empty: the run finishes
    } cases[] = {
        {"own mark", "", "60000",
         "none of the time marks has a later epoch in the observation file to go before: there "
         "is nothing to write"},
        {"record", "t,p\n2024/05/07 09:05:04.5,Yes\n2024/05/07 09:05:30.0,Yes\n", "0",
         "none of the flight record's events has a later epoch in the observation file to go "
         "before: there is nothing to write"},
        {"record, last left out", "t,p\n2024/05/07 09:05:03.2,Yes\n2024/05/07 09:05:04.5,Yes\n",
         "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "f_tm_replaced .obs");
        view.flight_mode = !c.record.empty();
        if (view.flight_mode) write_bytes(folder / "r.csv", c.record);
        view.flight_record = folder / "r.csv";
        view.offset = c.offset;
        view.warnings.clear();
        const run_outcome outcome = process(view, context);
        const std::string output = view.flight_mode
                                       ? "f_tm_replaced .obs"
                                       : "f_" + std::string(c.offset) + "ms_offset.obs";
        if (*c.warning) {
            EXPECT_EQ(outcome, run_outcome::stopped_by_warning);
            EXPECT_EQ(view.warnings, std::vector<std::string>{c.warning});
            EXPECT_EQ(view.pane, "");
            EXPECT_FALSE(exists(folder / output));
        } else {
            EXPECT_EQ(outcome, run_outcome::finished);
            EXPECT_NE(view.pane.find("events left out, no later epoch: 1"), std::string::npos);
            EXPECT_TRUE(exists(folder / output));
        }
    }
    EXPECT_FALSE(exists(folder / "f_60000ms_offset.obs"));
}

TEST_F(EventRangeTest, AFlightRecordOffByATimeZoneGetsTheRecordTimeThatFits) {
    // Each record holds one photo taken at 09:05:03.5 GPS time, written in some time scale and
    // read in another. The hint names the record time that fits, and a run that follows it puts
    // the photo at 09:05:03.5, before the epoch at 04.0.
    const struct {
        const char* stamp;
        const char* chosen;
        std::string warning;
        const char* follow; // the record time the hint names, as the user gives it
    } cases[] = {
        // Local time at UTC+02:00 read as GPS time: 2 h ahead, less the 18 leap seconds.
        {"2024/05/07 11:04:45.5", "",
         "the flight record's events lie 1 h 59 min 41.500 s after the observation file's epochs: "
         "is the record in local time, UTC+02:00?",
         "utc+02:00"},
        {"2024/05/07 04:04:45.5", "",
         "the flight record's events lie 5 h 0 min 17.500 s before the observation file's epochs: "
         "is the record in local time, UTC-05:00?",
         "utc-05:00"},
        // In GPS time, read as UTC+02:00. UTC would land too, within the minute's margin, but
        // 18 s late and past the last epoch.
        {"2024/05/07 09:05:03.5", "utc+02:00",
         "the flight record's events lie 1 h 59 min 41.500 s before the observation file's "
         "epochs: is the record in GPS time?",
         "gps"},
        // In UTC, read as UTC+02:00: GPS time would be 18 s early.
        {"2024/05/07 09:04:45.5", "utc+02:00",
         "the flight record's events lie 1 h 59 min 59.500 s before the observation file's epochs: "
         "is the record in UTC?",
         "utc"},
        // Another day: no record time brings it in.
        {"2024/05/09 09:05:03.5", "",
         "the flight record's events lie 1 d 23 h 59 min 59.500 s after the observation file's "
         "epochs",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        view.record_time = c.chosen;
        EXPECT_EQ(record_warning(c.stamp), c.warning);
        EXPECT_EQ(files(), (std::vector<std::string>{"f.obs", "f_backup.obs", "r.csv"}));
        if (!c.follow) continue;
        view.record_time = c.follow;
        ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
        EXPECT_NE(read_bytes(folder / "f_tm_replaced .obs")
                      .find(native_text("G05 2\n> 2024  5  7  9  5  3.5000000  5  0\n"
                                        "> 2024 05 07 09 05 04.0000000  0  1\n")),
                  std::string::npos);
        std::filesystem::remove(folder / "f_tm_replaced .obs");
    }
}

TEST_F(EventRangeTest, TheRecordTimeThatFitsMakesTheRunAndItsCommentSaysSo) {
    write_bytes(folder / "r.csv", "t,p\n2024/05/07 11:04:45.5,Yes\n");
    view.flight_mode = true;
    view.flight_record = folder / "r.csv";
    view.record_time = "utc+02:00";
    ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
    const std::string output = read_bytes(folder / "f_tm_replaced .obs");
    EXPECT_NE(output.find(native_text(
                  "event replacement: r.csv (record time UTC+02:00)            COMMENT\n")),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(native_text("> 2024  5  7  9  5  3.5000000  5  0\n"
                                      "> 2024 05 07 09 05 04.0000000  0  1\n")),
              std::string::npos)
        << output;
}

TEST_F(EventRangeTest, MarksOnBothSidesButNoneAmongTheEpochs) {
    write_bytes(folder / "r.csv", "t,p\n2024/05/07 08:00:00.0,Yes\n2024/05/07 09:07:04.25,Yes\n");
    view.flight_mode = true;
    view.flight_record = folder / "r.csv";
    ASSERT_EQ(process(view, context), run_outcome::stopped_by_warning);
    EXPECT_EQ(view.warnings, std::vector<std::string>{
                                 "the flight record's events lie outside the observation file's "
                                 "epochs, the nearest 2 min 0.250 s from them"});
}

TEST_F(EventRangeTest, FlightRecordEventsThatGoBackOrLieFarOutsideStopTheRun) {
    // Placed in the record's order with one cursor, events that go back in time or lie far from
    // the epochs while the others land would stand in front of the wrong epochs: the run stops,
    // naming how many and where. Times that go back stop it before anything is written.
    const struct {
        const char* name;
        std::string record;
        const char* record_time;
        std::string warning; // after the record's path where it names it
        std::vector<std::string> files;
    } cases[] = {
        {"converter's CSV going back",
         "t,p\n2024/05/07 09:05:03.5,Yes\n2024/05/07 09:05:03.2,Yes\n",
         "",
         "1 of the flight record's events go back in time, the first at " + folder / "r.csv" +
             ", line 3, 0.300 s before the event before it: placed in the record's order, each "
             "would go in front of the wrong epochs (was the clock set back, as at the end of "
             "summer time?)",
         {"f.obs", "r.csv"}},
        {"local time across the end of summer time",
         "CUSTOM.date [local],CUSTOM.updateTime [local],CAMERA.isPhoto\n"
         "2024-10-27,2:58:00 AM,True\n2024-10-27,2:58:00.1 AM,False\n"
         "2024-10-27,2:01:00 AM,True\n2024-10-27,2:03:00 AM,False\n2024-10-27,2:03:00 AM,True\n",
         "utc+02:00",
         "1 of the flight record's events go back in time, the first at " + folder / "r.csv" +
             ", line 4, 57 min 0 s before the event before it: placed in the record's order, "
             "each would go in front of the wrong epochs (was the clock set back, as at the end "
             "of summer time?)",
         {"f.obs", "r.csv"}},
        {"one far after",
         "t,p\n2024/05/07 09:05:03.5,Yes\n2024/05/07 12:00:00.0,Yes\n",
         "",
         "1 of the flight record's events lie more than a minute outside the observation file's "
         "epochs while the others lie among them: 1 after the last epoch, from event 2 on, the "
         "farthest 2 h 54 min 56 s after it",
         {"f.obs", "f_backup.obs", "r.csv"}},
        {"far on both sides",
         "t,p\n2024/05/07 08:00:00.0,Yes\n2024/05/07 09:05:03.5,Yes\n2024/05/07 12:00:00.0,Yes\n"
         "2024/05/07 13:00:00.0,Yes\n",
         "",
         "3 of the flight record's events lie more than a minute outside the observation file's "
         "epochs while the others lie among them: 1 before the first epoch, from event 1 on, the "
         "farthest 1 h 5 min 3 s before it; 2 after the last epoch, from event 3 on, the farthest "
         "3 h 54 min 56 s after it",
         {"f.obs", "f_backup.obs", "r.csv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "f_backup.obs");
        view.record_time = c.record_time;
        write_bytes(folder / "r.csv", c.record);
        view.flight_mode = true;
        view.flight_record = folder / "r.csv";
        view.warnings.clear();
        EXPECT_EQ(process(view, context), run_outcome::stopped_by_warning) << view.pane;
        EXPECT_EQ(view.warnings, std::vector<std::string>{c.warning});
        EXPECT_EQ(files(), c.files);
    }
}

TEST_F(EventRangeTest, OwnMarksOutOfOrderOrFarOutsideArePlacedAsBefore) {
    // The observation file's own marks keep their placement in file order with one cursor: the
    // mark far before the epochs goes in front of the first one, the mark that goes back in
    // front of the first later epoch after the cursor.
    const std::string marks = "h\nh\nh\nh\n"
                              "> 2024 05 07 07 00 00.0000000  5  0\n"
                              "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                              "> 2024 05 07 09 05 03.6000000  5  0\n"
                              "> 2024 05 07 09 05 03.2000000  5  0\n"
                              "> 2024 05 07 09 05 03.5000000  0  1\nG05 2\n"
                              "> 2024 05 07 09 05 04.0000000  0  1\nG05 3\n";
    write_bytes(folder / "f.obs", marks);
    ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
    EXPECT_EQ(view.warnings, std::vector<std::string>{});
    EXPECT_EQ(read_bytes(folder / "f_0ms_offset.obs"),
              native_text("h\nh\nh\n"
                          "event manipulation: 0000 [ms] offset, 2024-05-07 12:00:00   COMMENT\n"
                          "h\n"
                          "> 2024  5  7  7  0  0.0000000  5  0\n"
                          "> 2024 05 07 09 05 03.0000000  0  1\nG05 1\n"
                          "> 2024 05 07 09 05 03.5000000  0  1\nG05 2\n"
                          "> 2024  5  7  9  5  3.6000000  5  0\n"
                          "> 2024  5  7  9  5  3.2000000  5  0\n"
                          "> 2024 05 07 09 05 04.0000000  0  1\nG05 3\n"));
}

TEST_F(EventRangeTest, TheHintTellsGpsTimeFromUtcByTheFilesOwnMarks) {
    // A minute of epochs with two marks of the file's own. The record's photos at those marks,
    // written in GPS time or in UTC and read as UTC+02:00: both GPS time and UTC bring them among
    // the epochs, 18 s apart; the one that puts them at the file's marks is named, and a run
    // that follows it puts them there.
    std::string obs = "h\nh\nh\nh\n";
    for (int second = 0; second <= 59; ++second) {
        char epoch[64];
        std::snprintf(epoch, sizeof epoch, "> 2024 05 07 09 05 %02d.0000000  0  1\nG05 1\n",
                      second);
        obs += epoch;
        if (second == 10 || second == 20)
            obs += "> 2024 05 07 09 05 " + std::to_string(second) + ".1000000  5  0\n";
    }
    write_bytes(folder / "f.obs", obs);
    const struct {
        const char* stamps[2];
        const char* hint;
        const char* follow;
    } cases[] = {
        {{"2024/05/07 09:05:10.1", "2024/05/07 09:05:20.1"}, "is the record in GPS time?", "gps"},
        {{"2024/05/07 09:04:52.1", "2024/05/07 09:05:02.1"}, "is the record in UTC?", "utc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        write_bytes(folder / "r.csv",
                    std::string("t,p\n") + c.stamps[0] + ",Yes\n" + c.stamps[1] + ",Yes\n");
        view.flight_mode = true;
        view.flight_record = folder / "r.csv";
        view.record_time = "utc+02:00";
        view.warnings.clear();
        ASSERT_EQ(process(view, context), run_outcome::stopped_by_warning) << view.pane;
        ASSERT_EQ(view.warnings.size(), 1u);
        EXPECT_TRUE(view.warnings[0].ends_with(c.hint)) << view.warnings[0];
        view.record_time = c.follow;
        ASSERT_EQ(process(view, context), run_outcome::finished) << view.pane;
        const std::string output = read_bytes(folder / "f_tm_replaced .obs");
        EXPECT_NE(output.find(native_text("> 2024  5  7  9  5 10.1000000  5  0\n")),
                  std::string::npos);
        EXPECT_NE(output.find(native_text("> 2024  5  7  9  5 20.1000000  5  0\n")),
                  std::string::npos);
        std::filesystem::remove(folder / "f_tm_replaced .obs");
    }
}

TEST(RecordTimeHint, WithoutMarksOfItsOwnTheFileNamesBothGpsTimeAndUtc) {
    // A photo at 09:05:10.1 GPS time, read as UTC+02:00, among a minute of epochs: GPS time and
    // UTC both land.
    record_event event;
    event.read_time = make_date_time(2024, 5, 7, 9, 5, 10, 100'000);
    const epoch_span span{make_date_time(2024, 5, 7, 9, 5, 0, 0),
                          make_date_time(2024, 5, 7, 9, 5, 59, 0)};
    const record_time local{record_time::scale::utc, std::chrono::hours(2)};
    const date_time mark = make_date_time(2024, 5, 7, 9, 5, 10, 100'000);
    EXPECT_EQ(record_time_hint({event}, 0, local, span, {}),
              ": is the record in GPS time or in UTC? The observation file has no time marks of "
              "its own to tell which");
    EXPECT_EQ(record_time_hint({event}, 0, local, span, {mark}), ": is the record in GPS time?");
    // Read as GPS time, only UTC is left to name.
    EXPECT_EQ(record_time_hint({event}, 0, {record_time::scale::gps, {}}, span, {}),
              ": is the record in UTC?");
}
