// Writes a flight for timing the whole photo step: FOLDER/flight.obs (one epoch a second with one
// satellite, and a camera mark every 1.0 s give or take 5 ms, in strips of 15 shots with turns of
// 8-20 s) and FOLDER/photos with a JPEG for each shot, whole-second camera times 5 h 18 s ahead of
// GPS time, 999 photos to a subfolder as a DJI drone saves them (100MEDIA, 101MEDIA, ...); one
// photo in 200 and one mark in 200 are missing.
//
// usage: photo_run_flight FOLDER [SHOTS]   (default 10000)

#include "epoch_time.hpp"
#include "photo_template.hpp"

#include "../tools/program_help.hpp"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using namespace std::chrono;

namespace {

std::string header_line(const std::string& text, const std::string& label) {
    std::string line = text;
    line.resize(60, ' ');
    return line + label + "\n";
}

std::string epoch_line(tessivane::date_time t, const char* flag_and_count) {
    return "> " + tessivane::format_epoch_time(t) + "000  " + flag_and_count + "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv, "usage: photo_run_flight FOLDER [SHOTS]\n")) return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_run_flight FOLDER [SHOTS]\n");
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    const int shots = argc > 2 ? std::atoi(argv[2]) : 10'000;
    std::filesystem::create_directories(folder / "photos");
    std::mt19937 rng(11);
    std::uniform_int_distribution<long long> jitter_us(-5'000, 5'000);
    std::uniform_int_distribution<int> one_in(0, 199);
    std::uniform_int_distribution<long long> turn_us(8'000'000, 20'000'000);
    const tessivane::date_time start = tessivane::make_date_time(2024, 5, 7, 9, 0, 0, 0);
    const microseconds clock = hours(5) + seconds(18);

    std::vector<tessivane::date_time> marks;
    std::size_t time_at = 0;
    std::string photo = bench_photos::photo_template(4, time_at);
    tessivane::date_time trigger = start + milliseconds(400);
    for (int k = 0; k < shots; ++k) {
        trigger +=
            k % 15 == 0 ? microseconds(turn_us(rng)) : seconds(1) + microseconds(jitter_us(rng));
        trigger = floor<milliseconds>(trigger);
        if (one_in(rng) != 0) marks.push_back(trigger);
        if (one_in(rng) == 0) continue;
        std::string time = tessivane::iso_time_text(floor<seconds>(trigger + clock)).substr(0, 19);
        time[4] = time[7] = ':';
        photo.replace(time_at, 19, time);
        const int counter = k % 9999 + 1;
        const std::string digits = std::to_string(counter);
        const std::filesystem::path subfolder =
            folder / "photos" / (std::to_string(100 + k / 999) + "MEDIA");
        if (k % 999 == 0) std::filesystem::create_directories(subfolder);
        std::ofstream(subfolder / ("DJI_" + std::string(4 - digits.size(), '0') + digits + ".JPG"),
                      std::ios::binary)
            << photo;
    }
    std::string obs =
        header_line("     3.04           OBSERVATION DATA    G (GPS)", "RINEX VERSION / TYPE") +
        header_line("G    1 C1C", "SYS / # / OBS TYPES") + header_line("", "END OF HEADER");
    const tessivane::date_time end = trigger + seconds(2);
    std::size_t next = 0;
    for (tessivane::date_time t = start; t <= end; t += seconds(1)) {
        obs += epoch_line(t, "0  1");
        obs += "G02  21274518.261\n";
        for (; next < marks.size() && marks[next] < t + seconds(1); ++next)
            obs += epoch_line(marks[next], "5  0");
    }
    std::ofstream(folder / "flight.obs", std::ios::binary) << obs;
    std::printf("wrote %zu marks and the photos of %d shots into %s\n", marks.size(), shots,
                folder.string().c_str());
    return 0;
}
