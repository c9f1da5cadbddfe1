/*
 * Builds a small flight whose truth is known, for tests that match photos, marks and positions. A
 * plan gives the trigger times first; the observation file, the photos and the positioning result
 * are then all written from that one list, so a test can tell which mark any photo or row belongs
 * to. The text helpers split a time into its calendar parts and print them in the form each file
 * needs. The varying parts come from fixed arithmetic, so the same plan gives the same flight
 * every time.
 */
#include "geotag_flight.hpp"

#include "photo_bytes.hpp"
#include "test_support.hpp"

#include <cstdio>

namespace tessivane::testing {

using namespace std::chrono;

namespace {

// Calendar parts of a time, with the fraction of the second in microseconds.
struct time_parts {
    int year, month, day, hour, minute, second;
    long long micro;
};

time_parts parts_of(date_time time) {
    const auto day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    return {int(date.year()),           int(unsigned(date.month())),  int(unsigned(date.day())),
            int(clock.hours().count()), int(clock.minutes().count()), int(clock.seconds().count()),
            clock.subseconds().count()};
}

// Six digits of microseconds and a fixed 0 make the seven decimals of an epoch line: 123456 is
// written as .1234560. Flag 5 with 0 records is a mark, flag 0 an ordinary epoch.
std::string epoch_line(date_time time, int flag, int records) {
    const time_parts t = parts_of(time);
    char text[80];
    std::snprintf(text, sizeof text, "> %04d %02d %02d %02d %02d %02d.%06lld0  %d  %d\n", t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.micro, flag, records);
    return text;
}

// A photo without subseconds carries whole seconds only. With them, a second tag gives the
// milliseconds, cut off and not rounded: 987654 microseconds become "987".
std::string photo_bytes(date_time camera_time, bool subseconds) {
    const time_parts t = parts_of(camera_time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::vector<tag_entry> exif = {text_tag(0x9003, text)};
    if (subseconds) {
        std::snprintf(text, sizeof text, "%03lld", t.micro / 1000);
        exif.push_back(text_tag(0x9291, text));
    }
    return jpeg_with_exif(make_tiff({}, exif).bytes);
}

} // namespace

// Differs for every mark, so the latitude in an output reveals whose row was used: mark 35 gives
// 47.00035.
double latitude_of_mark(int mark) {
    return 47.0 + mark / 100000.0;
}

std::string pos_time_text(date_time time) {
    const time_parts t = parts_of(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03lld", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, (t.micro + 500) / 1000);
    return text;
}

std::string pos_header() {
    return "% program   : RTKLIB ver.demo5 b34\n"
           "%  GPST                  latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   "
           "sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n";
}

// The mark sets both latitude and height, so mark 35 stands at 535 m. The other values are the
// same in every row.
std::string pos_row(date_time time, int mark) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s   %.9f    8.540196806   %.4f   1  12   0.0071   0.0072   0.0113   0.0000"
                  "   0.0000   0.0000   0.00    9.9\n",
                  pos_time_text(time).c_str(), latitude_of_mark(mark), 500.0 + mark);
    return text;
}

// The time is written as seconds into the GPS week, counted from 6 January 1980, with the week in
// brackets. Eight days after that start would be week 1 and 86400.000000. The position is fixed;
// only the three offsets, in millimetres, vary.
std::string mrk_line(int photo, date_time time, int north_mm, int east_mm, int down_mm) {
    const auto since = time - date_time(sys_days{year{1980} / January / 6});
    const long long week = floor<weeks>(since).count();
    const long long us = duration_cast<microseconds>(since - weeks(week)).count();
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d\t%lld.%06lld\t[%lld]\t%6d,N\t%6d,E\t%6d,V\t47.37703250,Lat\t8.54170520,Lon\t"
                  "538.225,Ellh\t0.003360, 0.002896, 0.007068\t50,Q\r\n",
                  photo, us / 1000000, us % 1000000, week, north_mm, east_mm, down_mm);
    return text;
}

// The given folder must already exist, as only the photo folder inside it is created.
made_flight make_flight(const std::filesystem::path& folder, const flight_plan& plan) {
    made_flight flight{(folder / "flight.obs").string(),
                       (folder / "photos").string(),
                       (folder / "flight_events.pos").string(),
                       {},
                       {}};
    std::filesystem::create_directory(flight.photos);
    const date_time start = make_date_time(2024, 9, 12, 10, 0, 0, 0);
    // The triggers: every interval and a varying part of the spread, off the whole milliseconds.
    date_time at = start + seconds(5) + microseconds(123456);
    for (int n = 1; n <= plan.marks; ++n) {
        flight.mark_times.push_back(at);
        const long long spread_ms = plan.spread.count();
        // The first term adds 0 to spread milliseconds: with a spread of 10, mark 1 gives 7919 %
        // 11 = 10. A spread of zero adds nothing. The second adds less than 400 microseconds,
        // which keeps the triggers off whole milliseconds.
        at += plan.interval + microseconds(spread_ms ? (n * 7919 % (spread_ms + 1)) * 1000 : 0) +
              microseconds(n * 37 % 400);
    }
    // The observation file: an epoch every second, each mark in front of the next epoch.
    std::string obs = "header 1\nheader 2\nheader 3\n";
    std::size_t next_mark = 0;
    // The loop above leaves this time one step past the last mark, so every mark gets a later
    // epoch.
    for (date_time epoch = start; epoch <= at + seconds(2); epoch += seconds(1)) {
        while (next_mark < flight.mark_times.size() && flight.mark_times[next_mark] < epoch)
            obs += epoch_line(flight.mark_times[next_mark++], 5, 0);
        obs += epoch_line(epoch, 0, 1) + "G05 1\n";
    }
    write_bytes(flight.observation, obs);
    // The photos, numbered on past a photo that was not saved; each 3-9 ms after its trigger.
    int number = 0;
    for (int n = 1; n <= plan.marks; ++n) {
        if (plan.without_photo.count(n)) {
            // An empty name keeps the list in step with the marks: entry n - 1 belongs to mark n.
            flight.photo_name.emplace_back();
            continue;
        }
        char name[20];
        // Counts saved photos only. If mark 2 has none, mark 3 gets DJI_0002.JPG.
        std::snprintf(name, sizeof name, "DJI_%04d.JPG", ++number);
        flight.photo_name.emplace_back(name);
        const date_time camera =
            flight.mark_times[std::size_t(n - 1)] + plan.camera_offset + milliseconds(3 + n % 7);
        write_bytes((std::filesystem::path(flight.photos) / name).string(),
                    photo_bytes(camera, plan.subseconds));
    }
    // The positioning result: a row for each solved mark, rows at no mark between some of them.
    std::string pos = pos_header();
    for (int n = 1; n <= plan.marks; ++n) {
        if (!plan.unsolved.count(n)) pos += pos_row(flight.mark_times[std::size_t(n - 1)], n);
        // These rows use mark 0 and so latitude 47.0, which belongs to no real mark. A photo given
        // one of them by mistake is recognized at once.
        if (n <= plan.rows_at_no_mark)
            pos += pos_row(flight.mark_times[std::size_t(n - 1)] + milliseconds(400), 0);
    }
    write_bytes(flight.positions, pos);
    return flight;
}

} // namespace tessivane::testing
