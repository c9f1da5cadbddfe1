// Writes a RINEX 3 observation file of about the given size for benchmarks: 10 Hz epochs with 20
// satellites each, a valid time mark every 20 epochs (2 s) and an invalid one every 500 epochs.
//
// usage: generate_rinex OUT.obs [MEGABYTES]   (default 1024)

#include "../tools/program_help.hpp"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Pads or cuts the text to 60 characters and the whole line to 80, since RINEX expects the label
// in columns 61 to 80. A text longer than 60 characters loses its end.
std::string header_line(const std::string& text, const std::string& label) {
    std::string line = text;
    line.resize(60, ' ');
    line += label;
    line.resize(80, ' ');
    return line + "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv, "usage: generate_rinex OUT.obs [MEGABYTES]\n"))
        return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_rinex OUT.obs [MEGABYTES]\n");
        return 64;
    }
    // The conditional has type long long, so the multiplication can't overflow an int: 4096 gives
    // 4294967296 bytes. An argument that isn't a number gives 0, and the file then holds only the
    // header.
    const long long target = (argc > 2 ? std::atoll(argv[2]) : 1024) * 1024 * 1024;
    // Binary mode keeps each newline a single byte, so the sizes added to the written count match
    // the file.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::string text =
        header_line("     3.04           OBSERVATION DATA    M", "RINEX VERSION / TYPE") +
        header_line("generate_rinex      bench               20240507 000000 UTC",
                    "PGM / RUN BY / DATE") +
        header_line("benchmark file", "COMMENT") +
        header_line("G    8 C1C L1C D1C S1C C2L L2L D2L S2L", "SYS / # / OBS TYPES") +
        header_line("", "END OF HEADER");
    using namespace std::chrono;
    const sys_days start_day = year{2024} / May / 7;
    // The fixed seed gives the same observations on every run with the same size.
    unsigned long long seed = 12345;
    const auto next_random = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    long long written = 0;
    char line[256];
    // The count changes only when the buffer is flushed, so the file ends at the first flush that
    // reaches the target and can exceed it by about 1 MiB.
    for (long long epoch = 0; written < target; ++epoch) {
        const auto t = sys_time<milliseconds>(start_day) + milliseconds(epoch * 100);
        const auto day = floor<days>(t);
        const year_month_day ymd{day};
        const hh_mm_ss hms{t - day};
        const auto stamp = [&](long long extra_100us, const char* rest) {
            // Counts in units of 100 us: 900 ms plus 437 gives 9437, which still fits the four
            // digits, so no carry into the seconds is needed.
            const long long tenths = hms.subseconds().count() * 10 + extra_100us;
            std::snprintf(line, sizeof line, "> %04d %02u %02u %02d %02d %02d.%04lld000%s\n",
                          int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                          int(hms.hours().count()), int(hms.minutes().count()),
                          int(hms.seconds().count()), tenths, rest);
            text += line;
        };
        if (epoch % 20 == 10) stamp(437, "  5  0");
        if (epoch % 500 == 250) {
            // The trailing 1 announces one record after this line, which is the comment added
            // next.
            stamp(311, "  5  1");
            text += header_line(" Time mark is not valid", "COMMENT");
        }
        stamp(0, "  0 20");
        for (int sat = 1; sat <= 20; ++sat) {
            int n = std::snprintf(line, sizeof line, "G%02d", sat);
            for (int obs = 0; obs < 8; ++obs)
                n += std::snprintf(line + n, sizeof line - n, "%14.3f  ",
                                   double(next_random() % 3000000000ULL) / 100.0);
            // Overwrites the two spaces after the last observation with the newline and the
            // terminator.
            line[n - 2] = '\n';
            line[n - 1] = '\0';
            text += line;
        }
        if (text.size() > (1 << 20)) {
            std::fwrite(text.data(), 1, text.size(), out);
            written += static_cast<long long>(text.size());
            text.clear();
        }
    }
    // Writes the header when the loop never ran; after a flush that ended the loop the buffer is
    // empty.
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fclose(out) == 0 ? 0 : 1;
}
