// Writes the example flight with photos: photo_flight.obs, photo_flight_events.pos and the
// folder photo_flight_photos, the same bytes on every run.
//
// usage: make_photo_flight DIR           write the files into DIR (the examples folder)
//        make_photo_flight --check DIR   exit 1 unless DIR holds exactly these files
//        make_photo_flight --truth       list every mark with its photo and position row

#include "flight_texts.hpp"
#include "tiny_jpeg.hpp"

#include "../program_help.hpp"
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace photo_flight;

// Also the prefix by which check_files tells photos from the two text files.
const std::string photo_folder = "photo_flight_photos";

// Every file of the example, its path relative to the examples folder and its bytes.
std::vector<std::pair<std::string, std::string>> example_files(const flight& f) {
    // For make_flight's flight these are 101 files: the two texts and 99 photos, since of the 101
    // marks the ground test and mark 50 have none. Writing and checking both go through this list.
    std::vector<std::pair<std::string, std::string>> files{
        {"photo_flight.obs", observation_text(f)}, {"photo_flight_events.pos", events_pos_text(f)}};
    for (const photo& p : f.photos)
        files.emplace_back(photo_folder + "/" + p.name, photo_jpeg(p));
    return files;
}

// False when the file cannot be opened or a read fails. Binary mode keeps CR LF as it is on every
// platform, which the byte comparison needs.
bool read_file(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int write_files(const fs::path& dir, const flight& f) {
    // The folder must exist before it is listed. It is then emptied, so a photo from an earlier
    // run cannot stay behind and fail the check; other files kept in it are deleted too.
    fs::create_directories(dir / photo_folder);
    for (const auto& entry : fs::directory_iterator(dir / photo_folder))
        fs::remove(entry.path());
    for (const auto& [name, bytes] : example_files(f)) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
        // The flush brings errors of buffered writes out here, a full disk for one; a file that
        // did not open fails here as well. Files already written stay.
        if (!out.flush()) {
            std::fprintf(stderr, "make_photo_flight: cannot write %s\n",
                         (dir / name).string().c_str());
            return 1;
        }
    }
    std::printf("wrote photo_flight.obs, photo_flight_events.pos and %zu photos into %s\n",
                f.photos.size(), dir.string().c_str());
    return 0;
}

int check_files(const fs::path& dir, const flight& f) {
    // Counts the differences rather than stopping at the first, so one run lists them all.
    int wrong = 0;
    std::set<std::string> expected_photos;
    const auto files = example_files(f);
    for (const auto& [name, bytes] : files) {
        if (name.starts_with(photo_folder))
            expected_photos.insert(fs::path(name).filename().string());
        std::string found;
        if (!read_file(dir / name, found)) {
            std::fprintf(stderr, "missing: %s\n", name.c_str());
            ++wrong;
        } else if (found != bytes) {
            std::fprintf(stderr, "differs from what the generator writes: %s\n", name.c_str());
            ++wrong;
        }
    }
    // With an error_code a missing folder makes an empty listing instead of an exception; its
    // photos were already counted as missing above.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir / photo_folder, error))
        if (!expected_photos.count(entry.path().filename().string())) {
            std::fprintf(stderr, "not written by the generator: %s/%s\n", photo_folder.c_str(),
                         entry.path().filename().string().c_str());
            ++wrong;
        }
    if (wrong > 0) {
        std::fprintf(stderr,
                     "%d of the example flight's files are wrong; rewrite them with "
                     "tools/photo_flight/regenerate.sh\n",
                     wrong);
        return 1;
    }
    std::printf("the %zu files of the example flight are what the generator writes\n",
                files.size());
    return 0;
}

// One line a mark: its number, GPS time, photo and camera time, and position row.
void print_truth(const flight& f) {
    // 2 h less 18 s is 7182 s, printed as +01:59:42.
    const std::chrono::hh_mm_ss offset{camera_clock_offset};
    std::printf("camera clock - GPS time = +%02d:%02d:%02d (UTC+02:00, GPS time 18 s ahead of UTC) "
                "plus 2-8 ms of shutter delay, cut to the millisecond\n",
                int(offset.hours().count()), int(offset.minutes().count()),
                int(offset.seconds().count()));
    std::printf("mark  GPS time                    strip  photo         camera time              "
                "  position\n");
    // Photos are in mark order, one for each mark with has_photo, so a running index pairs them.
    // Mark 2 has DJI_0001.JPG, mark 49 DJI_0048.JPG and mark 51 DJI_0049.JPG.
    std::size_t next_photo = 0;
    for (const mark& m : f.marks) {
        std::string photo_text = "(no photo)    ", camera_text = "                          ";
        if (m.has_photo) {
            const photo& p = f.photos[next_photo++];
            photo_text = p.name + "  ";
            camera_text = tessivane::iso_time_text(p.camera_time) + "  ";
        }
        std::string position = "(not solved)";
        if (m.fix.solved) position = m.fix.quality == 1 ? "Q=1 fix" : "Q=2 float";
        std::printf("%4d  %s  %5d  %s%s%s\n", m.number, tessivane::iso_time_text(m.time).c_str(),
                    m.strip, photo_text.c_str(), camera_text.c_str(), position.c_str());
    }
}

} // namespace

// Returns 0 on success or help, 1 when writing or checking fails and 64 for wrong arguments.
int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv,
                                 "usage: make_photo_flight DIR | --check DIR | --truth\n"))
        return 0;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const flight f = make_flight();
    // Filesystem calls can throw, for example when the folder cannot be made; that becomes a
    // message and exit status 1.
    try {
        if (args.size() == 1 && args[0] == "--truth") {
            print_truth(f);
            return 0;
        }
        if (args.size() == 2 && args[0] == "--check") return check_files(args[1], f);
        // A leading dash is refused as a folder, so a mistyped option ends in the usage text and
        // writes nothing.
        if (args.size() == 1 && !args[0].starts_with("-")) return write_files(args[0], f);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_photo_flight: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: make_photo_flight DIR | --check DIR | --truth\n");
    return 64;
}
