/*
 * Builds two simulated survey flights over one base station and returns each output file as a
 * relative path and its bytes; writing them is left to the caller. flight_files sets the start
 * times, has make_flight draw each flight's exposures, then hands receivers and epoch plans to the
 * observation writer and the same flights to the text and photo writers. Marks, MRK lines, camera
 * clocks and truth rows come from that one exposure list, and observations and truth take the
 * antenna from the same path, so the files agree with each other. A flight's epoch count has to be
 * filled in after make_flight and before the plans and the truth read it.
 */
#include "flight_files.hpp"

#include "broadcast_orbit.hpp"
#include "drone_path.hpp"
#include "observations.hpp"
#include "random_normal.hpp"

#include "../photo_flight/tiny_jpeg.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace gnss_flight {

namespace {

using namespace std::chrono;

// The base station's known position, as the options file and the README give it.
const geodetic base_place{radians(48.403012345), radians(11.748023456), 492.3456};
// The drone takes off 30 m north and 25 m east of the base, its antenna 1.2 m lower.
const ned home_from_base{30, 25, 1.2};
// The camera's offset from the antenna in the DJI drone's frame: forward, right, down, metres.
const double dji_arm[3] = {0.09, -0.01, 0.22};
// The cameras' clocks: local time UTC+02:00, GPS time 18 s ahead of UTC; the hot-shoe camera's
// clock was set by hand, 0.412 s fast.
constexpr microseconds dji_clock_offset = hours{2} - seconds{18};
// Added to a GPS time this gives the camera's reading: 7200 - 18 + 0.412 = 7182.412 s, so an
// exposure at 10:12:10.000 GPS time is stamped 12:11:52.412.
constexpr microseconds hot_shoe_clock_offset = hours{2} - seconds{18} + milliseconds{412};

// One photo's truth. The mark is the exposure time less the camera's delay, and the camera equals
// the antenna when the flight has no lever arm.
struct exposure {
    gps_time time; // the exposure, GPS time
    gps_time mark; // the hot-shoe signal the receiver logged
    pose drone;    // at the exposure
    geodetic antenna, camera;
};

// epochs stays 0 until flight_files derives it from the path's duration and the rate; with 0
// truth_text writes no epoch rows.
struct flight {
    std::string name;
    gps_time start;
    flight_shape shape;
    std::vector<exposure> exposures;
    int epochs = 0;
};

// Ten decimals of a degree are about 0.01 mm on the ground, four decimals of a metre 0.1 mm, so
// rounding stays far below the phase noise.
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Splits the time at midnight and prints the day and the rest. The fraction is a count of
// microseconds and needs its leading zeros: 5 ms prints as .005000. No leap seconds are taken off,
// so the text stays in GPS time.
std::string iso_text(gps_time t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d.%06lld", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                  int(hms.minutes().count()), int(hms.seconds().count()),
                  static_cast<long long>(hms.subseconds().count()));
    return text;
}

// The body vector turned into north-east-down: Rz(yaw) Ry(pitch) Rx(roll).
ned turned(const pose& p, const double (&body)[3]) {
    // The pose holds degrees. The matrix rows give north, east and down, its columns take forward,
    // right and down. Level at yaw 90, the arm {0.09, -0.01, 0.22} becomes 0.01 north, 0.09 east
    // and 0.22 down.
    const double y = radians(p.yaw), t = radians(p.pitch), r = radians(p.roll);
    const double m[3][3] = {{std::cos(y) * std::cos(t),
                             std::cos(y) * std::sin(t) * std::sin(r) - std::sin(y) * std::cos(r),
                             std::cos(y) * std::sin(t) * std::cos(r) + std::sin(y) * std::sin(r)},
                            {std::sin(y) * std::cos(t),
                             std::sin(y) * std::sin(t) * std::sin(r) + std::cos(y) * std::cos(r),
                             std::sin(y) * std::sin(t) * std::cos(r) - std::cos(y) * std::sin(r)},
                            {-std::sin(t), std::cos(t) * std::sin(r), std::cos(t) * std::cos(r)}};
    return {m[0][0] * body[0] + m[0][1] * body[1] + m[0][2] * body[2],
            m[1][0] * body[0] + m[1][1] * body[1] + m[1][2] * body[2],
            m[2][0] * body[0] + m[2][1] * body[1] + m[2][2] * body[2]};
}

// Sums the take-off offset and the path's offset, then moves from the base once, so the whole
// flight is laid out in the base's own north-east-down frame. A path position of zero is the
// take-off point, 30 m north and 25 m east of the base. Receivers and truth both call this, which
// keeps them on the same track.
geodetic antenna_at(const drone_path& path, double seconds) {
    const pose p = path.at(seconds);
    const ned from_base{home_from_base.north + p.position.north,
                        home_from_base.east + p.position.east,
                        home_from_base.down + p.position.down};
    return moved(base_place, from_base);
}

// Draws the exposures around the path's nominal photo times. The seed alone decides the jitter,
// delay_ms how far the mark precedes the exposure, and with_arm whether the camera sits on the DJI
// arm or at the antenna itself.
flight make_flight(const std::string& name, gps_time start, const flight_shape& shape, int delay_ms,
                   bool with_arm, unsigned long long seed) {
    flight f{name, start, shape, {}, 0};
    const drone_path path(shape);
    random_normal random(seed);
    for (double t : path.photo_times()) {
        exposure e;
        // Up to 0.15 s either way in whole microseconds, so photos are unevenly spaced and
        // generally fall between two epochs, where a position has to be interpolated.
        const auto jitter = microseconds{random.whole(-150000, 150000)};
        e.time = start + round<microseconds>(duration<double>(t)) + jitter;
        // With a delay of 40 ms an exposure at 12.345 s has its mark at 12.305 s; with 0 the two
        // are equal.
        e.mark = e.time - milliseconds{delay_ms};
        // The pose is taken at the jittered time, not at t: a drone flying 5 m/s covers 0.75 m in
        // 0.15 s, and the truth would be off by that much.
        const double seconds = double((e.time - start).count()) / 1e6;
        e.drone = path.at(seconds);
        e.antenna = antenna_at(path, seconds);
        e.camera = with_arm ? moved(e.antenna, turned(e.drone, dji_arm)) : e.antenna;
        f.exposures.push_back(e);
    }
    return f;
}

// One row an epoch, then one a photo. Epoch rows leave name and mark_time empty, and photo rows
// leave mark_time empty when marks is false, so each row keeps the ten columns of the heading. The
// marks flag also picks the photo name pattern.
std::string truth_text(const flight& f, const drone_path& path, int rate_hz, bool marks) {
    std::string out = "# The truth of " + f.name +
                      ": every epoch's antenna and every photo's camera at its exposure, GPS "
                      "time, WGS-84 latitude and longitude in degrees, ellipsoidal height in "
                      "metres, attitude in degrees\n";
    out += "kind,name,gps_time,mark_time,latitude,longitude,height,yaw,pitch,roll\n";
    for (int k = 0; k < f.epochs; ++k) {
        // Steps in whole microseconds, as the observation file does: at 5 Hz epoch 7 is 1.4 s
        // after the start. The rate must divide 1000000, or the truth would drift from the nominal
        // rate.
        const gps_time t = f.start + microseconds{1000000 / rate_hz} * k;
        const double seconds = double((t - f.start).count()) / 1e6;
        const geodetic a = antenna_at(path, seconds);
        const pose p = path.at(seconds);
        out += "epoch,," + iso_text(t) + ",," + fixed(degrees(a.latitude), 10) + "," +
               fixed(degrees(a.longitude), 10) + "," + fixed(a.height, 4) + "," + fixed(p.yaw, 2) +
               "," + fixed(p.pitch, 2) + "," + fixed(p.roll, 2) + "\n";
    }
    for (std::size_t i = 0; i < f.exposures.size(); ++i) {
        const exposure& e = f.exposures[i];
        char name[32];
        // Numbers count from 1 in exposure order and must match the names flight_files gives the
        // photos, since the name is what ties a row to its picture.
        std::snprintf(name, sizeof name, marks ? "DSC%05zu.JPG" : "DJI_%04zu.JPG", i + 1);
        out += std::string("photo,") + name + "," + iso_text(e.time) + "," +
               (marks ? iso_text(e.mark) : "") + "," + fixed(degrees(e.camera.latitude), 10) + "," +
               fixed(degrees(e.camera.longitude), 10) + "," + fixed(e.camera.height, 4) + "," +
               fixed(e.drone.yaw, 2) + "," + fixed(e.drone.pitch, 2) + "," +
               fixed(e.drone.roll, 2) + "\n";
    }
    return out;
}

// DJI's XMP with the flight and gimbal attitude, put after the Exif block of a JPEG.
std::string with_dji_xmp(const std::string& jpeg, const pose& p) {
    // Positive angles carry their sign too: 4 becomes +4.00 and -4 becomes -4.00.
    const auto angle = [](double degrees_value) {
        char text[16];
        std::snprintf(text, sizeof text, "%+.2f", degrees_value);
        return std::string(text);
    };
    // The gimbal looks straight down along the aircraft's heading: its pitch is the constant -90
    // and its yaw repeats the flight's.
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
        "drone-dji:FlightYawDegree=\"" +
        angle(p.yaw) + "\" drone-dji:FlightPitchDegree=\"" + angle(p.pitch) +
        "\" drone-dji:FlightRollDegree=\"" + angle(p.roll) + "\" drone-dji:GimbalYawDegree=\"" +
        angle(p.yaw) +
        "\" drone-dji:GimbalPitchDegree=\"-90.00\" drone-dji:GimbalRollDegree=\"+0.00\"/>"
        "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // The zero byte ends the namespace name and belongs to the segment. It is added as a char
    // because a string built from a literal would stop in front of it.
    const std::string body = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + packet;
    // A JPEG segment's length counts its own two bytes but not the marker, and goes high byte
    // first: a body of 700 bytes gives 702, stored as 0x02 0xBE. Two bytes hold at most 65535, so
    // the packet has to stay short.
    const std::size_t length = body.size() + 2;
    const std::string segment =
        std::string{char(0xff), char(0xe1), char(length >> 8), char(length & 0xff)} + body;
    // After SOI and the Exif APP1 segment.
    const std::size_t exif_end = 4 + ((std::size_t(static_cast<unsigned char>(jpeg[4])) << 8) |
                                      static_cast<unsigned char>(jpeg[5]));
    // The length in bytes 4 and 5 counts itself, and SOI and the marker take the 4 bytes before
    // it: a length of 300 puts the cut at 304. This needs the Exif segment directly after SOI.
    return jpeg.substr(0, exif_end) + segment + jpeg.substr(exif_end);
}

// clock is the camera's lead over GPS time; dji chooses the make, the model and the description.
photo_flight::photo photo_of(const exposure& e, const std::string& name, microseconds clock,
                             bool dji) {
    photo_flight::photo p;
    p.name = name;
    // Cut down to the millisecond, not rounded, so a stamp is at most 1 ms early and never late:
    // 52.4129 s becomes 52.412 s.
    p.camera_time = floor<milliseconds>(e.time + clock);
    // Tenths of a millimetre from the path's origin, with up positive: 12.34567 m north is 123457,
    // and a down of -40 m is 400000.
    p.where = {static_cast<long long>(std::llround(e.drone.position.north * 1e4)),
               static_cast<long long>(std::llround(e.drone.position.east * 1e4)),
               static_cast<long long>(std::llround(-e.drone.position.down * 1e4))};
    p.make = dji ? "DJI" : "SONY";
    p.model = dji ? "FC6310R" : "ILCE-5100";
    p.description = dji ? "DJI flight 0614 (generated)" : "hot-shoe flight 0614 (generated)";
    return p;
}

std::string mrk_text(const flight& f) {
    std::string out;
    // A constant seed, so the noise sequence is the same for any seed option and draws here leave
    // the jitter and the observations alone.
    random_normal random(0x6d726b);
    for (std::size_t i = 0; i < f.exposures.size(); ++i) {
        const exposure& e = f.exposures[i];
        // The same turn and arm that placed e.camera, so antenna plus offset leads back to the
        // true camera apart from the position noise and the rounding to millimetres.
        const ned offset = turned(e.drone, dji_arm);
        const auto mm = [](double metres) { return int(std::lround(metres * 1000)); };
        // The drone's own RTK position of the antenna, a few centimetres off; drawn one by one,
        // since the order in which a call's arguments are computed differs between compilers.
        const double sd_up = 0.02 + random.between(0, 0.01);
        const double sd_east = 0.01 + random.between(0, 0.005);
        const double sd_north = 0.01 + random.between(0, 0.005);
        const double height = e.antenna.height + random.normal(0.04);
        // Metres of noise become degrees through the length of a degree: about 111200 m northward
        // and, at the base's 48.4 degrees of latitude, about 74000 m eastward, so 0.02 m is 2.7e-7
        // degrees of longitude. A base at another latitude needs another divisor.
        const double longitude = degrees(e.antenna.longitude) + random.normal(0.02) / 74000;
        const double latitude = degrees(e.antenna.latitude) + random.normal(0.02) / 111200;
        char line[256];
        // The deviations are drawn up, east, north but printed north, east, up; reordering the
        // draws would change the file's bytes.
        std::snprintf(line, sizeof line,
                      "%zu\t%.6f\t[%d]\t%7d,N\t%7d,E\t%7d,V\t%.8f,Lat\t%.8f,Lon\t%.3f,Ellh\t"
                      "%.6f, %.6f, %.6f\t50,Q\r\n",
                      i + 1, seconds_of_week(e.time), gps_week(e.time), mm(offset.north),
                      mm(offset.east), mm(offset.down), latitude, longitude, height, sd_north,
                      sd_east, sd_up);
        out += line;
    }
    return out;
}

// The base position comes from the constant the base receiver observes from, so solutions and
// truth share one reference. Nine decimals of a degree keep it to about 0.1 mm.
std::string options_text() {
    std::string out =
        "# RTKLIB options for the generated flights: kinematic, GPS L1+L2, the base station at\n"
        "# its known position (without it every position is metres off).\n"
        "# rnx2rtkp -k rtklib.conf -o FLIGHT.pos FLIGHT.obs base.obs broadcast.nav\n";
    out += "pos1-posmode       =kinematic\n";
    out += "pos1-frequency     =l1+2\n";
    out += "pos1-soltype       =forward\n";
    out += "pos1-elmask        =15\n";
    out += "pos1-dynamics      =off\n";
    out += "pos1-tidecorr      =off\n";
    out += "pos1-ionoopt       =brdc\n";
    out += "pos1-tropopt       =saas\n";
    out += "pos1-sateph        =brdc\n";
    // GPS alone, the one system the observation files hold.
    out += "pos1-navsys        =1\n";
    out += "pos2-armode        =continuous\n";
    out += "pos2-arthres       =3\n";
    out += "out-solformat      =llh\n";
    out += "out-outhead        =on\n";
    out += "out-outopt         =on\n";
    out += "out-timesys        =gpst\n";
    out += "out-timeform       =hms\n";
    out += "out-timendec       =3\n";
    out += "ant2-postype       =llh\n";
    out += "ant2-pos1          =" + fixed(degrees(base_place.latitude), 9) + "\n";
    out += "ant2-pos2          =" + fixed(degrees(base_place.longitude), 9) + "\n";
    out += "ant2-pos3          =" + fixed(base_place.height, 4) + "\n";
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> flight_files(const flight_options& o) {
    // The interval must be a whole number of microseconds: 5 Hz gives 200000, while 3 Hz would
    // lose a microsecond each second.
    if (o.rate_hz < 1 || o.rate_hz > 20 || 1000000 % o.rate_hz != 0)
        throw std::invalid_argument("the rate must divide a second: 1, 2, 4, 5, 10 or 20 Hz");
    if (o.strips < 1 || o.strips > 40 || o.strip_length < 60 || o.strip_length > 5000)
        throw std::invalid_argument("1 to 40 strips of 60 to 5000 m");
    const gps_time first_base = sys_days{2025y / June / 14} + hours{10} + minutes{11} + seconds{30};
    const gps_time marks_start = first_base + seconds{30};
    flight_shape marks_shape;
    marks_shape.strips = o.strips;
    marks_shape.strip_length = o.strip_length;
    // Copied once the strips are set, so both flights share their number and length and differ in
    // crab and spacing.
    flight_shape dji_shape = marks_shape;
    dji_shape.crab = -4;
    dji_shape.strip_spacing = 26;
    const drone_path marks_path(marks_shape), dji_path(dji_shape);
    // The duration is cut to whole seconds, so the drone starts on one of the base's 1 Hz epochs:
    // a first flight of 187.6 s puts the second 247 s after the first start, 59.4 s after its end.
    const gps_time dji_start =
        marks_start + seconds{static_cast<long long>(marks_path.duration()) + 60};
    // Each flight and receiver gets its own noise stream: seed 1 uses 32 to 36, seed 2 uses 63 to
    // 67.
    flight marks = make_flight("the hot-shoe flight (marks_flight.obs)", marks_start, marks_shape,
                               o.camera_delay_ms, false, o.seed * 31 + 1);
    flight dji = make_flight("the DJI flight (dji_flight.obs, dji_flight_Timestamp.MRK)", dji_start,
                             dji_shape, 0, true, o.seed * 31 + 2);
    const microseconds interval{1000000 / o.rate_hz};
    // The added one is the epoch at time zero: 100.5 s at 5 Hz makes 503 epochs, the last at 100.4
    // s, still on the path.
    marks.epochs = int(marks_path.duration() * o.rate_hz) + 1;
    dji.epochs = int(dji_path.duration() * o.rate_hz) + 1;

    // The hour of first_base, less one if it is odd: 10:11:30 gives 10:00. Hours since 1970 are
    // even exactly when the hour of the day is, as a day has 24.
    const gps_time toe_time =
        floor<hours>(first_base) - hours{floor<hours>(first_base).time_since_epoch().count() % 2};
    // The plans below keep a pointer to this vector, so it has to outlive them.
    const std::vector<ephemeris> satellites =
        make_constellation(o.seed, gps_week(toe_time), seconds_of_week(toe_time));

    // The two small numbers are the clock's bias in seconds and its drift in seconds a second;
    // 2.4e-7 s lengthens the measured ranges by about 72 m.
    receiver base{"BASE",
                  "GEODETIC",
                  "TESSIVANE GEN",
                  "TESSIVANE GEN NONE",
                  "generated base station on a known point",
                  2.4e-7,
                  3e-10,
                  o.seed * 31 + 3,
                  [](double) { return base_place; }};
    // The lambda holds the path by reference and takes seconds since the receiver's first epoch,
    // so the plan has to begin at the flight's start.
    receiver marks_rx{"ROVER",
                      "NON_GEODETIC",
                      "TESSIVANE GEN",
                      "TESSIVANE GEN NONE",
                      "drone with a hot-shoe camera on the event input",
                      -1.3e-7,
                      -2e-10,
                      o.seed * 31 + 4,
                      [&](double t) { return antenna_at(marks_path, t); }};
    receiver dji_rx{"DJI",
                    "NON_GEODETIC",
                    "TESSIVANE GEN",
                    "TESSIVANE GEN NONE",
                    "DJI RTK drone's own receiver",
                    3.1e-7,
                    1e-10,
                    o.seed * 31 + 5,
                    [&](double t) { return antenna_at(dji_path, t); }};
    // The base runs from 30 s before the first flight to about 30 s after the second, so the
    // drones' epochs all have base data around them.
    const gps_time last = dji_start + seconds{static_cast<long long>(dji_path.duration()) + 30};
    observation_plan base_plan{first_base,
                               seconds{1},
                               int(duration_cast<seconds>(last - first_base).count()) + 1,
                               {},
                               &satellites};
    // Marks are appended in exposure order because observation_text walks them once, forward. The
    // DJI plan gets none; its exposures are told by the MRK file.
    observation_plan marks_plan{marks_start, interval, marks.epochs, {}, &satellites};
    for (const exposure& e : marks.exposures)
        marks_plan.marks.push_back(e.mark);
    observation_plan dji_plan{dji_start, interval, dji.epochs, {}, &satellites};

    std::vector<std::pair<std::string, std::string>> files{
        {"broadcast.nav", navigation_text(satellites)},
        {"base.obs", observation_text(base, base_plan)},
        {"marks_flight.obs", observation_text(marks_rx, marks_plan)},
        {"dji_flight.obs", observation_text(dji_rx, dji_plan)},
        {"dji_flight_Timestamp.MRK", mrk_text(dji)},
        {"rtklib.conf", options_text()},
        {"marks_flight_truth.csv", truth_text(marks, marks_path, o.rate_hz, true)},
        {"dji_flight_truth.csv", truth_text(dji, dji_path, o.rate_hz, false)}};
    // The camera stamps the exposure, not the hot-shoe signal, so with the default delay a stamp
    // lies 7182.412 s + 0.040 s after its mark.
    for (std::size_t i = 0; i < marks.exposures.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DSC%05zu.JPG", i + 1);
        files.emplace_back(std::string("marks_flight_photos/") + name,
                           photo_flight::photo_jpeg(
                               photo_of(marks.exposures[i], name, hot_shoe_clock_offset, false)));
    }
    for (std::size_t i = 0; i < dji.exposures.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DJI_%04zu.JPG", i + 1);
        files.emplace_back(std::string("dji_flight_photos/") + name,
                           with_dji_xmp(photo_flight::photo_jpeg(photo_of(dji.exposures[i], name,
                                                                          dji_clock_offset, true)),
                                        dji.exposures[i].drone));
    }
    return files;
}

} // namespace gnss_flight
