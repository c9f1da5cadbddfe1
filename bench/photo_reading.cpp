// Times reading the photo times of a folder of small JPEGs from the page cache: writes COUNT
// photos (camera-style names whose counter wraps past 9999, each with an Exif block and some image
// data) into FOLDER from one byte template, reads the folder once to bring every file into
// the page cache, then reads it ROUNDS times and reports the best.
//
// usage: photo_reading FOLDER [COUNT] [ROUNDS] [IMAGE_KIB]   (default 5000 photos, 5 rounds,
//        20 KiB of image data)

#include "photo_folder.hpp"
#include "photo_template.hpp"

#include "../tools/program_help.hpp"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double read_seconds(const std::filesystem::path& folder, std::size_t& with_time) {
    const auto start = std::chrono::steady_clock::now();
    const auto photos = tessivane::metadata::read_photo_folder(folder);
    const auto end = std::chrono::steady_clock::now();
    with_time = 0;
    for (const auto& photo : photos)
        with_time += photo.time.has_value();
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv,
                                 "usage: photo_reading FOLDER [COUNT] [ROUNDS] [IMAGE_KIB]\n"))
        return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: photo_reading FOLDER [COUNT] [ROUNDS] [IMAGE_KIB]\n");
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::size_t image_kib = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 20;
    std::filesystem::create_directories(folder);
    std::size_t time_at = 0;
    std::string photo = bench_photos::photo_template(image_kib, time_at);
    const tessivane::date_time first = tessivane::make_date_time(2024, 5, 7, 9, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        // One photo every two seconds; "YYYY-MM-DD hh:mm:ss" written with colons in the date.
        std::string time =
            tessivane::iso_time_text(first + std::chrono::seconds{2 * i}).substr(0, 19);
        time[4] = time[7] = ':';
        photo.replace(time_at, 19, time);
        // The counter starts at 9001 and wraps from 9999 to 0001, as cameras number their photos.
        const int counter = (9000 + i) % 9999 + 1;
        const int batch = i / 9999; // past 9999 photos, as in a camera's next folder
        const std::string name =
            (batch == 0 ? std::string("DJI_") : "DJI" + std::to_string(batch) + "_") +
            std::string(4 - std::min<std::size_t>(4, std::to_string(counter).size()), '0') +
            std::to_string(counter) + ".JPG";
        std::ofstream(folder / name, std::ios::binary) << photo;
    }
    std::size_t with_time = 0;
    read_seconds(folder, with_time); // into the page cache
    double best = 1e9;
    for (int round = 0; round < rounds; ++round)
        best = std::min(best, read_seconds(folder, with_time));
    std::printf("read the times of %zu photos (%zu with a time) in %.3f s, %.1f us a photo "
                "(best of %d)\n",
                std::size_t(count), with_time, best, best * 1e6 / count, rounds);
    return with_time == std::size_t(count) ? 0 : 1;
}
