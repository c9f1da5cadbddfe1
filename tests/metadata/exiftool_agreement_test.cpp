// The Exif reader against exiftool, an independent reader: photos that exiftool wrote, photos
// with their tags in odd places, and the shared real camera and phone photos must read alike.

#include "exif_reader.hpp"
#include "photo_bytes.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::testing;

namespace {

namespace fs = std::filesystem;

// The tags in the order read_photo_time tries them: each time, its fraction, its offset.
const std::array<const char*, 9> exiftool_tags = {
    "DateTimeOriginal", "SubSecTimeOriginal",  "OffsetTimeOriginal",
    "CreateDate",       "SubSecTimeDigitized", "OffsetTimeDigitized",
    "ModifyDate",       "SubSecTime",          "OffsetTime"};
// Names as the reader reports them, in the order of the triples in exiftool_tags: CreateDate
// stands for DateTimeDigitized and ModifyDate for DateTime. expected_from finds the name by
// dividing the index of the time tag by three, so both arrays must keep the same order.
const std::array<const char*, 3> tag_names = {"DateTimeOriginal", "DateTimeDigitized", "DateTime"};

bool has_exiftool() {
#ifdef _WIN32
    return false;
#else
    return fs::exists("/usr/bin/exiftool");
#endif
}

// Each file's Exif time tags as exiftool reads them, "-" where a tag is missing.
std::map<std::string, std::array<std::string, 9>> exiftool_reads(const fs::path& folder) {
    // With -T exiftool prints one tab-separated row per file and "-" for a missing tag. The file
    // name comes first because it becomes the key of the row.
    std::vector<std::string> command = {"/usr/bin/exiftool", "-T", "-n", "-q", "-q", "-FileName"};
    // The EXIF: prefix keeps times from other blocks, such as XMP, out of the columns.
    for (const char* tag : exiftool_tags)
        command.push_back(std::string("-EXIF:") + tag);
    command.push_back(folder.string());
    const auto [status, output] = run_program(command);
    EXPECT_EQ(status, 0) << output;
    std::map<std::string, std::array<std::string, 9>> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        // Ten is the file name and nine tags. A tab inside a value gives more fields, and an empty
        // last column gives fewer, since getline yields nothing after the final tab. Such a row is
        // reported and left out.
        if (fields.size() != 10) {
            ADD_FAILURE() << "exiftool printed: " << line;
            continue;
        }
        std::array<std::string, 9> values;
        std::copy(fields.begin() + 1, fields.end(), values.begin());
        rows[fields[0]] = values;
    }
    return rows;
}

// Takes off blanks at the end, so a tag filled with blanks becomes empty and expected_from treats
// it like a missing one.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// What the reader must give for what exiftool read: the first time tag exiftool has, with its
// own fraction and offset.
struct expectation {
    // Empty when no time can be expected; the reader must then give a problem text instead.
    std::optional<date_time> time;
    bool has_subseconds = false;
    std::optional<int> offset;
    std::string tag;
};

expectation expected_from(const std::array<std::string, 9>& values) {
    expectation expected;
    // Steps over the triples of time, fraction and offset, so first is 0, 3 or 6.
    for (std::size_t first = 0; first < 9; first += 3) {
        if (values[first] == "-") continue;
        int y, mo, d, h, mi, s;
        char end;
        // The closing %c is there to catch leftover text: a clean time fills six values, while
        // "2024:05:07 09:05:03Z" fills seven and counts as no time. A tag that is present but does
        // not parse ends the search, without falling back to the next triple.
        if (std::sscanf(values[first].c_str(), "%4d:%2d:%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi,
                        &s, &end) != 6)
            return expected; // no time: a reason
        long long fraction = 0;
        const std::string digits = trimmed(values[first + 1]);
        if (digits != "-" && !digits.empty()) {
            // Pads or cuts the digits to microseconds: "5" becomes 500000, "0456" becomes 45600,
            // and "1234567" is cut to 123456. The zeros go on the right because the digits are
            // decimals, not a count.
            fraction = std::stoll((digits + "000000").substr(0, 6));
            expected.has_subseconds = true;
        }
        const std::string offset = trimmed(values[first + 2]);
        if (offset != "-" && !offset.empty()) {
            int hours = 0, minutes = 0;
            // Reads past the sign, which is applied to the sum afterwards. Read as part of the
            // hours, the sign of "-00:30" would be lost in a zero. "-05:30" gives -(5 * 60 + 30) =
            // -330 minutes.
            EXPECT_EQ(std::sscanf(offset.c_str() + 1, "%2d:%2d", &hours, &minutes), 2) << offset;
            expected.offset = (offset[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
        }
        expected.time = make_date_time(y, mo, d, h, mi, s, fraction);
        expected.tag = tag_names[first / 3];
        return expected;
    }
    return expected;
}

void expect_reads_as(const photo_time& photo, const expectation& expected) {
    SCOPED_TRACE(photo.file_name);
    if (!expected.time) {
        EXPECT_FALSE(photo.time.has_value());
        // Where no time is expected, an empty result is not enough: the reader must also say why.
        EXPECT_NE(photo.problem, "");
        return;
    }
    EXPECT_EQ(photo.problem, "");
    // ASSERT leaves the function here, before the next line dereferences an empty optional.
    ASSERT_TRUE(photo.time.has_value());
    EXPECT_EQ(iso_time_text(*photo.time), iso_time_text(*expected.time));
    EXPECT_EQ(photo.has_subseconds, expected.has_subseconds);
    // Compares optionals, so an offset of "+00:00" must read as 0 and not as no offset.
    EXPECT_EQ(photo.utc_offset_minutes, expected.offset);
    EXPECT_EQ(photo.tag, expected.tag);
}

void exiftool_writes(const fs::path& file, std::vector<std::string> arguments) {
    // -overwrite_original keeps exiftool from leaving a backup beside the file in the folder that
    // is read later.
    arguments.insert(arguments.begin(), {"/usr/bin/exiftool", "-q", "-q", "-overwrite_original"});
    arguments.push_back(file.string());
    const auto [status, output] = run_program(arguments);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
    // next step.
    ASSERT_EQ(status, 0) << output;
}

// A TIFF of one grey pixel, for exiftool to write Exif into.
std::string one_pixel_tiff(bool big_endian) {
    // A SHORT entry (type 3, count 1) with its two bytes in the order of the block: 8 is stored as
    // 00 08 in big endian and as 08 00 in little endian.
    const auto short_value = [&](std::uint16_t tag, std::uint16_t value) {
        std::string data(2, '\0');
        data[big_endian ? 0 : 1] = static_cast<char>(value >> 8);
        data[big_endian ? 1 : 0] = static_cast<char>(value & 0xff);
        return tag_entry{tag, 3, 1, data};
    };
    tiff_block b = make_tiff({short_value(0x0100, 1),
                              short_value(0x0101, 1),
                              short_value(0x0102, 8),
                              short_value(0x0103, 1),
                              short_value(0x0106, 1),
                              {0x0111, 4, 1, std::string(4, '\0')},
                              short_value(0x0115, 1),
                              short_value(0x0116, 1),
                              {0x0117, 4, 1, std::string(4, '\0')}},
                             {}, {big_endian});
    // Entry 5, counted from zero, is StripOffsets, and its value lies 8 bytes into the entry. The
    // pixel is appended below, so its offset is the size of the block at this point; appending
    // first would point past it.
    b.put_u32(tiff_block::entry(b.ifd0, 5) + 8, static_cast<std::uint32_t>(b.bytes.size()));
    // Entry 8 is StripByteCounts: one pixel of 8 bits is one byte. Both patches go by position, so
    // a change to the entry list must change these indexes too.
    b.put_u32(tiff_block::entry(b.ifd0, 8) + 8, 1);
    b.bytes += '\x80';
    return b.bytes;
}

} // namespace

TEST(ExiftoolAgreement, PhotosWrittenByExiftoolAndByHand) {
    if (!has_exiftool())
        GTEST_SKIP() << "exiftool is not installed (Debian libimage-exiftool-perl)";
    temp_folder folder;
    const auto file = [&](const char* name) { return folder.path() / name; };
    const std::string original = "-DateTimeOriginal=2024:05:07 09:05:03";
    // Written by exiftool into a JPEG without Exif.
    const std::vector<std::pair<const char*, std::vector<std::string>>> written = {
        {"ii_original.jpg",
         {"-ExifByteOrder=II", original, "-SubSecTimeOriginal=123", "-OffsetTimeOriginal=+02:00"}},
        {"mm_original.jpg",
         {"-ExifByteOrder=MM", original, "-SubSecTimeOriginal=5", "-OffsetTimeOriginal=-05:30"}},
        {"mm_long_fraction.jpg", {"-ExifByteOrder=MM", original, "-SubSecTimeOriginal=1234567"}},
        {"mm_digitized.jpg",
         {"-ExifByteOrder=MM", "-CreateDate=2024:05:07 09:05:04", "-SubSecTimeDigitized=0456",
          "-OffsetTimeDigitized=+00:00", "-ModifyDate=2024:06:01 00:00:00"}},
        {"ii_datetime_only.jpg",
         {"-ExifByteOrder=II", "-ModifyDate=2024:05:07 09:05:05", "-SubSecTime=7",
          "-OffsetTime=+09:30"}},
        {"mm_original_in_ifd0.jpg",
         {"-ExifByteOrder=MM", "-IFD0:DateTimeOriginal=2024:05:07 09:05:06"}},
        {"ii_all_three.jpg",
         {"-ExifByteOrder=II", original, "-CreateDate=2024:05:07 09:05:07",
          "-SubSecTimeDigitized=9", "-ModifyDate=2024:05:07 09:05:08", "-SubSecTime=1",
          "-OffsetTime=+01:00"}},
    };
    for (const auto& [name, arguments] : written) {
        // Starts from a fresh JPEG for each case, so the file holds just the tags given here.
        write_bytes(file(name).string(), minimal_jpeg());
        exiftool_writes(file(name), arguments);
    }
    // TIFF files, exiftool writing into a one-pixel image in either byte order.
    for (const bool big_endian : {false, true}) {
        const fs::path tiff = file(big_endian ? "mm_written.tif" : "ii_written.tif");
        write_bytes(tiff.string(), one_pixel_tiff(big_endian));
        exiftool_writes(tiff, {original, "-SubSecTimeOriginal=42", "-OffsetTimeOriginal=-03:00"});
    }
    // Made by hand: the Exif IFD after the image data, its entries in falling tag order.
    for (const bool big_endian : {false, true}) {
        // IFD0 holds a DateTime of 12:00:00 as a decoy: both readers should prefer the original
        // time, 09:05:09 with fraction 75 and offset +05:45, or 345 minutes.
        const tiff_block block =
            make_tiff({text_tag(0x0132, "2024:05:07 12:00:00"), {0xc612, 1, 4, "\x01\x04"}},
                      {text_tag(0x9291, "75"), text_tag(0x9011, "+05:45"),
                       text_tag(0x9003, "2024:05:07 09:05:09")},
                      {big_endian, 4000});
        const char* prefix = big_endian ? "mm" : "ii";
        write_bytes((folder / (prefix + std::string("_exif_after_data.jpg"))),
                    jpeg_with_exif(block.bytes));
        // The same block goes out bare as well as inside a JPEG, so both containers are read.
        write_bytes((folder / (prefix + std::string("_exif_after_data.dng"))), block.bytes);
    }

    const auto rows = exiftool_reads(folder.path());
    // Six more than the written JPEGs: two TIFF files, and a JPEG and a DNG in either byte order.
    // A file that exiftool passed over would otherwise go unnoticed.
    ASSERT_EQ(rows.size(), written.size() + 6);
    for (const auto& [name, values] : rows) {
        const expectation expected = expected_from(values);
        // Without this check, a file in which neither reader finds a time would count as
        // agreement.
        EXPECT_TRUE(expected.time.has_value()) << name << ": exiftool read no time";
        expect_reads_as(read_photo_time(folder.path() / name), expected);
    }
}

TEST(ExiftoolAgreement, RealCameraAndPhonePhotos) {
    if (!has_exiftool())
        GTEST_SKIP() << "exiftool is not installed (Debian libimage-exiftool-perl)";
    const fs::path folder =
        fs::path(TESSIVANE_SOURCE_DIR) / ".." / "shared" / "realdata" / "photos";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no real photos at " << folder.string();

    // Where this reader deliberately gives a reason though exiftool reads a time.
    const std::map<std::string, std::string> refused = {
        // Its Exif IFD pointer is text; exiftool skips the Exif IFD and shows IFD0's DateTime,
        // the time of an edit two days after the photo was taken.
        {"tests__30-type_error.jpg", "Exif IFD pointer is not an offset (type 2, count 154)"},
    };
    const auto rows = exiftool_reads(folder);
    // Keeps the test from passing on a nearly empty folder or on a few rows.
    ASSERT_GE(rows.size(), 90u);
    int with_time = 0;
    for (const auto& [name, values] : rows) {
        const photo_time photo = read_photo_time(folder / name);
        // A listed photo must fail with exactly the given reason. It skips the comparison below,
        // which would demand the time exiftool shows.
        if (const auto reason = refused.find(name); reason != refused.end()) {
            EXPECT_FALSE(photo.time.has_value()) << name;
            EXPECT_EQ(photo.problem, reason->second) << name;
            continue;
        }
        expect_reads_as(photo, expected_from(values));
        with_time += photo.time.has_value();
    }
    // The photos broken on purpose: their Exif block was stripped (they keep only JFIF and XMP).
    int broken = 0;
    for (const auto& [name, values] : rows) {
        // rfind from position 0 can match at the start alone, so this tests for the prefix.
        if (name.rfind("invalid__", 0) != 0) continue;
        ++broken;
        EXPECT_EQ(read_photo_time(folder / name).problem, "no Exif block") << name;
    }
    // Both counts must be above zero, or the checks could pass without having met a broken photo
    // or a photo with a time.
    EXPECT_GT(broken, 0);
    EXPECT_GT(with_time, 0);
}
