// Writes flights that go through RTKLIB with their truth: a base station, a broadcast
// navigation file, a drone with a hot-shoe camera on its receiver's event input and a DJI RTK
// drone with its Timestamp.MRK, their photos, RTKLIB's options and the truth of every epoch and
// photo. The same seed writes the same bytes.

#include "flight_files.hpp"

#include "../program_help.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shown for help and, on stderr, for a wrong command line. Its defaults repeat those of
// flight_options and its file names those of flight_files, so a change there has to be made here
// too.
constexpr const char* usage =
    "usage: make_gnss_flight [OPTIONS] DIR          write the flights into DIR\n"
    "       make_gnss_flight [OPTIONS] --check DIR  exit 1 unless DIR holds exactly them\n"
    "\n"
    "Writes two generated survey flights over one base station, with their truth:\n"
    "  base.obs                   the base station, 1 Hz, on a known point (see rtklib.conf)\n"
    "  broadcast.nav              GPS broadcast ephemerides (RINEX 3.04)\n"
    "  marks_flight.obs           a drone whose camera's hot-shoe signal the receiver logs as\n"
    "                             time marks (epoch flag 5), the exposure DELAY ms later\n"
    "  marks_flight_photos/       its photos DSC00001.JPG..., camera clock UTC+2 and 0.412 s fast\n"
    "  dji_flight.obs             a DJI RTK drone's own observation file, no time marks\n"
    "  dji_flight_Timestamp.MRK   its exposures with the camera's offsets from the antenna\n"
    "  dji_flight_photos/         its photos DJI_0001.JPG... with the flight attitude in XMP\n"
    "  rtklib.conf                options for rnx2rtkp -k: kinematic, L1+L2, the base position\n"
    "  *_truth.csv                every epoch's antenna and every photo's camera at exposure\n"
    "The observations are GPS L1 C/A and L2 P(Y) code and phase of 30 satellites whose orbits\n"
    "and clocks follow the broadcast records, with receiver clocks, the hydrostatic troposphere\n"
    "RTKLIB models, no ionosphere, code noise of decimetres and phase noise of millimetres,\n"
    "whole-cycle ambiguities and no cycle slips.\n"
    "\n"
    "Options:\n"
    "  --seed N       the satellites, noise and photo times (default 1)\n"
    "  --rate HZ      the drones' epochs a second: 1, 2, 4, 5, 10 or 20 (default 5)\n"
    "  --strips N     strips a flight (default 4)\n"
    "  --length M     metres a strip (default 200)\n"
    "  --delay MS     the hot-shoe camera's delay (default 40)\n";

// Binary mode brings the MRK file's \r\n through unchanged. A file that cannot be opened gives
// false; an empty one gives true and no bytes.
bool read_file(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Empties both photo folders first, so pictures of an earlier run with more strips do not stay
// behind and fail a later check. Other files in DIR are left alone unless they carry a generated
// name. It stops at the first file that cannot be written, with the earlier ones already in place;
// errors of the folder calls are thrown to main.
int write_files(const fs::path& dir,
                const std::vector<std::pair<std::string, std::string>>& files) {
    for (const char* folder : {"marks_flight_photos", "dji_flight_photos"}) {
        // Creates DIR as well when it is missing, which the files at its top level need in the
        // next loop.
        fs::create_directories(dir / folder);
        for (const auto& entry : fs::directory_iterator(dir / folder))
            fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
        // Flushing brings a full disk to light while it can still be reported; the destructor
        // would swallow it. A failed open ends here too, as the stream is already in a failed
        // state.
        if (!out.flush()) {
            std::fprintf(stderr, "make_gnss_flight: cannot write %s\n",
                         (dir / name).string().c_str());
            return 1;
        }
    }
    std::printf("wrote %zu files into %s\n", files.size(), dir.string().c_str());
    return 0;
}

// Compares both ways: each generated file must be there byte for byte, and the photo folders may
// hold nothing else. Differences are counted to the end instead of stopping at the first, so one
// run lists them all. Extra files outside the photo folders are not counted.
int check_files(const fs::path& dir,
                const std::vector<std::pair<std::string, std::string>>& files) {
    int wrong = 0;
    std::set<std::string> expected;
    for (const auto& [name, bytes] : files) {
        expected.insert(name);
        std::string found;
        if (!read_file(dir / name, found)) {
            std::fprintf(stderr, "missing: %s\n", name.c_str());
            ++wrong;
        } else if (found != bytes) {
            std::fprintf(stderr, "differs from what the generator writes: %s\n", name.c_str());
            ++wrong;
        }
    }
    // With an error code a missing folder gives an empty loop instead of an exception; its photos
    // have already been counted as missing.
    std::error_code error;
    for (const char* folder : {"marks_flight_photos", "dji_flight_photos"})
        for (const auto& entry : fs::directory_iterator(dir / folder, error)) {
            // Joined with a slash, as the generated names are; a path turned into text could hold
            // a backslash on Windows and would match none of them.
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            if (!expected.count(name)) {
                std::fprintf(stderr, "not written by the generator: %s\n", name.c_str());
                ++wrong;
            }
        }
    if (wrong > 0) {
        std::fprintf(stderr, "%d files differ; rewrite them with tools/gnss_flight/regenerate.sh\n",
                     wrong);
        return 1;
    }
    std::printf("the %zu files are what the generator writes\n", files.size());
    return 0;
}

// Moves i onto the value, so the loop in main does not take it for an argument of its own.
// Trailing characters are refused: 2.5 and 1e2 pass, 5x does not.
bool number_after(const std::vector<std::string>& args, std::size_t& i, double& value) {
    if (i + 1 >= args.size()) return false;
    char* end = nullptr;
    value = std::strtod(args[++i].c_str(), &end);
    return end && *end == '\0';
}

} // namespace

// Returns 0 for help, a finished write or a matching folder, 1 for a failed write, a difference or
// options flight_files refuses, and 64 for a wrong command line: --rate x gives 64, --rate 3 gives
// 1.
int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv, usage)) return 0;
    const std::vector<std::string> args(argv + 1, argv + argc);
    gnss_flight::flight_options options;
    bool check = false;
    std::string dir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        double value = 0;
        const std::string& a = args[i];
        if (a == "--check") {
            check = true;
        } else if (a == "--seed" || a == "--rate" || a == "--strips" || a == "--length" ||
                   a == "--delay") {
            if (!number_after(args, i, value) || value < 0) {
                std::fprintf(stderr, "make_gnss_flight: %s needs a number\n%s", a.c_str(), usage);
                return 64;
            }
            // Conversions to whole numbers cut the fraction, so --rate 2.9 means 2. The seed
            // passes through a double, which is exact up to 2^53.
            if (a == "--seed") options.seed = static_cast<unsigned long long>(value);
            if (a == "--rate") options.rate_hz = int(value);
            if (a == "--strips") options.strips = int(value);
            if (a == "--length") options.strip_length = value;
            if (a == "--delay") options.camera_delay_ms = int(value);
        } else if (!a.starts_with("-") && dir.empty()) {
            // A second plain argument finds dir filled and falls through to the unknown-argument
            // error.
            dir = a;
        } else {
            std::fprintf(stderr, "make_gnss_flight: unknown argument %s\n%s", a.c_str(), usage);
            return 64;
        }
    }
    if (dir.empty()) {
        std::fputs(usage, stderr);
        return 64;
    }
    try {
        // The whole set is built in memory first, so refused options leave DIR untouched.
        const auto files = gnss_flight::flight_files(options);
        return check ? check_files(dir, files) : write_files(dir, files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_gnss_flight: %s\n", e.what());
        return 1;
    }
}
