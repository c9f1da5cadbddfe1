// The Exif reader on photos made byte by byte: what reads, in both byte orders and as JPEG and
// TIFF, and every kind of broken structure giving its reason.

#include "exif_reader.hpp"
#include "photo_bytes.hpp"
#include "test_support.hpp"
#include "tiff_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::testing;

namespace {

// Each of the three times has its own fraction and offset tag: 0x9003 goes with 0x9291 and 0x9011,
// 0x9004 with 0x9292 and 0x9012, 0x0132 with 0x9290 and 0x9010. The cases mix them on purpose, so
// a swapped pair here would change what is tested.
constexpr std::uint16_t tag_original = 0x9003;
constexpr std::uint16_t tag_digitized = 0x9004;
constexpr std::uint16_t tag_date_time = 0x0132;
constexpr std::uint16_t sub_sec_original = 0x9291;
constexpr std::uint16_t sub_sec_digitized = 0x9292;
constexpr std::uint16_t sub_sec = 0x9290;
constexpr std::uint16_t offset_original = 0x9011;
constexpr std::uint16_t offset_digitized = 0x9012;
constexpr std::uint16_t offset_time = 0x9010;

// The date is fixed at 2024-05-07, so expected times differ only in the clock. The fraction is in
// microseconds: a tag text of "123" is expected as 123000, "07" as 70000.
date_time at(int h, int mi, int s, long long us = 0) {
    return make_date_time(2024, 5, 7, h, mi, s, us);
}

// TIFF bytes go through here under the same .jpg name, so the format has to be told from the
// content and not from the name.
photo_time read(const std::string& bytes) {
    return read_photo_time_from_bytes(as_bytes(bytes), "photo.jpg");
}

// The cases fill this by position, so the order of the fields counts. A new field goes last and
// needs a default, as filler has, or the existing cases would have to change.
struct readable_case {
    const char* what;
    std::vector<tag_entry> ifd0;
    std::vector<tag_entry> exif_ifd;
    date_time time;
    // Kept apart from the time because a time without a fraction and one with a fraction of zero
    // have the same microseconds.
    bool has_subseconds;
    // Signed minutes, positive to the east: "-05:30" is -(5 * 60 + 30) = -330. No value means not
    // known, which is different from the 0 that "+00:00" gives.
    std::optional<int> offset_minutes;
    const char* tag;
    // Handed to make_tiff to move the Exif IFD away from IFD0. The case with 5000 shows that the
    // reader follows the pointer instead of expecting the IFD close by.
    std::size_t filler = 0;
};

const std::vector<readable_case>& readable_cases() {
    // Built on the first call and shared afterwards. Fractions are cut and not rounded: "9876543"
    // gives 987654 microseconds. Some cases also hold a fraction that belongs to another time,
    // such as the "999" beside the digitized time, which must not leak into the result.
    static const std::vector<readable_case> cases = {
        {"original time, fraction and offset",
         {},
         {text_tag(tag_original, "2024:05:07 09:05:03"), text_tag(sub_sec_original, "123"),
          text_tag(offset_original, "+02:00")},
         at(9, 5, 3, 123000),
         true,
         120,
         "DateTimeOriginal"},
        {"one digit is tenths, past six digits only microseconds count, trailing blanks",
         {},
         {text_tag(tag_original, "2024:05:07 23:59:59 "), text_tag(sub_sec_original, "9876543  "),
          text_tag(offset_original, "-05:30")},
         at(23, 59, 59, 987654),
         true,
         -330,
         "DateTimeOriginal"},
        {"a single digit",
         {},
         {text_tag(tag_original, "2024:05:07 00:00:00"), text_tag(sub_sec_original, "5")},
         at(0, 0, 0, 500000),
         true,
         std::nullopt,
         "DateTimeOriginal"},
        {"blank fraction and offset mean not known",
         {},
         {text_tag(tag_original, "2024:05:07 09:05:03"), text_tag(sub_sec_original, "   "),
          text_tag(offset_original, "   :  ")},
         at(9, 5, 3),
         false,
         std::nullopt,
         "DateTimeOriginal"},
        {"digitized time when there is no original one",
         {text_tag(tag_date_time, "2024:05:07 12:00:00")},
         {text_tag(tag_digitized, "2024:05:07 09:05:04"), text_tag(sub_sec_digitized, "07"),
          text_tag(offset_digitized, "+00:00"), text_tag(sub_sec, "999")},
         at(9, 5, 4, 70000),
         true,
         0,
         "DateTimeDigitized"},
        {"DateTime of IFD0 with the Exif IFD's SubSecTime and OffsetTime",
         {text_tag(tag_date_time, "2024:05:07 09:05:05")},
         {text_tag(sub_sec, "25"), text_tag(offset_time, "+09:00"),
          text_tag(sub_sec_original, "111")},
         at(9, 5, 5, 250000),
         true,
         540,
         "DateTime"},
        {"each time keeps to its own fraction and offset",
         {text_tag(tag_date_time, "2024:05:07 12:00:00")},
         {text_tag(tag_original, "2024:05:07 09:05:06"),
          text_tag(tag_digitized, "2024:05:07 09:05:07"), text_tag(sub_sec_digitized, "5"),
          text_tag(offset_digitized, "+01:00")},
         at(9, 5, 6),
         false,
         std::nullopt,
         "DateTimeOriginal"},
        {"original time in IFD0, where some writers put it, and no Exif IFD",
         {text_tag(tag_original, "2024:05:07 09:05:08"), text_tag(offset_original, "+03:00")},
         {},
         at(9, 5, 8),
         false,
         180,
         "DateTimeOriginal"},
        {"Exif IFD after the image data, its entries in falling tag order, untyped text",
         {text_tag(tag_date_time, "2024:05:07 12:00:00")},
         {text_tag(sub_sec_original, "250"), text_tag(offset_original, "-01:00"),
          tag_entry{tag_original, 7, 20, std::string("2024:05:07 09:05:09\0", 20)}},
         at(9, 5, 9, 250000),
         true,
         -60,
         "DateTimeOriginal",
         5000},
        {"the offsets in use reach from -12:00 to +14:00",
         {text_tag(tag_date_time, "2024:05:07 09:05:11"), text_tag(offset_time, "+14:00")},
         {text_tag(tag_original, "2024:05:07 09:05:10"), text_tag(offset_original, "-12:00")},
         at(9, 5, 10),
         false,
         -720,
         "DateTimeOriginal"},
    };
    return cases;
}

// The time is the camera clock as written: an offset that does not read costs the photo nothing
// but its offset.
const std::vector<readable_case>& cases_with_offsets_that_do_not_read() {
    // All but the offset is good, and the fraction "5" must still arrive as 500000 microseconds,
    // so a reader that drops more than the offset fails here.
    const auto with_offset = [](const char* what, tag_entry offset) {
        return readable_case{what,
                             {},
                             {text_tag(tag_original, "2024:05:07 09:05:03"),
                              text_tag(sub_sec_original, "5"), std::move(offset)},
                             at(9, 5, 3, 500000),
                             true,
                             std::nullopt,
                             "DateTimeOriginal"};
    };
    // The limits are -12:00 and +14:00, so -12:30 and +15:00 are just outside. The last two
    // entries are raw: tag, type, count and value bytes. Seven characters do not fit the four
    // bytes of the value field, so those bytes are taken as an offset, 0x0fffffff or 0xffffff0f
    // depending on the byte order, and both are far outside the block.
    static const std::vector<readable_case> cases = {
        with_offset("no leading zero", text_tag(offset_original, "+2:00")),
        with_offset("15 hours", text_tag(offset_original, "+15:00")),
        with_offset("west of -12:00", text_tag(offset_original, "-12:30")),
        with_offset("99 minutes", text_tag(offset_original, "+99:99")),
        with_offset("a word", text_tag(offset_original, "local")),
        with_offset("a number", {offset_original, 3, 1, std::string(2, '\x01')}),
        with_offset("outside the block",
                    {offset_original, 2, 7, std::string("\xff\xff\xff\x0f", 4)}),
    };
    return cases;
}

} // namespace

// Each case runs four times: little and big endian, as a JPEG and as the bare TIFF block, with the
// same result expected from all four.
TEST(PhotoTime, ReadsInBothByteOrdersFromJpegAndTiff) {
    // A copy, because the function returns a reference to its constant list and the cases with bad
    // offsets are added to it.
    std::vector<readable_case> cases = readable_cases();
    for (const readable_case& c : cases_with_offsets_that_do_not_read())
        cases.push_back(c);
    for (const readable_case& c : cases) {
        for (const bool big_endian : {false, true}) {
            const tiff_block tiff = make_tiff(c.ifd0, c.exif_ifd, {big_endian, c.filler});
            for (const std::string& file : {jpeg_with_exif(tiff.bytes), tiff.bytes}) {
                // The trace names the case, the byte order and the container, since the checks
                // below are the same for all of them. The container is told by comparing with the
                // bare block.
                SCOPED_TRACE(std::string(c.what) + (big_endian ? ", MM" : ", II") +
                             (file == tiff.bytes ? ", TIFF" : ", JPEG"));
                const photo_time photo = read(file);
                EXPECT_EQ(photo.problem, "");
                EXPECT_EQ(photo.file_name, "photo.jpg");
                // The next check dereferences the time, so the test has to stop here without one.
                // That ends the whole test, and the cases after this one do not run.
                ASSERT_TRUE(photo.time.has_value());
                EXPECT_EQ(iso_time_text(*photo.time), iso_time_text(c.time));
                EXPECT_EQ(photo.has_subseconds, c.has_subseconds);
                // Two optionals are compared, so an unknown offset does not pass for an offset of
                // 0.
                EXPECT_EQ(photo.utc_offset_minutes, c.offset_minutes);
                EXPECT_EQ(photo.tag, c.tag);
            }
        }
    }
}

TEST(PhotoTime, ExifAfterOtherSegmentsAndFillBytes) {
    const std::string tiff = make_tiff({}, {text_tag(tag_original, "2024:05:07 09:05:03")}).bytes;
    // The two bytes dropped are the start-of-image marker. The files below bring their own, and a
    // second one in the middle would not be a segment.
    const std::string exif = jpeg_with_exif(tiff).substr(2); // from the APP1 marker on
    // The length field 0x0010 counts itself and the 14 bytes after it, which makes 18 bytes with
    // the marker. The size is passed because the text holds zero bytes that would end a plain
    // literal.
    const std::string jfif("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // This segment has the same APP1 marker as Exif, so the reader must look at the identifier and
    // go on. Its length 0x001f is 31: 2 for the field, 28 for the identifier and 1 for the closing
    // zero.
    const std::string xmp =
        std::string("\xff\xe1\x00\x1f", 4) + "http://ns.adobe.com/xap/1.0/" + std::string(1, '\0');
    // Three fill bytes stand before the 0xff of the Exif marker itself, so the reader sees four in
    // a row before the marker code.
    const photo_time photo = read("\xff\xd8" + jfif + xmp + "\xff\xff\xff" + exif);
    EXPECT_EQ(photo.problem, "");
    ASSERT_TRUE(photo.time.has_value());
    EXPECT_EQ(*photo.time, at(9, 5, 3));

    // Any number of fill bytes may stand before a marker: they are no segments.
    const std::string fill(5000, '\xff');
    // In the first file substr(1) drops the segment's own 0xff, so the last fill byte has to serve
    // as the start of the marker. 5000 fill bytes are also more than the 1000 segments after which
    // the reader gives up, so counting them as segments would fail.
    for (const std::string& file : {"\xff\xd8" + fill + jfif.substr(1) + fill + exif,
                                    "\xff\xd8" + jfif + xmp + fill + exif}) {
        const photo_time padded = read(file);
        EXPECT_EQ(padded.problem, "");
        // Comparing the optional itself also fails when there is no time, so no check for a value
        // is needed before it.
        EXPECT_EQ(padded.time, at(9, 5, 3));
    }
    // Fill bytes up to the end: the file ends before its image data.
    EXPECT_EQ(read("\xff\xd8" + jfif + fill).problem,
              "file ends before its image data and has no Exif block");
}

namespace {

// A valid Exif block with an original time, for breaking in one place.
tiff_block valid_block(bool big_endian = false) {
    // Other helpers rely on positions in this block: the Exif IFD pointer is entry 1 of IFD0,
    // after the DateTime, and the original time is entry 0 of the Exif IFD. A tag added before
    // either of them would send the patches to the wrong field.
    return make_tiff(
        {text_tag(tag_date_time, "2024:05:07 12:00:00")},
        {text_tag(tag_original, "2024:05:07 09:05:03"), text_tag(sub_sec_original, "5")},
        {big_endian});
}

// The Exif block with the original time's entry replaced.
std::string with_original(const tag_entry& entry) {
    // The DateTime in IFD0 reads well, so a reason that names DateTimeOriginal also proves that
    // the reader did not fall back to the other time.
    return jpeg_with_exif(make_tiff({text_tag(tag_date_time, "2024:05:07 12:00:00")},
                                    {entry, text_tag(offset_original, "+01:00")})
                              .bytes);
}

// The patch works on the block before it is wrapped into a JPEG, so the positions it uses count
// from the TIFF header and not from the start of the file.
std::string patched(const std::function<void(tiff_block&)>& patch, bool big_endian = false) {
    tiff_block block = valid_block(big_endian);
    patch(block);
    return jpeg_with_exif(block.bytes);
}

// The position of the Exif IFD pointer's value in valid_block.
std::size_t exif_pointer_value(const tiff_block& b) {
    // An IFD entry has 12 bytes: tag at 0, type at 2, count at 4, value at 8. The case that makes
    // the pointer text therefore goes back 6 from here to reach the type.
    return tiff_block::entry(b.ifd0, 1) + 8;
}

// A plain literal given as bytes ends at its first zero byte. Where zeros have to count, the
// string is built with its length.
struct broken_case {
    const char* what;
    std::string bytes;
    // Only the beginning is compared, so a case can leave out the part of a reason that depends on
    // the block's layout, such as a byte position.
    std::string reason; // the reason begins so
};

// Made anew for each byte order, because the patched blocks depend on it.
std::vector<broken_case> broken_cases(bool big_endian) {
    const std::string jpeg = minimal_jpeg();
    const std::string exif = jpeg_with_exif(valid_block(big_endian).bytes);
    const auto block = [&](auto patch) { return patched(patch, big_endian); };
    // The order follows the reader's path: container, segments, TIFF header, IFDs, then tag
    // values. IFD0 starts at byte 8, right after the header, so an offset of 2 falls inside the
    // header and an Exif pointer of 8 leads back to IFD0. A count of 11 cuts the time text after
    // "2024:05:07 ", blank included, which is what the reason then quotes.
    return {
        {"nothing", "", "file is empty"},
        {"another format", "GIF89a\x01\x00\x01\x00", "neither a JPEG nor a TIFF file"},
        {"a JPEG without Exif", jpeg, "no Exif block"},
        {"only the start of a JPEG", "\xff\xd8", "file ends before its image data"},
        {"no marker after the start", "\xff\xd8hello", "no JPEG marker at byte 2"},
        {"segment length below 2", std::string("\xff\xd8\xff\xe1\x00\x01", 6),
         "JPEG segment at byte 2 has length 1"},
        {"segment header cut short", std::string("\xff\xd8\xff\xe1\x00", 5),
         "file ends inside a JPEG segment header at byte 2"},
        {"APP1 cut short", exif.substr(0, 40), "Exif block is cut short: "},
        {"endless empty segments",
         [] {
             // A length of 2 covers only the length field, so these segments are empty but well
             // formed. With 5000 of them the reader has to stop at its limit of 1000 before it
             // meets the end of the file.
             std::string s = "\xff\xd8";
             for (int i = 0; i < 5000; ++i)
                 s += std::string("\xff\xe2\x00\x02", 4);
             return s;
         }(),
         "no Exif block in the first 1000 JPEG segments"},
        {"no byte order mark", block([](tiff_block& b) { b.bytes[0] = 'X'; }),
         "Exif block has no TIFF byte order mark"},
        {"not the TIFF magic number", block([](tiff_block& b) { b.put_u16(2, 43); }),
         "Exif block has an unknown TIFF magic number (43)"},
        {"Exif block shorter than a TIFF header", jpeg_with_exif("II*\0"),
         "Exif block is too short for a TIFF header"},
        {"IFD0 outside the block", block([](tiff_block& b) { b.put_u32(4, 0xfffffff0); }),
         "IFD0 offset lies outside the Exif block"},
        {"IFD0 inside the TIFF header", block([](tiff_block& b) { b.put_u32(4, 2); }),
         "IFD0 offset lies outside the Exif block"},
        {"IFD0 count runs past the block", block([](tiff_block& b) { b.put_u16(b.ifd0, 4000); }),
         "IFD0 entry count (4000) runs past the end of the Exif block"},
        {"Exif IFD outside the block",
         block([](tiff_block& b) { b.put_u32(exif_pointer_value(b), 0x7fffffff); }),
         "Exif IFD offset lies outside the Exif block"},
        {"Exif IFD count runs past the block",
         block([](tiff_block& b) { b.put_u16(b.exif_ifd, 0xffff); }),
         "Exif IFD entry count (65535) runs past the end of the Exif block"},
        {"Exif IFD pointing back to IFD0",
         block([](tiff_block& b) { b.put_u32(exif_pointer_value(b), 8); }),
         "Exif IFD points back to IFD0"},
        {"Exif IFD pointer as text",
         block([](tiff_block& b) { b.put_u16(exif_pointer_value(b) - 6, 2); }),
         "Exif IFD pointer is not an offset (type 2, count 1)"},
        {"value longer than it says",
         block([](tiff_block& b) { b.put_u32(tiff_block::entry(b.exif_ifd, 0) + 4, 5000); }),
         "DateTimeOriginal runs past the end of the Exif block (5000 bytes at byte "},
        {"value offset outside the block",
         block([](tiff_block& b) { b.put_u32(tiff_block::entry(b.exif_ifd, 0) + 8, 0x10000); }),
         "DateTimeOriginal lies outside the Exif block"},
        {"time as a number", with_original({tag_original, 3, 1, std::string(2, '\x01')}),
         "DateTimeOriginal is not text (type 3)"},
        {"time of zeros", with_original(text_tag(tag_original, "0000:00:00 00:00:00")),
         "DateTimeOriginal does not read: '0000:00:00 00:00:00'"},
        {"time not known", with_original(text_tag(tag_original, "    :  :     :  :  ")),
         "DateTimeOriginal does not read: '    :  :     :  :  '"},
        {"no such day", with_original(text_tag(tag_original, "2023:02:29 10:00:00")),
         "DateTimeOriginal does not read: '2023:02:29 10:00:00'"},
        {"second 60", with_original(text_tag(tag_original, "2024:05:07 10:00:60")),
         "DateTimeOriginal does not read: '2024:05:07 10:00:60'"},
        {"dashes", with_original(text_tag(tag_original, "2024-05-07 10:00:00")),
         "DateTimeOriginal does not read: '2024-05-07 10:00:00'"},
        {"a tab, shown escaped", with_original(text_tag(tag_original, "2024:05:07\t10:00:00")),
         "DateTimeOriginal does not read: '2024:05:07\\x0910:00:00'"},
        {"empty time", with_original(text_tag(tag_original, "")),
         "DateTimeOriginal does not read: ''"},
        {"count shorter than the time",
         with_original({tag_original, 2, 11, std::string("2024:05:07 10:00:00\0", 20)}),
         "DateTimeOriginal does not read: '2024:05:07 '"},
        {"fraction with a letter",
         jpeg_with_exif(make_tiff({}, {text_tag(tag_original, "2024:05:07 09:05:03"),
                                       text_tag(sub_sec_original, "12a")})
                            .bytes),
         "SubSecTimeOriginal does not read: '12a'"},
        {"a broken original time is not replaced by a later tag",
         jpeg_with_exif(make_tiff({text_tag(tag_date_time, "2024:05:07 12:00:00")},
                                  {text_tag(tag_original, "0000:00:00 00:00:00"),
                                   text_tag(tag_digitized, "2024:05:07 09:05:03")})
                            .bytes),
         "DateTimeOriginal does not read"},
        {"no time tag",
         jpeg_with_exif(make_tiff({{0x0112, 3, 1, std::string(2, '\x01')}}, {}).bytes),
         "no DateTimeOriginal, DateTimeDigitized or DateTime tag"},
        {"TIFF file whose IFD0 runs past its end",
         [&] {
             // The block is used without a JPEG around it, so the reason has to speak of the end
             // of the file and not of the Exif block. 300 entries would take 3600 bytes, far more
             // than it holds.
             tiff_block b = valid_block(big_endian);
             b.put_u16(b.ifd0, 300);
             return b.bytes;
         }(),
         "IFD0 entry count (300) runs past the end of the file"},
    };
}

} // namespace

TEST(PhotoTime, BrokenStructuresGiveTheirReason) {
    for (const bool big_endian : {false, true}) {
        for (const broken_case& c : broken_cases(big_endian)) {
            SCOPED_TRACE(std::string(c.what) + (big_endian ? ", MM" : ", II"));
            const photo_time photo = read(c.bytes);
            EXPECT_FALSE(photo.time.has_value());
            // No tag is named without a time, even when the reason is about one certain tag.
            EXPECT_EQ(photo.tag, "");
            // A problem shorter than the expected beginning, or an empty one, gives a shorter
            // piece and fails the comparison. The full text is printed then.
            EXPECT_EQ(photo.problem.substr(0, c.reason.size()), c.reason)
                << "the reason is: " << photo.problem;
            // Reasons quote text from the file, so this keeps each of them on one line whatever
            // the tag holds.
            EXPECT_EQ(photo.problem.find('\n'), std::string::npos);
        }
    }
}

TEST(PhotoTime, StructuresThatPointAtThemselvesEnd) {
    // An Exif IFD that holds a pointer to itself, and IFDs whose next-IFD links point back: the
    // reader follows neither and reads the time.
    tiff_block b = make_tiff(
        {text_tag(tag_date_time, "2024:05:07 12:00:00")},
        {{0x8769, 4, 1, std::string(4, '\0')}, text_tag(tag_original, "2024:05:07 09:05:03")});
    // The pointer is made with a zero value and filled in here, because the position of the Exif
    // IFD is known only once the block is built.
    b.put_u32(tiff_block::entry(b.exif_ifd, 0) + 8, static_cast<std::uint32_t>(b.exif_ifd));
    // With two entries, numbered 0 and 1, the place of entry 2 is the four-byte link to the next
    // IFD. The same holds for IFD0 below, whose entries are the DateTime and the Exif pointer.
    b.put_u32(tiff_block::entry(b.exif_ifd, 2), static_cast<std::uint32_t>(b.exif_ifd));
    b.put_u32(tiff_block::entry(b.ifd0, 2), static_cast<std::uint32_t>(b.ifd0));
    const photo_time photo = read(jpeg_with_exif(b.bytes));
    EXPECT_EQ(photo.problem, "");
    ASSERT_TRUE(photo.time.has_value());
    EXPECT_EQ(*photo.time, at(9, 5, 3));
}

TEST(PhotoTime, EveryCutOfAPhotoReadsWholeOrGivesAReason) {
    for (const bool big_endian : {false, true}) {
        const tiff_block tiff = make_tiff(
            {text_tag(tag_date_time, "2024:05:07 12:00:00")},
            {text_tag(tag_original, "2024:05:07 09:05:03"), text_tag(sub_sec_original, "5")},
            {big_endian, 100});
        // In the JPEG 12 bytes stand before the TIFF block: start marker 2, APP1 marker 2, length
        // 2 and the Exif identifier 6. Cutting after 12 plus the block's size therefore leaves the
        // block whole. For the bare TIFF that size is past the end, and substr returns everything.
        for (const std::string& whole : {jpeg_with_exif(tiff.bytes), tiff.bytes}) {
            // The sizes run from 0, the empty file, up to and including the whole photo, so every
            // boundary between two fields is cut once.
            for (std::size_t size = 0; size <= whole.size(); ++size) {
                const photo_time photo = read(whole.substr(0, size));
                if (photo.time) {
                    // A cut may cost the time altogether but must not change it. If the fraction
                    // were lost and the time kept, the microseconds would be 0 instead of 500000
                    // and this would fail.
                    EXPECT_EQ(*photo.time, at(9, 5, 3, 500000)) << size;
                    EXPECT_EQ(photo.problem, "");
                } else {
                    EXPECT_NE(photo.problem, "") << size;
                }
            }
            // The Exif block whole is enough; the image data is not read.
            EXPECT_TRUE(read(whole.substr(0, 12 + tiff.bytes.size())).time.has_value());
        }
    }
}

TEST(PhotoTime, FileReadsAsItsBytesAndUnreadableFilesGiveAReason) {
    temp_folder folder;
    // The Exif IFD far past the file's first 4 KiB, and across their end.
    const auto tiff = [](std::size_t filler) {
        return make_tiff({text_tag(tag_date_time, "2024:05:07 12:00:00")},
                         {text_tag(tag_digitized, "2024:05:07 09:05:03")}, {true, filler})
            .bytes;
    };
    // has_time is stated by hand, because two readings that agree could still both be wrong.
    struct file_case {
        std::string name;
        std::string bytes;
        bool has_time;
    };
    // The JPEG puts 12 bytes before the TIFF block, so a filler of 4020 there and of 4032 in the
    // bare TIFF bring the Exif IFD to the same place in the file, across the 4 KiB mark. cut.tif
    // ends at byte 5065, so its IFD0 is there but no time is expected.
    const std::vector<file_case> files = {
        {"far.jpg", jpeg_with_exif(tiff(5000)), true},    {"far.dng", tiff(5000), true},
        {"across.jpg", jpeg_with_exif(tiff(4020)), true}, {"across.dng", tiff(4032), true},
        {"cut.tif", tiff(5000).substr(0, 5065), false},   {"no_exif.jpg", minimal_jpeg(), false},
    };
    for (const auto& [name, bytes, has_time] : files) {
        write_bytes(folder / name, bytes);
        const photo_time from_file = read_photo_time(folder.path() / name);
        // The reading from memory is the measure: the file reader, which may fetch the data in
        // pieces, must give the same time, tag and wording of the reason.
        const photo_time from_bytes = read_photo_time_from_bytes(as_bytes(bytes), name);
        EXPECT_EQ(from_file.file_name, name);
        EXPECT_EQ(from_file.time, from_bytes.time) << name;
        EXPECT_EQ(from_file.problem, from_bytes.problem) << name;
        EXPECT_EQ(from_file.tag, from_bytes.tag) << name;
        EXPECT_EQ(from_file.time.has_value(), has_time) << name << ": " << from_file.problem;
    }
    const photo_time missing = read_photo_time(folder.path() / "missing.jpg");
    EXPECT_EQ(missing.file_name, "missing.jpg");
    EXPECT_FALSE(missing.time.has_value());
    // Only the 15 characters of the fixed beginning are compared. The rest is left open and
    // printed when the check fails.
    EXPECT_EQ(missing.problem.substr(0, 15), "cannot be read:") << missing.problem;
    // A folder with a photo's name: some systems let it be opened and fail only on reading, so the
    // check asks for a reason but not for its words.
    std::filesystem::create_directory(folder.path() / "folder.jpg");
    const photo_time folder_photo = read_photo_time(folder.path() / "folder.jpg");
    EXPECT_FALSE(folder_photo.time.has_value());
    EXPECT_NE(folder_photo.problem, "");
}

namespace {

// A file of more than 4 GiB made up while it is read: zeros but for the stretches put in.
class made_up_file : public metadata::byte_source {
  public:
    explicit made_up_file(std::uint64_t size) : size_(size) {}
    // Stretches may overlap. They are laid over each other in the order they were put, so a later
    // one replaces the bytes of an earlier one, which the second half of the test uses to change
    // the entry count.
    void put(std::uint64_t at, std::string bytes) { parts_.emplace_back(at, std::move(bytes)); }
    std::uint64_t size() const override { return size_; }
    bool read_at(std::uint64_t offset, std::span<unsigned char> out) override {
        // The size is compared with what is left after the offset, because offset plus size could
        // overflow. The first condition keeps the subtraction from going below zero. A read that
        // goes past the end fails as a whole and leaves the buffer untouched.
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::fill(out.begin(), out.end(), 0);
        // Copies the part of each stretch that falls into the range asked for. With 20 bytes put
        // at 300, a read of 8 bytes at 304 gets the bytes 4 to 11 of the stretch.
        for (const auto& [at, bytes] : parts_)
            for (std::size_t i = 0; i < bytes.size(); ++i)
                if (at + i >= offset && at + i < offset + out.size())
                    out[at + i - offset] = static_cast<unsigned char>(bytes[i]);
        return true;
    }

  private:
    std::uint64_t size_;
    std::vector<std::pair<std::uint64_t, std::string>> parts_;
};

// Low byte first, whatever the machine's own order: 0x0132 becomes 32 01.
std::string u16_le(std::uint16_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}

std::string u32_le(std::uint32_t v) {
    return u16_le(static_cast<std::uint16_t>(v & 0xffff)) +
           u16_le(static_cast<std::uint16_t>(v >> 16));
}

std::string ifd_entry_le(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint32_t value) {
    // The value is written as 32 bits for every type. A 16-bit value still reads correctly, since
    // in this byte order its two bytes come first in the field.
    return u16_le(tag) + u16_le(type) + u32_le(count) + u32_le(value);
}

} // namespace

TEST(PhotoTime, OffsetsNearFourGibibytesDoNotWrapToTheStart) {
    // IFD0 two bytes before 4 GiB: its entries lie past it. In 32 bits they would be read from
    // byte 0, where a DateTime entry of another date waits.
    constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;
    // The 64 bytes past 4 GiB hold the two entries of 12 bytes and the next-IFD link, 28 bytes in
    // all, but not the 72 bytes that six entries need.
    made_up_file tiff(four_gib + 64);
    // The IFD0 offset 0xfffffffe is 4 GiB minus 2. The two-byte count ends exactly at 4 GiB, so
    // the first entry starts where a 32-bit position would be 0 again.
    tiff.put(0, "II*" + std::string(1, '\0') + u32_le(0xfffffffe));
    // With wrapped positions the header would pass for the first entry and byte 12 would be the
    // second, so the decoy stands there. Its text at 300 has the year 2000 and would show up in
    // the result.
    tiff.put(12, ifd_entry_le(0x0132, 2, 20, 300));
    tiff.put(300, std::string("2000:01:01 00:00:00\0", 20));
    tiff.put(four_gib - 2, u16_le(2));
    tiff.put(four_gib, ifd_entry_le(0x0132, 2, 20, 200) + ifd_entry_le(0x0100, 3, 1, 1));
    tiff.put(200, std::string("2024:05:07 09:05:03\0", 20));
    const metadata::time_tag_texts texts = metadata::read_time_tags(tiff, "file");
    EXPECT_EQ(texts.problem, "");
    EXPECT_EQ(texts.tags[6].text, "2024:05:07 09:05:03");

    // An entry count that runs past the end, counted from there.
    tiff.put(four_gib - 2, u16_le(6));
    EXPECT_EQ(metadata::read_time_tags(tiff, "file").problem,
              "IFD0 entry count (6) runs past the end of the file");
}

#ifndef _WIN32
namespace {

// The problem of reading the file as a user without rights to it: root reads any file, so as
// root the reading runs in a child that has become the user nobody.
std::string problem_without_rights(const std::filesystem::path& file) {
    // An ordinary user is refused by the file's permissions, so no child is needed.
    if (geteuid() != 0) return read_photo_time(file).problem;
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // The group goes first: once the process has given up root it may no longer change its
        // group. If either call fails the child stops, since reading on as root would succeed and
        // test nothing.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const std::string problem = read_photo_time(file).problem;
        const ssize_t written = ::write(ends[1], problem.data(), problem.size());
        // _exit ends the child at once. A normal return or exit would run the test program's
        // remaining code or its cleanup a second time and could write out buffered output twice.
        _exit(written == static_cast<ssize_t>(problem.size()) ? 0 : 1);
    }
    // The parent has to close its copy of the writing end. While it stays open the pipe has no
    // end, and the loop below would wait forever.
    close(ends[1]);
    std::string problem;
    char buffer[256];
    // One read may return only part of the text, so the pieces are joined until read gives 0 at
    // the end of the pipe. Reading comes before waiting, so a child with a full pipe cannot block.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The text counts only if the child ended normally with 0. Otherwise a message comes back that
    // matches no expected reason.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? problem : "the child failed";
}

} // namespace

TEST(PhotoTime, AFileThatCannotBeOpenedSaysWhy) {
    temp_folder folder;
    // The other user must be able to pass through the folder. Without this the refusal could come
    // from the folder, and the test would pass without touching the file's own rights.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    write_bytes(folder / "locked.jpg", jpeg_with_exif(valid_block().bytes));
    // Done after the writing, because an ordinary user could not open the file for writing any
    // more.
    std::filesystem::permissions(folder.path() / "locked.jpg", std::filesystem::perms::none);
    EXPECT_EQ(problem_without_rights(folder.path() / "locked.jpg"),
              "cannot be opened: Permission denied");
}
#endif

namespace {

constexpr std::uint16_t tag_make = 0x010f;
constexpr std::uint16_t tag_model = 0x0110;
constexpr std::uint16_t tag_body_serial = 0xa431;

// An empty text for make, model or serial means that the reader must leave that part empty.
struct camera_case {
    const char* what;
    std::vector<tag_entry> ifd0;
    std::vector<tag_entry> exif_ifd;
    const char* make;
    const char* model;
    const char* serial;
};

} // namespace

// Make and Model from IFD0, BodySerialNumber from the Exif IFD, each also where some writers put
// it; a camera tag that does not read leaves the camera part empty and the time as it is.
TEST(PhotoTime, CameraMakeModelAndSerialNumber) {
    // The same good time is in every case, so a camera tag that does not read can be seen to leave
    // it alone.
    const tag_entry time = text_tag(tag_original, "2024:05:07 09:05:03");
    // Blanks are dropped only at the end: "Canon EOS 5D  " keeps those between its words. "DJI"
    // with its closing zero is four bytes and fits the entry's value field, while a count of 9
    // makes the reader take the field as an offset, here far outside the block.
    const std::vector<camera_case> cases = {
        {"make, model and serial",
         {text_tag(tag_make, "SONY"), text_tag(tag_model, "ILCE-5100")},
         {time, text_tag(tag_body_serial, "3318246")},
         "SONY",
         "ILCE-5100",
         "3318246"},
        {"no serial",
         {text_tag(tag_make, "DJI"), text_tag(tag_model, "FC6310")},
         {time},
         "DJI",
         "FC6310",
         ""},
        {"no camera tags", {}, {time}, "", "", ""},
        {"trailing blanks, as Canon pads its model",
         {text_tag(tag_make, "Canon   "), text_tag(tag_model, "Canon EOS 5D  ")},
         {time, text_tag(tag_body_serial, "0420 ")},
         "Canon",
         "Canon EOS 5D",
         "0420"},
        {"each in the other IFD",
         {text_tag(tag_body_serial, "77")},
         {time, text_tag(tag_make, "Maker"), text_tag(tag_model, "M1")},
         "Maker",
         "M1",
         "77"},
        {"a make of four bytes, held in the entry",
         {text_tag(tag_make, "DJI")},
         {time},
         "DJI",
         "",
         ""},
        {"a model that is a number",
         {{tag_model, 3, 1, std::string(2, '\x01')}},
         {time},
         "",
         "",
         ""},
        {"a serial outside the block",
         {},
         {time, {tag_body_serial, 2, 9, std::string("\xff\xff\xff\x0f", 4)}},
         "",
         "",
         ""},
    };
    for (const camera_case& c : cases) {
        for (const bool big_endian : {false, true}) {
            const tiff_block tiff = make_tiff(c.ifd0, c.exif_ifd, {big_endian});
            for (const std::string& file : {jpeg_with_exif(tiff.bytes), tiff.bytes}) {
                SCOPED_TRACE(std::string(c.what) + (big_endian ? ", MM" : ", II") +
                             (file == tiff.bytes ? ", TIFF" : ", JPEG"));
                const photo_time photo = read(file);
                // A camera tag that does not read is no problem of the photo: the field stays
                // empty and nothing is reported.
                EXPECT_EQ(photo.problem, "");
                EXPECT_EQ(photo.time, at(9, 5, 3));
                EXPECT_EQ(photo.camera_make, c.make);
                EXPECT_EQ(photo.camera_model, c.model);
                EXPECT_EQ(photo.camera_serial, c.serial);
            }
        }
    }
}

// Real cameras: drones that write BodySerialNumber, a Nikon that writes one of its own making, a
// Canon that writes none.
TEST(PhotoTime, CameraOfRealPhotos) {
    const std::filesystem::path real = real_data_folder();
    // The photos are not part of the tests' own data, so a machine without them skips the test
    // instead of failing it.
    if (real.empty()) GTEST_SKIP() << "the shared real data folder is not there";
    struct real_case {
        const char* file;
        const char* make;
        const char* model;
        const char* serial;
    };
    const std::vector<real_case> cases = {
        {"drone-photos/camera-calibration_DJI_0218.JPG", "DJI", "FC3582", "53HFK9F0M60FYZ"},
        {"drone-photos/thermal-parser_DJI_H20T.jpg", "DJI", "ZH20T", "1W9DH8R000003K"},
        {"drone-photos/openathena-ios_S1008521.JPG", "Skydio", "X2 Narrow", "E1.0J.A.00K7BK"},
        {"drone-photos/openathena-ios_teal2_img_ir_00015.jpg", "Teledyne FLIR", "Boson 640", ""},
        {"photos/tests__87_OSError.jpg", "NIKON CORPORATION", "NIKON D70s", "-1000f46"},
        {"photos/Canon_40D.jpg", "Canon", "Canon EOS 40D", ""},
    };
    for (const real_case& c : cases) {
        const photo_time photo = read_photo_time(real / c.file);
        // Only the presence of a time is checked. The check does not stop the test, so one bad
        // photo does not hide the results of the others, and each message names its file.
        EXPECT_TRUE(photo.time.has_value()) << c.file << ": " << photo.problem;
        EXPECT_EQ(photo.camera_make, c.make) << c.file;
        EXPECT_EQ(photo.camera_model, c.model) << c.file;
        EXPECT_EQ(photo.camera_serial, c.serial) << c.file;
    }
}
