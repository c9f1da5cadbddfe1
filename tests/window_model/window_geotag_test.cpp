// The window's geotag row on the example flight: when its button is usable, which observation
// file it pairs through, where it writes and what the pane says.

#include "converter.hpp"
#include "geotag_flight.hpp"
#include "recording_face.hpp"
#include "test_support.hpp"
#include "window_model.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

namespace fs = std::filesystem;

// The example flight, its photos and its positioning result in a folder of the test's own.
class WindowGeotag : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the model starts with nothing but its
    // placeholders and the files arrive afterwards. A test must therefore name them through
    // text_edited, a chooser or a drop.
    WindowGeotag() {
        const fs::path examples = fs::path(TESSIVANE_SOURCE_DIR) / "examples";
        fs::copy_file(examples / "photo_flight.obs", folder / "photo_flight.obs");
        fs::copy_file(examples / "photo_flight_events.pos", folder / "photo_flight_events.pos");
        // Without options fs::copy creates the target folder and copies the files directly in the
        // source, not its subfolders. The photos thus lie flat in "photos", where the tests rename
        // and compare them by name.
        fs::copy(examples / "photo_flight_photos", folder / "photos");
    }

    // The fields a user fills for the geotag step.
    void fill(const std::string& format_item) {
        // Leaves the observation field alone on purpose: the tests differ in what they pair
        // through, so one that needs an observation file sets it itself.
        model.text_edited(control::photos_field, folder / "photos");
        model.text_edited(control::pos_field, folder / "photo_flight_events.pos");
        // format_item has to match a listed choice letter for letter. For another text find()
        // gives end(), and the index handed to the model would be one past the last item.
        const auto& items = window_model::geotag_output_choices();
        model.geotag_output_chosen(
            std::size_t(std::find(items.begin(), items.end(), format_item) - items.begin()));
    }

    // The order of the members matters: the model is built on the face and talks to it later, so
    // the face has to come before it and outlive it.
    temp_folder folder;
    recording_face face;
    window_model model{face, program_folder()};
};

// The rows of a CSV file after its header.
std::size_t rows_after_header(const std::string& path) {
    // Needs at least the header line: the count is unsigned, so zero lines would wrap around
    // instead of giving -1. A header and 97 photos make 98 lines and give 97.
    return lf_lines(read_bytes(path)).size() - 1;
}

} // namespace

// Walks the button through the combinations of the two fields. The model counts a field as filled
// when it holds something other than its placeholder, so emptying it and typing the placeholder's
// own words come to the same.
TEST_F(WindowGeotag, TheButtonIsUsableOnlyWithAPhotosFolderAndAPositioningResult) {
    EXPECT_EQ(face.texts[control::pos_field], "please select positioning result (.pos)");
    EXPECT_EQ(face.choices[control::geotag_output_choice], 0u);
    EXPECT_FALSE(face.enabled[control::geotag]);
    model.text_edited(control::photos_field, folder / "photos");
    EXPECT_FALSE(face.enabled[control::geotag]); // the placeholder is no positioning result
    model.text_edited(control::pos_field, folder / "photo_flight_events.pos");
    EXPECT_TRUE(face.enabled[control::geotag]);
    model.text_edited(control::photos_field, "");
    EXPECT_FALSE(face.enabled[control::geotag]);
    model.text_edited(control::photos_field, "no photos folder (optional)");
    EXPECT_FALSE(face.enabled[control::geotag]);
    // Now the other half: the photos folder is back and the positioning result is taken away, so
    // neither field can enable the button by itself.
    model.text_edited(control::photos_field, folder / "photos");
    model.text_edited(control::pos_field, "");
    EXPECT_FALSE(face.enabled[control::geotag]);

    // Chosen or dropped: a file ending in .pos, in any case, goes into the row's field.
    face.answers = {std::nullopt, folder / "photo_flight_events.pos"};
    // Takes the first queued answer, a cancelled dialog, which must leave the emptied field as it
    // is; the second call takes the path. The face pops one answer a question without looking
    // whether one is left, so the queue has to hold as many as there are calls.
    model.choose_events_pos();
    EXPECT_FALSE(face.enabled[control::geotag]);
    model.choose_events_pos();
    EXPECT_TRUE(face.enabled[control::geotag]);
    EXPECT_EQ(face.questions.back().filters.front().patterns, std::vector<std::string>{"*.pos"});
    model.text_edited(control::pos_field, "");
    // No such file exists here, yet the button becomes usable below: that is decided from the text
    // of the fields, not from the disk. The photos folder is still the one typed above.
    model.files_dropped({"/data/F_EVENTS.POS"});
    EXPECT_EQ(model.positions_path(), "/data/F_EVENTS.POS");
    // A dropped file of an unrecognised kind goes to the record field, so this shows that the
    // upper-case ending was recognised and did not fall through to there.
    EXPECT_EQ(model.flight_record_path(), "please select DJI flight record file");
    EXPECT_TRUE(face.enabled[control::geotag]);
}

// The output's path follows from the .pos path and the chosen item alone: no photos folder or
// observation file is set here. The ending .pos gives way to a suffix of the format, as
// photo_flight_events.pos becomes photo_flight_events_pix4d.csv; KML merely swaps the ending.
TEST_F(WindowGeotag, EachOutputGoesBesideThePositioningResultUnderItsOwnName) {
    model.text_edited(control::pos_field, folder / "photo_flight_events.pos");
    // In the order of the window's list, since the loop uses one index for both. A new format has
    // to be added here at the same place.
    const std::pair<const char*, const char*> cases[] = {
        {"reference CSV", "photo_flight_events_reference.csv"},
        {"geo.txt", "photo_flight_events_geo.txt"},
        {"photos with positions", "photo_flight_events_geotagged"},
        {"KML", "photo_flight_events.kml"},
        {"PIX4D CSV", "photo_flight_events_pix4d.csv"},
        {"Metashape CSV", "photo_flight_events_metashape.csv"},
    };
    // Fatal, because the loop below reads the window's list at the indexes of this table and would
    // run past its end if the list were shorter.
    ASSERT_EQ(window_model::geotag_output_choices().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(window_model::geotag_output_choices()[i], cases[i].first);
        model.geotag_output_chosen(i);
        EXPECT_EQ(model.geotag_output(), folder / cases[i].second) << cases[i].first;
    }
}

TEST_F(WindowGeotag, WithoutARunItPairsThroughTheObservationFieldsFile) {
    fill("reference CSV");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.geotag();
    const std::string csv = folder / "photo_flight_events_reference.csv";
    // Compares the whole pane, so the order of the messages is fixed too: source, unsolved marks,
    // heights, output, then the totals. The mark is one ahead of the photo's number at DJI_0034
    // (35) and two ahead at DJI_0065 (67), so a pairing by equal numbers would not give this text.
    EXPECT_EQ(face.pane,
              "geotagging started\n"
              "time marks of the observation file (no run made): " +
                  (folder / "photo_flight.obs") + "\n" +
                  "DJI_0034.JPG: its mark 35 at 2024-09-12 10:30:03.4738550 was not solved\n"
                  "DJI_0065.JPG: its mark 67 at 2024-09-12 10:31:17.5223650 was not solved\n"
                  "heights: above the WGS84 ellipsoid (not above sea level)\n"
                  "reference CSV of 97 photos written to " +
                  csv +
                  "\npositions given: 97 of 99 photos\n"
                  "no position: DJI_0034.JPG, DJI_0065.JPG\n");
    // A photo without a position gets no row at all, not an empty one: 99 photos less the two
    // unsolved leave 97.
    EXPECT_EQ(rows_after_header(csv), 97u);
    // No run was made: nothing but the output is new.
    EXPECT_FALSE(fs::exists(folder / "photo_flight_backup.obs"));
    EXPECT_TRUE(face.warnings.empty());
    EXPECT_TRUE(face.enabled[control::geotag]);
    // The step locks the run's button as well as its own, so both have to come back.
    EXPECT_TRUE(face.enabled[control::execute]);
}

TEST_F(WindowGeotag, AfterARunItPairsThroughTheRunsOutputAndWritesTheCopies) {
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.text_edited(control::photos_field, folder / "photos");
    model.execute();
    // Fatal, since the rest of the test pairs through this file. The 0 in its name is the offset
    // field's starting value, which the test leaves as it is.
    ASSERT_TRUE(fs::exists(folder / "photo_flight_0ms_offset.obs")) << face.pane;
    // The observation field may change after the run; the positioned file is the run's output.
    model.text_edited(control::observation_field, folder / "other.obs");
    // Has to come after the change of the observation field: naming another file there takes out
    // the photos folder chosen for the first one and says so in the pane. fill() puts the folder
    // back, and the pane below starts with "geotagging started", so the step clears what stood
    // there before.
    fill("photos with positions");
    std::map<control, bool> during;
    // Copies the state at each pump, so what remains is that of the last pump inside the step.
    // Looking at the face after geotag() returns would show the controls unlocked again.
    face.on_pump = [&] { during = face.enabled; };
    model.geotag();
    const std::string copies = folder / "photo_flight_events_geotagged";
    EXPECT_EQ(face.pane,
              "geotagging started\n"
              "time marks of the last run's output: " +
                  (folder / "photo_flight_0ms_offset.obs") + "\n" +
                  "DJI_0034.JPG: its mark 35 at 2024-09-12 10:30:03.4738550 was not solved\n"
                  "DJI_0065.JPG: its mark 67 at 2024-09-12 10:31:17.5223650 was not solved\n"
                  "heights: above the WGS84 ellipsoid (not above sea level)\n"
                  "geotagged copies of 97 photos written to " +
                  copies +
                  "; their heights are ellipsoidal (WGS-84), as the .pos gives them, "
                  "where Exif readers say \"Above Sea Level\""
                  "\npositions given: 97 of 99 photos\n"
                  "no position: DJI_0034.JPG, DJI_0065.JPG\n");
    std::size_t written = 0;
    // Adds one for an entry ending in .JPG, in upper case as the example photos have it, and zero
    // for anything else in the folder.
    for (const auto& entry : fs::directory_iterator(copies))
        written += entry.path().extension() == ".JPG";
    EXPECT_EQ(written, 97u);
    // An unsolved photo is left out of the copies; it is not copied without a position.
    EXPECT_FALSE(fs::exists(fs::path(copies) / "DJI_0034.JPG"));
    // The photos themselves stay as they were.
    EXPECT_EQ(read_bytes(folder / "photos/DJI_0001.JPG"),
              read_bytes(std::string(TESSIVANE_SOURCE_DIR) +
                         "/examples/photo_flight_photos/DJI_0001.JPG"));
    // The step locked the run's inputs and its own row while it paired.
    for (const control c : {control::execute, control::observation_field, control::pos_field,
                            control::pos_chooser, control::geotag_output_choice, control::geotag})
        EXPECT_TRUE(during.count(c) && !during[c]) << int(c);
    EXPECT_TRUE(face.enabled[control::geotag]);
}

TEST_F(WindowGeotag, AResultOfAnotherFlightStopsWithAWarningAndWritesNothing) {
    // A single well-formed row from 2020, while the flight's marks are of September 2024: the file
    // reads properly but its time matches no mark, so it is the pairing that stops the step and
    // not the reading.
    write_bytes(folder / "other_events.pos",
                "%  GPST                  latitude(deg) longitude(deg)  height(m)   Q  ns   "
                "sdn(m)   sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio\n"
                "2020/01/01 00:00:00.000   47.000000000    8.000000000   500.0000   1   9   "
                "0.0100   0.0100   0.0200   0.0000   0.0000   0.0000   0.00    0.0\n");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.text_edited(control::photos_field, folder / "photos");
    model.text_edited(control::pos_field, folder / "other_events.pos");
    model.geotag();
    // Fatal, because the next line reads the first warning.
    ASSERT_EQ(face.warnings.size(), 1u);
    EXPECT_NE(face.warnings[0].find("lies at a time mark of"), std::string::npos)
        << face.warnings[0];
    EXPECT_TRUE(face.pane.ends_with("geotagging stopped, nothing written\n")) << face.pane;
    // No output was chosen here, so the first item, the reference CSV, is in force and this is the
    // name it would have been written under.
    EXPECT_FALSE(fs::exists(folder / "other_events_reference.csv"));
}

TEST_F(WindowGeotag, AnOutputThatWouldReplaceAnInputIsRefused) {
    // The copies of "photos.pos" would go into "photos_geotagged": here the photos folder.
    fs::rename(folder / "photos", folder / "photos_geotagged");
    fs::copy_file(folder / "photo_flight_events.pos", folder / "photos.pos");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.text_edited(control::photos_field, folder / "photos_geotagged");
    model.text_edited(control::pos_field, folder / "photos.pos");
    // Item 2 is "photos with positions", the choice whose output is a folder. For photos.pos that
    // is photos_geotagged, the very folder the photos were read from.
    model.geotag_output_chosen(2);
    model.geotag();
    // This refusal is looked for in the pane with "geotagging failed", unlike the mismatched
    // flight above, which raises a box and ends with "geotagging stopped".
    EXPECT_NE(face.pane.find("geotagging failed: the output " + (folder / "photos_geotagged") +
                             " would replace"),
              std::string::npos)
        << face.pane;
    // A default-built directory_iterator is the end iterator, and one on an empty folder equals
    // it. Unequal therefore means that the folder still holds something.
    EXPECT_EQ(fs::directory_iterator(folder / "photos_geotagged") == fs::directory_iterator(),
              false);
    EXPECT_TRUE(face.enabled[control::geotag]);
}

TEST_F(WindowGeotag, WithoutAnObservationFileItWarnsAndReadsNothing) {
    fill("KML");
    model.geotag();
    // The whole list is compared, so this is the one box shown. Its words are the step's own, not
    // the observation field's placeholder, which asks for a RINEX file.
    EXPECT_EQ(face.warnings, std::vector<std::string>{"please select observation file"});
    EXPECT_FALSE(fs::exists(folder / "photo_flight_events.kml"));
}

TEST_F(WindowGeotag, ThePaneNamesTheFirstPhotosWithoutAPositionAndCountsTheOthers) {
    // The positions of the first ten marks alone.
    const std::vector<std::string> lines = lf_lines(read_bytes(folder / "photo_flight_events.pos"));
    // The lines keep their line breaks, so joining them gives a proper file again.
    std::string header, rows;
    std::size_t kept = 0;
    for (const std::string& line : lines) {
        // Lines starting with % go to the header and do not touch the counter, which advances in
        // the second branch alone. Rows 0 to 9 pass, ten in total.
        if (line.starts_with("%"))
            header += line;
        else if (kept++ < 10)
            rows += line;
    }
    write_bytes(folder / "first_events.pos", header + rows);
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.text_edited(control::photos_field, folder / "photos");
    model.text_edited(control::pos_field, folder / "first_events.pos");
    // Nine photos placed leave 90 of the 99 without a position. The pane names five of them,
    // DJI_0010 to DJI_0014, and counts the remaining 85.
    model.geotag();
    // Mark 1 has no photo: nine of the ten rows place one.
    EXPECT_NE(face.pane.find("positions given: 9 of 99 photos\n"
                             "no position: DJI_0010.JPG, DJI_0011.JPG, DJI_0012.JPG, "
                             "DJI_0013.JPG, DJI_0014.JPG and 85 more\n"),
              std::string::npos)
        << face.pane;
}

// The photos in two folders whose numbering restarted in the second: PIX4D's file, which names
// photos by their file names alone, is refused; the box names the first shared names and counts
// the others.
TEST_F(WindowGeotag, ARestartedNumberingRefusesPix4dAndTheBoxNamesTheFirstPairs) {
    const fs::path photos = folder / "photos";
    for (const char* sub : {"100MEDIA", "101MEDIA"})
        fs::create_directory(photos / sub);
    // Photos 1 to 50 keep their names in 100MEDIA, while 51 to 99 become 1 to 49 in 101MEDIA:
    // photo 51 ends up as 101MEDIA/DJI_0001.JPG. DJI_0050.JPG exists once, so 49 names are shared,
    // not 50.
    for (int n = 1; n <= 99; ++n) {
        char from[20], to[40];
        std::snprintf(from, sizeof from, "DJI_%04d.JPG", n);
        std::snprintf(to, sizeof to, "%s/DJI_%04d.JPG", n <= 50 ? "100MEDIA" : "101MEDIA",
                      n <= 50 ? n : n - 50);
        fs::rename(photos / from, photos / to);
    }
    fill("PIX4D CSV");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    model.geotag();
    ASSERT_EQ(face.warnings.size(), 1u);
    EXPECT_NE(face.warnings[0].find("49 file names are shared by photos of this flight"),
              std::string::npos)
        << face.warnings[0];
    // The colon and line break in front pin DJI_0001 as the first name listed.
    EXPECT_NE(face.warnings[0].find(":\nDJI_0001.JPG: 100MEDIA/DJI_0001.JPG, "
                                    "101MEDIA/DJI_0001.JPG\n"),
              std::string::npos)
        << face.warnings[0];
    // The count has to follow straight after DJI_0005, so the list stops at five names: 49 shared
    // less 5 listed leave 44.
    EXPECT_NE(face.warnings[0].find("\nDJI_0005.JPG: 100MEDIA/DJI_0005.JPG, "
                                    "101MEDIA/DJI_0005.JPG\nand 44 more shared file names\n"),
              std::string::npos)
        << face.warnings[0];
    EXPECT_TRUE(face.pane.ends_with("geotagging stopped, nothing written\n")) << face.pane;
    EXPECT_FALSE(fs::exists(folder / "photo_flight_events_pix4d.csv"));
}

TEST_F(WindowGeotag, ExitDuringTheStepEndsItAtItsNextPumpAndWritesNothing) {
    fill("reference CSV");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    // Closes the window from inside the step, as an Exit press handled during a pump would. The
    // step has to notice it on return from the pump and give up before its output is written.
    face.on_pump = [&] { model.close_root(); };
    model.geotag();
    EXPECT_TRUE(face.closed);
    EXPECT_FALSE(fs::exists(folder / "photo_flight_events_reference.csv"));
}

TEST_F(WindowGeotag, ALeverArmMovesThePhotosAndThePaneSaysHow) {
    fill("reference CSV");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    EXPECT_EQ(face.texts[control::lever_arm_field], "lever arm F,R,D [m]");
    // The placeholder shown in the field does not count as an arm; otherwise a window left
    // untouched would hand its words to the step as numbers.
    EXPECT_EQ(model.lever_arm_text(), "");
    model.text_edited(control::lever_arm_field, "0.05,0,0.12");
    EXPECT_EQ(model.lever_arm_text(), "0.05,0,0.12");
    model.geotag();
    // The streamed front() is evaluated only if the check fails, and then there is a first warning
    // to read.
    EXPECT_TRUE(face.warnings.empty()) << face.warnings.front();
    // The step got the arm: the example photos hold no flight attitude and its positioning
    // result no velocity, but its events lie about 2 s apart: each photo's arm is turned by the
    // course over ground from the events either side.
    EXPECT_NE(face.pane.find("\nlever arm applied: 0 photos turned by their XMP flight "
                             "attitude, 97 by the course over ground\n"),
              std::string::npos)
        << face.pane;
    // This wording belongs to the lines for photos placed with the down part alone. With a course
    // known at all 97 there must be none.
    EXPECT_EQ(face.pane.find(": placed with"), std::string::npos) << face.pane;
    EXPECT_NE(face.pane.find("positions given: 97 of 99 photos\n"), std::string::npos) << face.pane;
    EXPECT_EQ(rows_after_header(folder / "photo_flight_events_reference.csv"), 97u);

    // Every third event alone, 6 s apart: no course, so the arm's down part alone, each photo
    // named (the pane the first five).
    std::string thinned;
    std::size_t row = 0;
    // The counter stands behind the ||, so header lines do not advance it: rows 0, 3, 6 and so on
    // are kept.
    for (const std::string& line : lf_lines(read_bytes(folder / "photo_flight_events.pos")))
        if (line.starts_with("%") || row++ % 3 == 0) thinned += line;
    // Replaces the file under the name the field already holds, so the second step needs no new
    // input. Its output also takes the place of the first CSV, whose 97 rows would otherwise be
    // counted below.
    write_bytes(folder / "photo_flight_events.pos", thinned);
    model.geotag();
    const std::size_t placed = rows_after_header(folder / "photo_flight_events_reference.csv");
    // More than five are needed for the pane to have photos left to count, and placed - 5 is
    // unsigned and would wrap below that.
    ASSERT_GT(placed, 5u);
    EXPECT_NE(face.pane.find("\nlever arm's down part alone applied to " + std::to_string(placed) +
                             " photos (no attitude and no course over ground: level flight "
                             "assumed)\n"),
              std::string::npos)
        << face.pane;
    std::size_t named = 0;
    // Counts the occurrences: find() resumes at the given position, and ++at steps off the start
    // of the last hit, without which the same one would be found forever.
    for (std::size_t at = 0;
         (at = face.pane.find(": placed with the lever arm's down part alone (level flight "
                              "assumed): its XMP holds no flight attitude and no course over "
                              "ground is known at its mark\n",
                              at)) != std::string::npos;
         ++at)
        ++named;
    EXPECT_EQ(named, 5u);
    // The photos beyond the five named: with 30 placed, for example, the line would say 25.
    EXPECT_NE(face.pane.find("\n" + std::to_string(placed - 5) +
                             " more photos placed without their whole camera offset\n"),
              std::string::npos)
        << face.pane;
}

TEST_F(WindowGeotag, ALeverArmThatDoesNotReadIsAWarningAndNothingIsWritten) {
    fill("KML");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    // Semicolons instead of commas make the text unreadable as three numbers. The field accepts it
    // as typed; the step is what reads and refuses it.
    model.text_edited(control::lever_arm_field, "0.05;0;0.12");
    model.geotag();
    ASSERT_EQ(face.warnings.size(), 1u);
    EXPECT_EQ(face.warnings[0],
              "--lever-arm takes three numbers FORWARD,RIGHT,DOWN in metres, not '0.05;0;0.12'");
    EXPECT_TRUE(face.pane.ends_with("geotagging stopped, nothing written\n")) << face.pane;
    EXPECT_FALSE(fs::exists(folder / "photo_flight_events.kml"));
    // The refusal path has to unlock the row as well, or the user could not correct the arm that
    // was refused.
    EXPECT_TRUE(face.enabled[control::lever_arm_field]);
    EXPECT_TRUE(face.enabled[control::geotag]);
}

TEST_F(WindowGeotag, TheLeverArmFieldIsInTheRowARunLocks) {
    // Focused by the keyboard, its placeholder is selected so that typing replaces it.
    model.field_focused(control::lever_arm_field, false);
    EXPECT_EQ(face.selected, std::vector<control>{control::lever_arm_field});
    // Line breaks never get into it.
    model.text_edited(control::lever_arm_field, "0,0,\n0.1");
    // The face is not told again what was typed into it, so its text changes here because the
    // model sends back the cleaned one.
    EXPECT_EQ(face.texts[control::lever_arm_field], "0,0,0.1");
    fill("reference CSV");
    model.text_edited(control::observation_field, folder / "photo_flight.obs");
    std::map<control, bool> during;
    face.on_pump = [&] { during = face.enabled; };
    model.geotag();
    // count() comes first because operator[] would insert false for a control the model had not
    // touched, and a missing lock would pass for a lock.
    EXPECT_TRUE(during.count(control::lever_arm_field) && !during[control::lever_arm_field]);
    EXPECT_TRUE(face.enabled[control::lever_arm_field]);
    // A dropped file never goes into it.
    model.files_dropped({"/data/flight.txt"});
    EXPECT_EQ(model.lever_arm_text(), "0,0,0.1");
}

// A flight with a DJI Timestamp.MRK beside its positioning result, whose rows lie at its times.
class WindowGeotagMrk : public ::testing::Test {
  protected:
    WindowGeotagMrk() {
        // Set before make_flight(), which builds the flight from the plan; the loop below then
        // writes one MRK line for each of the same eight marks.
        plan.marks = 8;
        flight = make_flight(folder.path(), plan);
        std::string mrk;
        // Marks are numbered from 1 and their times stored from 0, hence n - 1. Taking the
        // flight's own times is what lets the positioning result's rows meet the exposures.
        for (int n = 1; n <= plan.marks; ++n)
            mrk += mrk_line(n, flight.mark_times[std::size_t(n - 1)], 10, -20, 150);
        write_bytes(mrk_path, mrk);
        model.text_edited(control::photos_field, flight.photos);
        model.text_edited(control::pos_field, flight.positions);
    }

    temp_folder folder;
    flight_plan plan;
    made_flight flight;
    // Built from folder, so it has to be declared after it.
    const std::string mrk_path = folder / "flight_Timestamp.mrk";
    recording_face face;
    window_model model{face, program_folder()};
};

TEST_F(WindowGeotagMrk, TheRecordFieldsMrkIsTheSourceWhileTheBoxIsTicked) {
    // The fixture named the photos folder before any observation file, so the folder is taken as
    // belonging to this first one and stays in its field.
    model.text_edited(control::observation_field, flight.observation);
    model.text_edited(control::record_field, mrk_path);
    // Not ticked: the observation file's marks, as before.
    EXPECT_EQ(model.geotag_mrk(), std::nullopt);
    model.check_toggled(true);
    EXPECT_EQ(model.geotag_mrk(), mrk_path);
    // A flight record that is no MRK leaves the observation file the source.
    model.text_edited(control::record_field, folder / "flight.txt");
    EXPECT_EQ(model.geotag_mrk(), std::nullopt);
    // This file does not exist: an MRK is told by the ending of its name, in either case. The real
    // path is put back before the step runs.
    model.text_edited(control::record_field, folder / "FLIGHT_TIMESTAMP.MRK");
    EXPECT_EQ(model.geotag_mrk(), folder / "FLIGHT_TIMESTAMP.MRK");
    model.text_edited(control::record_field, mrk_path);

    model.geotag();
    const std::string csv =
        fs::path(flight.positions).replace_extension().string() + "_reference.csv";
    EXPECT_TRUE(face.pane.starts_with("geotagging started\n"
                                      "exposures of the MRK file: " +
                                      mrk_path + "\n"))
        << face.pane;
    // The fixture writes offsets of 10, -20 and 150 mm, a length of about 152 mm, which agrees
    // with the 15 cm shown.
    EXPECT_NE(face.pane.find("camera offsets of the MRK applied: 15 cm\n"), std::string::npos)
        << face.pane;
    EXPECT_NE(face.pane.find("positions given: 8 of 8 photos\n"), std::string::npos) << face.pane;
    EXPECT_TRUE(face.warnings.empty());
    EXPECT_EQ(rows_after_header(csv), 8u);
}

TEST_F(WindowGeotagMrk, ALeverArmWithAnMrkIsRefusedAsTheCommandLineRefusesIt) {
    model.check_toggled(true);
    model.text_edited(control::record_field, mrk_path);
    model.text_edited(control::lever_arm_field, "0,0,0.1");
    // No observation file is set, and the one warning below is about the arm: with the MRK as
    // source, the step does not ask for an observation file first.
    model.geotag();
    EXPECT_EQ(face.warnings, std::vector<std::string>{
                                 "--lever-arm does not go with an MRK file: its camera offsets "
                                 "already lead from the antenna to the camera"});
    EXPECT_TRUE(face.pane.ends_with("geotagging stopped, nothing written\n")) << face.pane;
    EXPECT_FALSE(
        fs::exists(fs::path(flight.positions).replace_extension().string() + "_reference.csv"));
}

// After a run on the MRK, the output with its replaced marks is not what the geotag step
// positions: the pane names the drone's own observation file.
TEST_F(WindowGeotagMrk, AfterAnMrkRunThePaneNamesTheDronesOwnFileToPosition) {
    model.text_edited(control::observation_field, flight.observation);
    model.check_toggled(true);
    model.text_edited(control::record_field, mrk_path);
    model.execute();
    const std::size_t next = face.pane.find("\nnext: ");
    // Fatal, because npos + 1 is 0 and the comparison below would then run over the whole pane.
    ASSERT_NE(next, std::string::npos) << face.pane;
    // Skips the line break that was searched for and compares up to the end, so the advice also
    // has to be the pane's last line.
    EXPECT_EQ(face.pane.substr(next + 1),
              "next: position " + fs::path(flight.observation).filename().string() +
                  ", the drone's own observation file, with RTKLIB into a whole trajectory, then "
                  "choose that .pos in the geotag row and press Geotag: the MRK's exposures and "
                  "camera offsets place the photos\n");
}
