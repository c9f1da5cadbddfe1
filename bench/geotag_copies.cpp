// Times writing geotagged copies of large photos from the page cache: writes COUNT photos of
// about MIB MiB each (a DJI-like header: Exif with IFD0, Exif IFD and time, an XMP packet with
// drone-dji position fields and padding; then image data) into FOLDER/photos, reads them once to
// bring them into the page cache, then writes a geotagged copy of each into FOLDER/copies with
// write_geotagged_copy and reports the time. FOLDER should be on the disk the copies would go to.
//
// usage: geotag_copies FOLDER [COUNT] [MIB]   (default 1000 photos of 8 MiB)

#include "geotagged_copy.hpp"

#include "../tools/program_help.hpp"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string u16(unsigned v) {
    return {char(v & 0xff), char(v >> 8)};
}
std::string u32(unsigned v) {
    return u16(v & 0xffff) + u16(v >> 16);
}

std::string segment(unsigned char marker, const std::string& body) {
    const std::size_t length = body.size() + 2;
    return std::string{char(0xff), char(marker), char(length >> 8), char(length & 0xff)} + body;
}

std::string photo_template(std::size_t image_bytes) {
    // IFD0 at 8: Make, DateTime, Exif pointer; its texts after it; Exif IFD with the time.
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += u16(3);
    tiff += u16(0x010f) + u16(2) + u32(4) + std::string("DJI\0", 4);
    tiff += u16(0x0132) + u16(2) + u32(20) + u32(50);
    tiff += u16(0x8769) + u16(4) + u32(1) + u32(70);
    tiff += u32(0);
    tiff += std::string("2024:05:07 12:00:00\0", 20);
    tiff += u16(1);
    tiff += u16(0x9003) + u16(2) + u32(20) + u32(88);
    tiff += u32(0);
    tiff += std::string("2024:05:07 09:00:00\0", 20);
    tiff += std::string(30000, '\0'); // where DJI keeps its maker notes and thumbnail
    const std::string xmp =
        std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
        "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        " <rdf:Description rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\"\n"
        "   drone-dji:GpsLatitude=\"+47.3769221\" drone-dji:GpsLongitude=\"+8.5417151\"\n"
        "   drone-dji:AbsoluteAltitude=\"+512.470\" drone-dji:RelativeAltitude=\"+80.100\"/>\n"
        "</rdf:RDF></x:xmpmeta>\n" +
        std::string(6000, ' ') + "\n<?xpacket end=\"w\"?>";
    std::string photo = "\xff\xd8" + segment(0xe1, std::string("Exif\0\0", 6) + tiff) +
                        segment(0xe1, xmp) + segment(0xda, std::string(10, '\x01'));
    std::mt19937 random(1);
    std::string image(image_bytes, '\0');
    for (char& c : image) {
        c = static_cast<char>(random() & 0xff);
        if (c == '\xff') c = '\x00'; // no markers inside the image data
    }
    return photo + image + "\xff\xd9";
}

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(argc, argv, "usage: geotag_copies FOLDER [COUNT] [MIB]\n"))
        return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: geotag_copies FOLDER [COUNT] [MIB]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::size_t mib = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 8;
    const std::string photo = photo_template(mib << 20);
    fs::create_directories(folder / "photos");
    std::vector<fs::path> photos;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "DJI_%04d.JPG", i + 1);
        photos.push_back(folder / "photos" / name);
        std::ofstream(photos.back(), std::ios::binary) << photo;
    }
    // Into the page cache, as photos just copied from the drone's card are.
    std::string sink(photo.size(), '\0');
    for (const fs::path& p : photos)
        std::ifstream(p, std::ios::binary).read(sink.data(), std::streamsize(sink.size()));

    tessivane::metadata::prepare_copy_folder(folder / "copies", folder / "photos");
    tessivane::metadata::geotag_position position;
    position.latitude = 47.376922134;
    position.longitude = 8.541715121;
    position.height = 512.4711;
    position.sdn = 0.012;
    position.sde = 0.014;
    position.sdu = 0.031;
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& p : photos)
        tessivane::metadata::write_geotagged_copy(p, folder / "copies", position);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double total_mib = double(count) * double(photo.size()) / (1 << 20);
    std::printf("%d geotagged copies of %.1f MiB photos: %.2f s (%.1f ms each, %.0f MiB/s)\n",
                count, double(photo.size()) / (1 << 20), seconds, 1000 * seconds / count,
                total_mib / seconds);
    return 0;
}
