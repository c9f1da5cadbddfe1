// A folder of photos: which files are taken, their order, and the folder's own failures.

#include "native_path.hpp"
#include "photo_bytes.hpp"
#include "photo_folder.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "extended_path_windows.hpp"
#include "windows_text.hpp"

#include <windows.h>
#endif

using namespace tessivane;
using namespace tessivane::metadata;
using namespace tessivane::testing;

namespace {

// The time goes into the Exif IFD, and IFD0 holds nothing but the pointer to it. The fraction is
// the digits after the decimal point, so "5" is half a second; an empty one leaves its tag out
// altogether instead of writing an empty text.
std::string jpeg_taken_at(const std::string& time, const std::string& fraction = "") {
    std::vector<tag_entry> exif = {text_tag(0x9003, time)};
    if (!fraction.empty()) exif.push_back(text_tag(0x9291, fraction));
    return jpeg_with_exif(make_tiff({}, exif).bytes);
}

// Keeps the order of the photos, so comparing the result checks order, count and names at once.
std::vector<std::string> names_of(const std::vector<photo_time>& photos) {
    std::vector<std::string> names;
    for (const photo_time& photo : photos)
        names.push_back(photo.file_name);
    return names;
}

// The folder's failure message, or "" when it reads.
std::string folder_failure(const std::filesystem::path& folder) {
    // Catches std::runtime_error, which includes the filesystem library's errors, so their text
    // would show up in the comparison. An exception of another kind passes through and fails the
    // test.
    try {
        read_photo_folder(folder);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

} // namespace

// The files are written in an order that differs from the expected one, and each file that must
// stay out would show up as an extra name in the single list comparison below.
TEST(PhotoFolder, PhotosInTimeOrderNotNameOrderThenThoseWithoutTime) {
    temp_folder folder;
    // The camera's counter wrapped from 9999 to 0001 during the flight.
    write_bytes(folder / "DJI_9998.JPG", jpeg_taken_at("2024:05:07 10:00:00"));
    write_bytes(folder / "DJI_9999.JPG", jpeg_taken_at("2024:05:07 10:00:02"));
    // Fractions compare as decimals: .25 comes before .5, so DJI_0002.jpeg precedes DJI_0001.JPG.
    // Read as whole numbers, 5 and 25 would give the opposite order.
    write_bytes(folder / "DJI_0001.JPG", jpeg_taken_at("2024:05:07 10:00:04", "5"));
    write_bytes(folder / "DJI_0002.jpeg", jpeg_taken_at("2024:05:07 10:00:04", "25"));
    // Two photos in the same instant: name order.
    write_bytes(folder / "b_same.jpg", jpeg_taken_at("2024:05:07 10:00:06"));
    // Written after b_same.jpg but expected before it, so the order of writing cannot pass for
    // name order.
    write_bytes(folder / "a_same.jpg", jpeg_taken_at("2024:05:07 10:00:06"));
    // TIFF-based, found by ending in any case; a .jpg that holds TIFF is read as TIFF.
    write_bytes(folder / "raw.DNG",
                make_tiff({text_tag(0x0132, "2024:05:07 09:00:00")}, {}, {true}).bytes);
    // This time sits in the Exif IFD of a little-endian block, while raw.DNG above has its time in
    // IFD0 of a big-endian one and no Exif IFD at all.
    write_bytes(folder / "tiff_inside.jpg",
                make_tiff({}, {text_tag(0x9003, "2024:05:07 09:30:00")}).bytes);
    // Without a time: listed last, in name order.
    write_bytes(folder / "z_no_exif.jpg", minimal_jpeg());
    // An empty file, one that is no photo inside and a JPEG without Exif are all still listed,
    // because their names end like a photo's.
    write_bytes(folder / "m_empty.jpg", "");
    write_bytes(folder / "c_text.jpg", "not a photo");
    // Not photos, or not in this folder.
    write_bytes(folder / "notes.txt", "x");
    write_bytes(folder / "clip.mp4", "x");
    // Has .JPG in the middle of its name, but it is the last ending that counts.
    write_bytes(folder / "DJI_0001.JPG.xmp", "x");
    // What macOS leaves beside each file it copies to a disk of another file system.
    write_bytes(folder / "._DJI_0001.JPG", std::string("\0\x05\x16\x07\0\x02\0\0Mac OS X", 16));
    // The length of 16 is given because the bytes begin with a NUL, at which a plain literal would
    // end.
    write_bytes(folder / "._raw.DNG", std::string("\0\x05\x16\x07\0\x02\0\0Mac OS X", 16));
    std::filesystem::create_directories(folder.path() / "sub/deeper");
    // Two levels down and earlier than all the others, so it would head the list if it were read.
    write_bytes(folder / "sub/deeper/DJI_0003.JPG", jpeg_taken_at("2024:05:07 08:00:00"));
    // A folder whose name ends like a photo's must not be taken for one.
    std::filesystem::create_directory(folder.path() / "folder.jpg");

    const std::vector<photo_time> photos = read_photo_folder(folder.path());
    EXPECT_EQ(names_of(photos), (std::vector<std::string>{
                                    "raw.DNG", "tiff_inside.jpg", "DJI_9998.JPG", "DJI_9999.JPG",
                                    "DJI_0002.jpeg", "DJI_0001.JPG", "a_same.jpg", "b_same.jpg",
                                    "c_text.jpg", "m_empty.jpg", "z_no_exif.jpg"}));
    // The first eight photos have a time and the last three have none, as in the list above.
    for (std::size_t i = 0; i < photos.size(); ++i)
        EXPECT_EQ(photos[i].time.has_value(), i < 8) << photos[i].file_name;
    // raw.DNG comes first; its time was stored under 0x0132, and the result names the tag it was
    // read from.
    EXPECT_EQ(photos[0].tag, "DateTime");
    EXPECT_EQ(photos.back().problem, "no Exif block");
    // The last but one is m_empty.jpg, whose reason differs from that of a readable JPEG without
    // Exif.
    EXPECT_EQ(photos[photos.size() - 2].problem, "file is empty");
}

#ifndef _WIN32
// A photo that cannot be opened must not make the whole folder fail: it is listed after those with
// a time, and its problem says why.
TEST(PhotoFolder, ALinkToNothingIsListedWithItsReason) {
    temp_folder folder;
    write_bytes(folder / "a.jpg", jpeg_taken_at("2024:05:07 10:00:00"));
    // The target comes first and the link second; missing.jpg is never created, so gone.jpg leads
    // nowhere.
    std::filesystem::create_symlink(folder.path() / "missing.jpg", folder.path() / "gone.jpg");
    const std::vector<photo_time> photos = read_photo_folder(folder.path());
    // Stops the test on a mismatch, since the lines below index the second photo.
    ASSERT_EQ(names_of(photos), (std::vector<std::string>{"a.jpg", "gone.jpg"}));
    EXPECT_FALSE(photos[1].time.has_value());
    // Compares just the 15 characters of the fixed beginning; what follows is left open and
    // printed on failure.
    EXPECT_EQ(photos[1].problem.substr(0, 15), "cannot be read:") << photos[1].problem;
}
#endif

TEST(PhotoFolder, FailuresNameTheFolder) {
    temp_folder folder;
    const auto missing = folder.path() / "no such folder";
    const auto file = folder.path() / "photo.jpg";
    const auto without_photos = folder.path() / "videos";
    // A proper photo, so that the failure can come only from the path being a file and not a
    // folder.
    write_bytes(file.string(), jpeg_taken_at("2024:05:07 10:00:00"));
    std::filesystem::create_directory(without_photos);
    write_bytes((without_photos / "clip.mp4").string(), "x");
    // A photo ending followed by another one does not count, so this folder still holds no photo.
    write_bytes((without_photos / "photo.jpg.txt").string(), "x");

    const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
        {missing, "photo folder '" + missing.string() + "' does not exist"},
        {file, "photo folder '" + file.string() + "' is not a folder"},
        {without_photos,
         "photo folder '" + without_photos.string() + "' holds no JPEG, TIFF or raw photo"},
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(folder_failure(path), message);
}

// A long flight split into numbered folders: their photos are read one level down and named after
// their folder, the same name in two folders apart; what lies deeper, hidden folders and folders
// that are links (which may lead out of the tree) are left out.
TEST(PhotoFolder, SubfoldersOneLevelDownAreReadAndNamed) {
    temp_folder folder;
    // A second folder outside the tree, reachable from the first only through the link made below.
    temp_folder elsewhere;
    // Earlier than all the photos in the folder, so following the link would put it at the head of
    // the list.
    write_bytes(elsewhere / "DJI_0500.JPG", jpeg_taken_at("2024:05:07 09:59:00"));
    // create_directory makes one level at a time, so 100MEDIA has to come before 100MEDIA/deeper.
    for (const char* sub : {"100MEDIA", "101MEDIA", "100MEDIA/deeper", ".thumbnails", "empty"})
        std::filesystem::create_directory(folder.path() / sub);
    write_bytes(folder / "DJI_0000.JPG", jpeg_taken_at("2024:05:07 10:00:00"));
    write_bytes(folder / "100MEDIA/DJI_0001.JPG", jpeg_taken_at("2024:05:07 10:00:02"));
    // Same folder, name stem and time as the JPEG above; the tie goes by name, which puts .DNG
    // before .JPG.
    write_bytes(folder / "100MEDIA/DJI_0001.DNG",
                make_tiff({}, {text_tag(0x9003, "2024:05:07 10:00:02")}).bytes);
    write_bytes(folder / "100MEDIA/._DJI_0001.JPG", "x");
    write_bytes(folder / "100MEDIA/notes.txt", "x");
    write_bytes(folder / "101MEDIA/DJI_0001.JPG", jpeg_taken_at("2024:05:07 10:00:04"));
    write_bytes(folder / "101MEDIA/no_time.jpg", minimal_jpeg());
    write_bytes(folder / "100MEDIA/deeper/DJI_0009.JPG", jpeg_taken_at("2024:05:07 10:00:05"));
    write_bytes(folder / ".thumbnails/DJI_0001.JPG", jpeg_taken_at("2024:05:07 10:00:06"));
#ifndef _WIN32
    std::filesystem::create_directory_symlink(elsewhere.path(), folder.path() / "linked");
    // Leads back to the top folder, so a walk that followed it would go round in circles.
    std::filesystem::create_directory_symlink(folder.path(), folder.path() / "100MEDIA/loop");
#endif

    const std::vector<photo_time> photos = read_photo_folder(folder.path());
    EXPECT_EQ(
        names_of(photos),
        (std::vector<std::string>{"DJI_0000.JPG", "100MEDIA/DJI_0001.DNG", "100MEDIA/DJI_0001.JPG",
                                  "101MEDIA/DJI_0001.JPG", "101MEDIA/no_time.jpg"}));
    // The photo from 101MEDIA: its time tells it apart from the file of the same name in 100MEDIA,
    // taken two seconds earlier.
    EXPECT_EQ(photos[3].time, make_date_time(2024, 5, 7, 10, 0, 4, 0));
    EXPECT_EQ(photos[4].problem, "no Exif block");
    // Each subfolder is named once, though two photos come from 100MEDIA. The folder named empty
    // is absent because the names come from the photos, not from the disk.
    EXPECT_EQ(photo_subfolders(photos), (std::vector<std::string>{"100MEDIA", "101MEDIA"}));
    // Photos of the folder alone name no subfolder.
    EXPECT_EQ(photo_subfolders({photos[0]}), std::vector<std::string>{});
}

// Only the subfolders may hold the photos; a folder holds none when neither it nor a subfolder
// one level down that is read holds one.
TEST(PhotoFolder, PhotosOnlyInSubfoldersReadAndNoneAnywhereFails) {
    temp_folder folder;
    const auto card = folder.path() / "DCIM";
    std::filesystem::create_directories(card / "100MEDIA");
    write_bytes((card / "100MEDIA/DJI_0001.JPG").string(), jpeg_taken_at("2024:05:07 10:00:00"));
    // A folder with no photo directly in it still reads when a subfolder has one.
    EXPECT_EQ(names_of(read_photo_folder(card)), std::vector<std::string>{"100MEDIA/DJI_0001.JPG"});

    const auto nothing = folder.path() / "nothing";
    // create_directories also makes the parent, so a exists and is itself without photos.
    for (const char* sub : {"a/b", ".hidden", "c"})
        std::filesystem::create_directories(nothing / sub);
    write_bytes((nothing / "a/b/DJI_0001.JPG").string(), jpeg_taken_at("2024:05:07 10:00:00"));
    write_bytes((nothing / ".hidden/DJI_0001.JPG").string(), jpeg_taken_at("2024:05:07 10:00:00"));
    write_bytes((nothing / "c/clip.mp4").string(), "x");
#ifndef _WIN32
    // Points to the folder whose photo was read just above, so it is being a link that keeps it
    // out here.
    std::filesystem::create_directory_symlink(card / "100MEDIA", nothing / "linked");
#endif
    // Each photo is left out for its own reason, being too deep, in a hidden folder or behind a
    // link, and c holds only a video.
    EXPECT_EQ(folder_failure(nothing),
              "photo folder '" + nothing.string() + "' holds no JPEG, TIFF or raw photo");
}

// Letter case is ignored, the whole last ending has to match (a.jpgx fails), and something must
// stand before the dot (.jpg fails). A name starting with "._" is refused even when its ending is
// a photo's.
TEST(PhotoFolder, PhotoEndings) {
    for (const char* name :
         {"a.jpg", "a.JPG", "a.Jpeg", "b.tif", "b.TIFF", "c.dng", "c.NEF", "c.cr2", "c.ARW",
          "c.orf", "c.pef", "c.rw2", "c.RW2", "c.PEF", "c.ORF", "archive.2024.jpg"})
        EXPECT_TRUE(is_photo_file_name(name)) << name;
    // Fujifilm's RAF is no TIFF structure.
    for (const char* name : {"a.jpg.txt", "a.cr3", "a.heic", "a.png", "jpg", ".jpg", "a.jpgx", "",
                             "a.raf", "a.RAF", "._a.jpg", "._DJI_0001.JPG", "._.tif"})
        EXPECT_FALSE(is_photo_file_name(name)) << name;
}

namespace {

// Made through the extended path on Windows, where the plain one stops at 260 characters.
void make_folder(const std::filesystem::path& folder) {
#ifdef _WIN32
    // Makes the last level only, so the parent has to exist. A failed ASSERT leaves this function
    // and not the test that called it.
    ASSERT_TRUE(CreateDirectoryW(metadata::extended_path(folder).c_str(), nullptr))
        << GetLastError();
#else
    ASSERT_TRUE(std::filesystem::create_directory(folder));
#endif
}

// Expects a file that does not exist yet on Windows, where CREATE_NEW fails otherwise.
void write_file(const std::filesystem::path& file, const std::string& bytes) {
#ifdef _WIN32
    const HANDLE handle = CreateFileW(metadata::extended_path(file).c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Returns before anything is written to or closed through an invalid handle.
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the check below, because a failing ASSERT returns at once and would leave the
    // handle open. The count of bytes written stands in for WriteFile's own result.
    CloseHandle(handle);
    ASSERT_EQ(written, bytes.size());
#else
    write_bytes(file.string(), bytes);
#endif
}

} // namespace

// Covers listing the folder, reading its files and reporting a missing folder at a depth that
// plain Windows paths do not reach.
TEST(PhotoFolder, AFolderDeeperThan260CharactersReadsAsAnyOther) {
    temp_folder folder;
    std::filesystem::path deep = folder.path();
    for (char level = 'a'; level <= 'e'; ++level) {
        // Each level adds 60 characters and a separator, so five of them add 305 to the temporary
        // folder's path. They are made one by one, as make_folder creates only the last part.
        deep /= std::string(60, level);
        make_folder(deep);
    }
    // Makes sure the path really is past the limit, as the test would otherwise prove nothing.
    ASSERT_GT(deep.native().size(), 300u);
    write_file(deep / "DJI_0002.JPG", jpeg_taken_at("2024:05:07 10:00:02"));
    // Written after DJI_0002.JPG though its time is earlier.
    write_file(deep / "DJI_0001.JPG", jpeg_taken_at("2024:05:07 10:00:00", "5"));
    write_file(deep / "DJI_0003.JPG", "");
    const std::vector<photo_time> photos = read_photo_folder(deep);
    ASSERT_EQ(names_of(photos),
              (std::vector<std::string>{"DJI_0001.JPG", "DJI_0002.JPG", "DJI_0003.JPG"}));
    // The fraction "5" arrives as 500000, half a second in microseconds.
    EXPECT_EQ(photos[0].time, make_date_time(2024, 5, 7, 10, 0, 0, 500000));
    EXPECT_EQ(photos[1].problem, "");
    EXPECT_EQ(photos[2].problem, "file is empty");
    // A folder missing at this depth has to be reported as missing, not as some other failure.
    EXPECT_EQ(folder_failure(deep / "none"),
              "photo folder '" + text_of(deep / "none") + "' does not exist");
#ifdef _WIN32
    // The temporary folder's removal goes through the plain paths: this depth goes first.
    for (const char* name : {"DJI_0001.JPG", "DJI_0002.JPG", "DJI_0003.JPG"})
        DeleteFileW(metadata::extended_path(deep / name).c_str());
    // RemoveDirectoryW takes only empty folders, so the files go first and the folders follow from
    // the deepest up. The loop stops at folder.path(), which is left to temp_folder, and it
    // changes deep, so nothing after it may use that path.
    for (; deep != folder.path(); deep = deep.parent_path())
        RemoveDirectoryW(metadata::extended_path(deep).c_str());
#endif
}

#ifdef _WIN32
TEST(PhotoFolder, ExtendedPathsForTheWideCalls) {
    // Made absolute, "/" turned into "\", UNC paths in their own form; the form left as it is.
    const std::wstring drive = metadata::extended_path(L"C:/Flug Müller/./photos/");
    // The "." part is gone, while the separator at the end is kept.
    EXPECT_EQ(drive, L"\\\\?\\C:\\Flug Müller\\photos\\");
    EXPECT_EQ(metadata::extended_path(L"\\\\server\\share\\photos"),
              L"\\\\?\\UNC\\server\\share\\photos");
    EXPECT_EQ(metadata::extended_path(L"\\\\?\\C:\\x"), L"\\\\?\\C:\\x");
    // The result depends on the current directory, so only its beginning and its end are checked.
    const std::wstring relative = metadata::extended_path(L"photos");
    EXPECT_TRUE(relative.starts_with(L"\\\\?\\")) << utf8_from_wide(relative);
    EXPECT_TRUE(relative.ends_with(L"\\photos")) << utf8_from_wide(relative);
}
#endif
