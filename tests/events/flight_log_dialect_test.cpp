// Exported flight logs: each dialect told by its header row, its time and photo columns read by
// name, one event per run of photo rows, and clear failures on bad input.

#include "flight_record.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>

using namespace tessivane;
using namespace tessivane::testing;
using namespace std::chrono;

namespace {

date_time at(int y, int mo, int d, int h, int mi, int s, long long us = 0) {
    return make_date_time(y, mo, d, h, mi, s, us);
}

struct read_event {
    std::size_t line;
    date_time time;
    bool operator==(const read_event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const read_event& e) {
    return out << "line " << e.line << " at " << iso_time_text(e.time);
}

std::vector<read_event> events_of(const flight_record_csv& record) {
    std::vector<read_event> events;
    for (const record_event& e : record.events)
        events.push_back({e.line, e.read_time});
    return events;
}

std::string sample(const std::string& name) {
    return read_bytes(std::string(TESSIVANE_SOURCE_DIR) + "/tests/data/flight_logs/" + name);
}

// The sample with its photo flag (column 25) set on the rows whose milliseconds are given.
std::string with_photos(std::string csv, std::initializer_list<const char*> milliseconds) {
    for (const char* ms : milliseconds) {
        const std::regex row("(\n" + std::string(ms) + ",(?:[^,]*,){23})0,");
        csv = std::regex_replace(csv, row, "$011,", std::regex_constants::format_first_only);
    }
    return csv;
}

class FlightLogTest : public ::testing::Test {
  protected:
    temp_folder folder;
    std::string path = folder / "log.csv";

    flight_record_csv read(const std::string& bytes) {
        write_bytes(path, bytes);
        return read_flight_record_csv(path, [] {});
    }
    std::string failure(const std::string& bytes) {
        try {
            read(bytes);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no failure";
    }
};

} // namespace

TEST_F(FlightLogTest, LogServiceExportIsTiedToTheClockWhereTheSecondTurnsOver) {
    // A real export: whole UTC seconds, milliseconds since the log began. The second turns over
    // between the rows at 800 ms and 900 ms, so the log began at 02:23:48.100.
    const std::string real = sample("log_service_mini2.csv");
    EXPECT_EQ(failure(real), path + ": no row has its isPhoto flag set: the record holds no photo");
    const flight_record_csv record = read(with_photos(real, {"300", "400", "500", "1100"}));
    EXPECT_EQ(record.dialect, flight_log_dialect::log_export);
    // Rows 300 to 500 are one photo, timed by their first row.
    EXPECT_EQ(events_of(record),
              (std::vector<read_event>{{5, at(2021, 9, 6, 2, 23, 48, 400000)},
                                       {13, at(2021, 9, 6, 2, 23, 49, 200000)}}));
    EXPECT_EQ(dialect_record_time(record.dialect), (record_time{record_time::scale::utc, {}}));
}

TEST_F(FlightLogTest, EachDialectReadsItsColumnsByName) {
    const struct {
        const char* name;
        std::string csv;
        flight_log_dialect dialect;
        std::vector<read_event> events;
    } cases[] = {
        // A phone's local date and 12-hour clock, as viewer exports write it: a "sep=," line
        // first, a byte order mark, columns in any order, quoted fields, runs of True rows.
        {"local time",
         "\xEF\xBB\xBFsep=,\r\nCUSTOM.date [local],OSD.flyTime [s],CUSTOM.updateTime [local],"
         "APP.tip,CAMERA.isPhoto\r\n"
         "5/12/2025,0.1,11:59:59.90 AM,\"a, quoted tip\",False\r\n"
         "5/12/2025,0.2,12:00:00.00 PM,,True\r\n"
         "5/12/2025,0.3,12:00:00.10 PM,,True\r\n"
         "5/12/2025,0.4,12:00:00.20 PM,,\r\n"
         "5/13/2025,0.5,12:00:01.5 am,,TRUE\r\n",
         flight_log_dialect::local_time,
         {{4, at(2025, 5, 12, 12, 0, 0)}, {7, at(2025, 5, 13, 0, 0, 1, 500000)}}},
        {"local time, ISO dates",
         "CUSTOM.date [local],CUSTOM.updateTime [local],CAMERA.isPhoto\n"
         "2025-05-12,8:27:36 AM,true\n2025-05-12,8:27:37 PM,true\n",
         flight_log_dialect::local_time,
         {{2, at(2025, 5, 12, 8, 27, 36)}}},
        // The log parser's frames: ISO 8601 UTC with or without a fraction, true/false.
        {"UTC",
         "CUSTOM.dateTime,OSD.flyTime,OSD.latitude,CAMERA.isPhoto,DETAILS.aircraftName\n"
         "2026-05-14T10:00:00Z,0,49.0,false,dji aircraft\n"
         "2026-05-14T10:00:00.100Z,0.1,49.0,true,dji aircraft\n"
         "2026-05-14T10:00:00.200Z,0.2,49.0,false,dji aircraft\n"
         "2026-05-14T12:00:00.300+02:00,0.3,49.0,true,dji aircraft\n",
         flight_log_dialect::utc_time,
         {{3, at(2026, 5, 14, 10, 0, 0, 100000)}, {5, at(2026, 5, 14, 10, 0, 0, 300000)}}},
        // The converter's CSV keeps its row-by-row reading: every Yes row is an event.
        {"converter",
         "time_stamp,is_photo,source_line\n2024/05/07 09:05:03.1,Yes,4\n"
         "2024/05/07 09:05:03.2,Yes,5\n",
         flight_log_dialect::converter,
         {{2, at(2024, 5, 7, 9, 5, 3, 100000)}, {3, at(2024, 5, 7, 9, 5, 3, 200000)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const flight_record_csv record = read(c.csv);
        EXPECT_EQ(record.dialect, c.dialect);
        EXPECT_EQ(events_of(record), c.events);
    }
    EXPECT_EQ(read(cases[3].csv).events[1].log_line, 5u);
}

TEST_F(FlightLogTest, BadInputNamesTheFileTheLineAndTheColumn) {
    const struct {
        std::string csv;
        std::string message; // after the file's path
    } cases[] = {
        {"CUSTOM.dateTime,OSD.height\n2026-05-14T10:00:00Z,3\n",
         ", line 1: the header row names no CAMERA.isPhoto column"},
        {"time(millisecond),isPhoto\n0,1\n",
         ", line 1: the header row names no datetime(utc) column"},
        {"sep=,\nCUSTOM.updateTime [local],CAMERA.isPhoto\n",
         ", line 2: the header row names no CUSTOM.date [local] column"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00Z,false\n2026-05-14 10:00,true\n",
         ", line 3, column CUSTOM.dateTime: '2026-05-14 10:00' does not read as "
         "YYYY-MM-DDThh:mm:ssZ"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00,true\n",
         ", line 2, column CUSTOM.dateTime: '2026-05-14T10:00:00' does not read as a UTC time "
         "(ending in Z or +hh:mm)"},
        {"CUSTOM.date [local],CUSTOM.updateTime [local],CAMERA.isPhoto\n"
         "5/12/2025,11:59:59.90,True\n",
         ", line 2, column CUSTOM.updateTime [local]: '11:59:59.90' has no AM or PM: a 12-hour "
         "clock time is not clear without"},
        {"CUSTOM.date [local],CUSTOM.updateTime [local],CAMERA.isPhoto\n"
         "13/12/2025,11:59:59 AM,True\n",
         ", line 2, column CUSTOM.updateTime [local]: '13/12/2025 11:59:59 AM' is no real date "
         "and time"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00+99:99,true\n",
         ", line 2, column CUSTOM.dateTime: '2026-05-14T10:00:00+99:99' ends in an offset from UTC "
         "that no time zone uses: offsets in use run from -12:00 to +14:00 in quarter hours"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00-13:00,true\n",
         ", line 2, column CUSTOM.dateTime: '2026-05-14T10:00:00-13:00' ends in an offset from UTC "
         "that no time zone uses: offsets in use run from -12:00 to +14:00 in quarter hours"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00Z,yes\n",
         ", line 2, column CAMERA.isPhoto: 'yes' is no photo flag (1, 0, true or false)"},
        {"CUSTOM.dateTime,OSD.height,CAMERA.isPhoto\n2026-05-14T10:00:00Z,3\n",
         ", line 2, column CAMERA.isPhoto: the row has no such column"},
        {"time(millisecond),datetime(utc),isPhoto\n0,2021-09-06 02:23:48,0\nx,2021-09-06 "
         "02:23:48,1\n",
         ", line 3, column time(millisecond): 'x' is no whole number of milliseconds"},
        {"CUSTOM.dateTime,CAMERA.isPhoto\n2026-05-14T10:00:00Z,false\n",
         ": no row has its CAMERA.isPhoto flag set: the record holds no photo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.csv), path + c.message) << c.csv;
}

TEST_F(FlightLogTest, RecordTimesMakeGpsTimeAndLocalTimesNeedAnOffset) {
    flight_record_csv record = read("CUSTOM.date [local],CUSTOM.updateTime [local],"
                                    "CAMERA.isPhoto\n2025-05-12,11:00:00 AM,True\n");
    EXPECT_EQ(dialect_record_time(record.dialect), std::nullopt);
    try {
        apply_record_time(record.events, record.dialect, std::nullopt, path);
        ADD_FAILURE() << "a local time without its offset was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  path + ": its times are the phone's local time: give the record time as "
                         "UTC+HH:MM, the phone's offset from UTC");
    }
    const record_time cest{record_time::scale::utc, hours(2)};
    EXPECT_EQ(apply_record_time(record.events, record.dialect, cest, path), cest);
    EXPECT_EQ(record.events[0].time, at(2025, 5, 12, 9, 0, 18));
    EXPECT_EQ(record.events[0].read_time, at(2025, 5, 12, 11, 0, 0));

    // UTC columns are UTC unless the user says otherwise; the converter's CSV stays as it is.
    record = read("CUSTOM.dateTime,CAMERA.isPhoto\n2025-05-12T09:00:00Z,true\n");
    EXPECT_EQ(apply_record_time(record.events, record.dialect, std::nullopt, path),
              (record_time{record_time::scale::utc, {}}));
    EXPECT_EQ(record.events[0].time, at(2025, 5, 12, 9, 0, 18));
    EXPECT_EQ(apply_record_time(record.events, record.dialect,
                                record_time{record_time::scale::gps, {}}, path),
              (record_time{record_time::scale::gps, {}}));
    EXPECT_EQ(record.events[0].time, at(2025, 5, 12, 9, 0, 0));
    record = read("t,p\n2025/05/12 09:00:00.5,Yes\n");
    apply_record_time(record.events, record.dialect, std::nullopt, path);
    EXPECT_EQ(record.events[0].time, at(2025, 5, 12, 9, 0, 0, 500000));
}

namespace {

// A log service's export, one row every 100 ms from the given milliseconds on: each row's clock
// is what clock_at gives for its milliseconds, and the rows at the milliseconds in photos have
// their photo flag set.
std::string log_export(long long from_ms, long long to_ms,
                       const std::function<std::string(long long)>& clock_at,
                       std::initializer_list<long long> photos) {
    std::string csv = "time(millisecond),datetime(utc),isPhoto\n";
    for (long long ms = from_ms; ms <= to_ms; ms += 100) {
        const bool photo = std::find(photos.begin(), photos.end(), ms) != photos.end();
        csv += std::to_string(ms) + "," + clock_at(ms) + "," + (photo ? "1" : "0") + "\n";
    }
    return csv;
}

// The whole-second UTC clock of a log that began at start, as the export writes it.
std::function<std::string(long long)> whole_second_utc(date_time start) {
    return [start](long long ms) {
        const date_time t = floor<seconds>(start + milliseconds(ms));
        return iso_time_text(t).substr(0, 19);
    };
}

} // namespace

TEST_F(FlightLogTest, ConverterFormIsReadAsItStandsWhateverItsHeaderRowNames) {
    // Rows in the converter's form: a time stamp first, Yes or anything else second. Whatever the
    // header row names, every Yes row is an event; a header that names an export's columns is
    // taken for that export only when the first data row reads so as well.
    const std::string rows = "2024/05/07 09:05:03.1,Yes,x\n2024/05/07 09:05:03.2,No,x\n"
                             "2024/05/07 09:05:03.3,Yes,x\n";
    for (const char* header :
         {"CUSTOM.updateTime [local],CAMERA.isPhoto,x",
          "CUSTOM.updateTime [local],CUSTOM.isPhoto,x", "CUSTOM.updateTime [local],isPhoto,x",
          "isPhoto,CUSTOM.updateTime [local],x",
          "CUSTOM.updateTime [local],CAMERA.isPhoto,CUSTOM.date [local]",
          "datetime(utc),isPhoto,time(millisecond)", "CUSTOM.dateTime,CAMERA.isPhoto,x",
          "\xEF\xBB\xBFsep=,"}) {
        SCOPED_TRACE(header);
        const flight_record_csv record = read(std::string(header) + "\n" + rows);
        EXPECT_EQ(record.dialect, flight_log_dialect::converter);
        EXPECT_EQ(events_of(record),
                  (std::vector<read_event>{{2, at(2024, 5, 7, 9, 5, 3, 100000)},
                                           {4, at(2024, 5, 7, 9, 5, 3, 300000)}}));
    }
}

TEST_F(FlightLogTest, AHeaderCloseToAnExportsNamesTheColumnsItLacks) {
    const std::string row = "0,2021-09-06 02:23:48,1\n";
    const struct {
        std::string csv, message; // the message after the file's path
    } cases[] = {
        {"DateTime(UTC),time(millisecond),isPhoto\n" + row,
         ", line 1: the header row names no datetime(utc) column: 'DateTime(UTC)' is not "
         "datetime(utc), whose letters must match exactly"},
        {"\ntime(millisecond),datetime(utc),isPhoto\n" + row,
         ", line 1: the header row names no datetime(utc), time(millisecond), isPhoto column: line "
         "2 holds the header, but it must be the first row"},
        {"sep=;\ntime(millisecond);datetime(utc);isPhoto\n0;2021-09-06 02:23:48;1\n",
         ", line 2: the header row names no datetime(utc), time(millisecond), isPhoto column: its "
         "fields are separated by ';', not by ','"},
        {"CUSTOM.dateTime\tCAMERA.isPhoto\n2026-05-14T10:00:00Z\ttrue\n",
         ", line 1: the header row names no CUSTOM.dateTime, CAMERA.isPhoto column: its fields "
         "are separated by tabs, not by ','"},
        // Every column named, but the first data row does not read so.
        {"time(millisecond),datetime(utc),isPhoto\n0,06.09.2021 02:23:48,1\n",
         ", line 2, column datetime(utc): '06.09.2021 02:23:48' does not read as YYYY-MM-DD "
         "hh:mm:ss"},
        {"time(millisecond),datetime(utc),isPhoto\n",
         ": no row follows the header row: the record holds no photo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.csv), path + c.message) << c.csv;
    // A header that comes close to no export keeps the plain reading's failure.
    EXPECT_EQ(failure("\ntime,photo\n"),
              path + ", line 1: a row needs a time stamp and a second field");
}

TEST_F(FlightLogTest, AnExportIsTiedToItsClockOnlyWhereTheSecondMovesOnByOne) {
    // Each log began at 10:00:00.250 UTC; the tie makes it 10:00:00.200, within a row of that.
    const date_time start = at(2024, 5, 7, 10, 0, 0, 250000);
    const auto utc = whole_second_utc(start);
    const struct {
        const char* name;
        std::string csv;
        std::vector<std::string> notes;
    } cases[] = {
        // The clock shows a default date, running, until the fix at 1,500 ms: the step to the
        // right time and the default clock's own turnover are no tie.
        {"default clock before the fix",
         log_export(0, 4000,
                    [&](long long ms) {
                        if (ms >= 1500) return utc(ms);
                        return std::string(ms < 1000 ? "2000-01-01 00:00:00"
                                                     : "2000-01-01 00:00:01");
                    },
                    {500, 3000}),
         {"15 rows before line 17 disagree with datetime(utc) after them: their clock is not "
          "used"}},
        // Rows missing between 600 and 3,700 ms: the step of three seconds there is no tie.
        {"rows missing",
         [&] {
             std::string csv = log_export(0, 600, utc, {500});
             const std::string rest = log_export(3700, 5000, utc, {3000});
             return csv + rest.substr(rest.find('\n') + 1);
         }() +
             "5100," + utc(5100) + ",0\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path, c.csv);
        flight_record_csv record = read_flight_record_csv(path, [] {});
        EXPECT_EQ(record.notes, c.notes);
        apply_record_time(record, std::nullopt, path);
        ASSERT_FALSE(record.events.empty());
        // The photo at 500 ms, timed by the milliseconds from the tie, as UTC and as GPS time.
        EXPECT_EQ(record.events[0].read_time, at(2024, 5, 7, 10, 0, 0, 700000));
        EXPECT_EQ(record.events[0].time, at(2024, 5, 7, 10, 0, 18, 700000));
    }
}

TEST_F(FlightLogTest, ALeapSecondInsideAnExportIsCounted) {
    // The log began at 2016-12-31 23:59:58.250 UTC, GPS time 17 s ahead; 23:59:60 follows 23:59:59
    // and GPS time is 18 s ahead from 2017-01-01 on. The clock shows the leap second.
    const auto clock = [](long long ms) -> std::string {
        const long long second = (250 + ms) / 1000; // whole seconds since 23:59:58
        if (second <= 2) return "2016-12-31 23:59:" + std::to_string(58 + second);
        return "2017-01-01 00:00:0" + std::to_string(second - 3);
    };
    write_bytes(path, log_export(0, 5000, clock, {1000, 2000, 3000, 4500}));
    flight_record_csv record = read_flight_record_csv(path, [] {});
    EXPECT_EQ(record.notes, std::vector<std::string>{});
    apply_record_time(record, std::nullopt, path);
    // Tied at 800 ms (23:59:59), so each event is 50 ms before its true moment, never a second.
    std::vector<date_time> gps;
    for (const record_event& e : record.events)
        gps.push_back(e.time);
    EXPECT_EQ(gps, (std::vector<date_time>{
                       at(2017, 1, 1, 0, 0, 16, 200000), at(2017, 1, 1, 0, 0, 17, 200000),
                       at(2017, 1, 1, 0, 0, 18, 200000), at(2017, 1, 1, 0, 0, 19, 700000)}));
    EXPECT_EQ(record.events[3].read_time, at(2017, 1, 1, 0, 0, 1, 700000));
    // Tied at the leap second or after it, the events before it still count it.
    const struct {
        long long from_ms, photo;
        date_time first;
    } later_ties[] = {{1500, 1500, at(2017, 1, 1, 0, 0, 16, 700000)},
                      {1900, 1900, at(2017, 1, 1, 0, 0, 17, 100000)}};
    for (const auto& c : later_ties) {
        write_bytes(path, log_export(c.from_ms, 5000, clock, {c.photo, 4500}));
        record = read_flight_record_csv(path, [] {});
        apply_record_time(record, std::nullopt, path);
        ASSERT_EQ(record.events.size(), 2u) << c.from_ms;
        EXPECT_EQ(record.events[0].time, c.first) << c.from_ms;
        EXPECT_EQ(record.events[1].time, at(2017, 1, 1, 0, 0, 19, 700000)) << c.from_ms;
    }
}
