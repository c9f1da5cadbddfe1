// A run's photo table NAME_photos.csv never takes the place of a file the run reads or writes,
// nor of a folder: the run fails before it writes anything.

#include "photos_after_run.hpp"
#include "process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessivane;
using namespace tessivane::geotag;
using namespace tessivane::testing;

namespace fs = std::filesystem;

// Each case builds its own folder in which f_photos.csv is already taken, runs once and checks the
// exact failure text and then the folder. The table path expected is the same in every case, even
// when the observation file itself bears that name.
TEST(PhotoTable, NeverReplacesAFileOfTheRunOrAFolder) {
    const fs::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    struct table_case {
        const char* what;
        const char* observation;
        const char* record; // "" for a run on the file's own time marks
        const char* record_from;
        const char* replaced_role; // "" for a folder in the table's place
    };
    const std::vector<table_case> cases = {
        {"the flight record", "f.obs", "f_photos.csv", "flight_0507.csv", "the flight record"},
        {"the CSV a flight log is converted into", "f.obs", "f_photos.txt", "flight_0507.txt",
         "the flight record's CSV"},
        {"the observation file", "f_photos.csv", "", "", "the observation file"},
        {"a folder", "f.obs", "", "", ""},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_folder folder;
        fs::copy_file(examples / "flight_0507.obs", folder.path() / c.observation);
        fs::copy(examples / "photo_flight_photos", folder.path() / "photos");
        recording_view view;
        view.observation = folder / c.observation;
        // The fields are tested by their first character, so "" means absent and a null pointer is
        // not allowed.
        if (*c.record) {
            fs::copy_file(examples / c.record_from, folder.path() / c.record);
            view.flight_mode = true;
            view.flight_record = folder / c.record;
        }
        const std::string table = folder / "f_photos.csv";
        // The blocking folder has to exist before the listing below is taken, or that listing
        // would differ from the one after the run.
        if (!*c.replaced_role) fs::create_directory(table);
        const std::vector<std::string> files_before = files_in(folder.path());
        const std::string record_before = *c.record ? read_bytes(folder / c.record) : "";

        run_context context = test_context();
        context.photos = std::make_shared<photos_after_run>(folder / "photos");
        const std::string failure = run_failure(view, context);
        if (*c.replaced_role) {
            // For the .txt record the path in the message is the table's own: f_photos.txt
            // converts to f_photos.csv, the very name the table wants. Otherwise it is the record
            // or, without one, the observation file.
            EXPECT_EQ(failure, "the photo table " + table + " would replace " +
                                   (*c.record && std::string(c.record).ends_with(".txt")
                                        ? table
                                        : folder / (*c.record ? c.record : c.observation)) +
                                   " (" + c.replaced_role + ")");
        } else {
            EXPECT_EQ(failure, "cannot write the photo table " + table + ": it is a folder");
        }
        EXPECT_EQ(files_in(folder.path()), files_before);
        if (*c.record) {
            // Comparing bytes also catches a record rewritten under its old name.
            EXPECT_EQ(read_bytes(folder / c.record), record_before);
        }
    }
}
