// The window's behaviour, on a face that only records what it is told: the same on every
// platform, whatever toolkit draws it.

#include "converter.hpp"
#include "photos_after_run.hpp"
#include "record_time.hpp"
#include "recording_face.hpp"
#include "test_support.hpp"
#include "window_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

class WindowModel : public ::testing::Test {
  protected:
    recording_face face;
    window_model model{face, program_folder()};
};

std::string filter_text(const file_question& q) {
    std::string text = q.title + "|" + q.start_folder;
    for (const file_filter& f : q.filters) {
        text += "|" + f.name + ":";
        for (const std::string& p : f.patterns)
            text += p + " ";
    }
    return text;
}

} // namespace

TEST_F(WindowModel, StartsWithPlaceholdersAndSaysWhenTheConverterIsMissing) {
    EXPECT_EQ(face.texts[control::observation_field], "please select RINEX file");
    EXPECT_EQ(face.texts[control::record_field], "please select DJI flight record file");
    EXPECT_EQ(face.texts[control::photos_field], "no photos folder (optional)");
    EXPECT_EQ(face.texts[control::offset_field], "0");
    EXPECT_FALSE(face.checked);
    EXPECT_EQ(face.pane, ""); // the converter is built beside the tests

    temp_folder empty;
    recording_face lonely_face;
    window_model lonely(lonely_face, empty.path().string());
    EXPECT_EQ(lonely_face.pane, "WARNING: TXTlogToCSVtool.exe is missing");
    EXPECT_EQ(lonely.pane(), lonely_face.pane);
}

TEST_F(WindowModel, ChoosersFillTheirFieldsAndCancelChangesNothing) {
    face.answers = {"/data/f.obs", std::nullopt, std::nullopt, "/data/log.txt"};
    model.choose_pos();
    model.choose_pos();
    EXPECT_EQ(model.observation_path(), "/data/f.obs");
    EXPECT_EQ(face.texts[control::observation_field], "/data/f.obs");
    model.choose_dji_fr();
    EXPECT_FALSE(face.checked);
    EXPECT_EQ(model.flight_record_path(), "please select DJI flight record file");
    model.choose_dji_fr();
    EXPECT_TRUE(face.checked && model.flight_record_mode());
    EXPECT_EQ(face.texts[control::record_field], "/data/log.txt");
    ASSERT_EQ(face.questions.size(), 4u);
    EXPECT_EQ(filter_text(face.questions[0]),
              "...|/|obs files:*.obs |RINEX files:*.rnx *.??o *.??O |all files:* ");
    EXPECT_EQ(filter_text(face.questions[3]),
              "...|/|txt files:*.txt |csv files:*.csv |mrk files:*.MRK *.mrk |all files:* ");
}

TEST_F(WindowModel, DropsFillTheFieldByTheFilesKind) {
    model.files_dropped({"/data/a.obs", "/data/log.txt"});
    EXPECT_EQ(face.texts[control::observation_field], "/data/a.obs");
    EXPECT_EQ(face.texts[control::record_field], "/data/log.txt");
    EXPECT_TRUE(face.checked && model.flight_record_mode());
    model.files_dropped({"/data/b.OBS"}); // not ".obs": a flight record
    EXPECT_EQ(model.flight_record_path(), "/data/b.OBS");
    model.files_dropped({"/data/site1230.24o"});
    EXPECT_EQ(model.observation_path(), "/data/site1230.24o");

    // A folder is a folder of photos, whatever its name.
    temp_folder photos;
    std::filesystem::create_directory(photos / "shots.obs");
    model.check_toggled(false); // the user clears the box
    face.checked = false;
    model.files_dropped({photos / "shots.obs"});
    EXPECT_EQ(face.texts[control::photos_field], photos / "shots.obs");
    EXPECT_EQ(model.photos_folder(), photos / "shots.obs");
    EXPECT_EQ(model.observation_path(), "/data/site1230.24o");
    EXPECT_FALSE(face.checked || model.flight_record_mode());
}

TEST_F(WindowModel, ThePhotosChooserFillsItsFieldAndStartsFromTheFolderChosen) {
    temp_folder data;
    std::filesystem::create_directories(data / "photos");
    std::filesystem::create_directories(data / "more photos");
    face.folder_answers = {std::nullopt, data / "photos", std::nullopt, data / "more photos"};
    model.choose_photos();
    EXPECT_EQ(face.texts[control::photos_field], "no photos folder (optional)");
    EXPECT_EQ(model.photos_folder(), "");
    model.choose_photos();
    EXPECT_EQ(face.texts[control::photos_field], data / "photos");
    model.choose_photos(); // cancelled: the folder stays
    EXPECT_EQ(model.photos_folder(), data / "photos");
    model.choose_photos();
    EXPECT_EQ(model.photos_folder(), data / "more photos");
    EXPECT_EQ(face.folder_questions,
              (std::vector<std::string>{"...|/", "...|/", "...|" + (data / "photos"),
                                        "...|" + (data / "photos")}));
    EXPECT_TRUE(face.questions.empty()); // no file dialog
    EXPECT_FALSE(face.checked);
}

TEST_F(WindowModel, ChoosersOpenAtTheirFieldsFolderElseTheLastFolderUsedElseTheRoot) {
    temp_folder data;
    const std::string flights = data / "flights", logs = data / "logs", photos = data / "photos";
    for (const std::string& folder : {flights, logs, photos})
        std::filesystem::create_directories(folder);
    const auto start_of = [&](control field) { return model.start_folder_for(field); };
    // Nothing chosen yet: the root, for every field, also one emptied by the user.
    for (const control field :
         {control::observation_field, control::record_field, control::photos_field})
        EXPECT_EQ(start_of(field), "/") << int(field);
    model.text_edited(control::record_field, "");
    EXPECT_EQ(start_of(control::record_field), "/");

    // A chosen file: its chooser opens at its folder again, and so do the others, whose fields
    // hold no path yet.
    face.answers = {flights + "/f.obs", std::nullopt};
    model.choose_pos();
    model.choose_dji_fr();
    EXPECT_EQ(face.questions.back().start_folder, flights);
    EXPECT_EQ(start_of(control::observation_field), flights);
    EXPECT_EQ(start_of(control::photos_field), flights);

    // A typed path whose folder exists counts for its own chooser, not as the last folder used;
    // one whose folder does not exist gives way to the last folder used.
    model.text_edited(control::record_field, logs + "/typed.csv");
    EXPECT_EQ(start_of(control::record_field), logs);
    EXPECT_EQ(start_of(control::photos_field), flights);
    model.text_edited(control::record_field, data / "gone/typed.csv");
    EXPECT_EQ(start_of(control::record_field), flights);
    model.text_edited(control::record_field, "typed.csv"); // no folder at all
    EXPECT_EQ(start_of(control::record_field), flights);

    // A dropped folder of photos: the photos chooser opens in it, the others there too.
    model.files_dropped({photos});
    EXPECT_EQ(start_of(control::photos_field), photos);
    EXPECT_EQ(start_of(control::record_field), photos);
    EXPECT_EQ(start_of(control::observation_field), flights); // its own field's folder
}

// rnx2rtkp writes NAME_events.pos beside the observation file it positions: the .pos chooser
// opens there, not in the photos folder chosen last.
TEST_F(WindowModel, ThePositioningResultsChooserOpensBesideTheObservationFile) {
    temp_folder data;
    const std::string flights = data / "flights", photos = data / "photos";
    for (const std::string& folder : {flights, photos})
        std::filesystem::create_directories(folder);
    face.answers = {flights + "/f.obs", std::nullopt};
    face.folder_answers = {photos};
    model.choose_pos();
    model.choose_photos();
    model.choose_events_pos();
    EXPECT_EQ(face.questions.back().start_folder, flights);
    // Its own field's folder comes first.
    model.text_edited(control::pos_field, photos + "/typed.pos");
    EXPECT_EQ(model.start_folder_for(control::pos_field), photos);
}

TEST_F(WindowModel, TheRecordTimeChoiceIsUsableOnlyWithTheCheckBoxTicked) {
    EXPECT_FALSE(face.enabled.at(control::record_time_choice));
    model.check_toggled(true);
    EXPECT_TRUE(face.enabled.at(control::record_time_choice));
    model.check_toggled(false);
    EXPECT_FALSE(face.enabled.at(control::record_time_choice));
    // Ticked by a chooser or a drop as well.
    face.answers = {"/data/log.txt"};
    model.choose_dji_fr();
    EXPECT_TRUE(face.enabled.at(control::record_time_choice));
    model.check_toggled(false);
    model.files_dropped({"/data/log.csv"});
    EXPECT_TRUE(face.enabled.at(control::record_time_choice));

    // A run gives it back as the box says: a run with the box cleared leaves it disabled.
    temp_folder folder;
    std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs",
                               folder / "f.obs");
    model.text_edited(control::observation_field, folder / "f.obs");
    model.check_toggled(false);
    bool enabled_during_run = true;
    face.on_pump = [&] { enabled_during_run = face.enabled.at(control::record_time_choice); };
    model.execute();
    EXPECT_NE(face.pane.find("processing finished"), std::string::npos) << face.pane;
    EXPECT_FALSE(enabled_during_run);
    EXPECT_FALSE(face.enabled.at(control::record_time_choice));
    EXPECT_TRUE(face.enabled.at(control::record_check));
}

namespace {

// The photos folder a run is given; empty for a run without photos.
std::string photos_folder_of(const run_context& context) {
    const auto* photos = dynamic_cast<const geotag::photos_after_run*>(context.photos.get());
    return photos ? photos->folder() : std::string();
}

} // namespace

TEST_F(WindowModel, TheRunGetsThePhotosFolderOrNoneForThePlaceholderAndAnEmptyField) {
    EXPECT_EQ(photos_folder_of(model.context_for_run()), "");
    EXPECT_EQ(model.context_for_run().script_path, program_folder());
    model.text_edited(control::photos_field, "/data/pho\r\ntos\n");
    EXPECT_EQ(face.texts[control::photos_field], "/data/photos");
    EXPECT_EQ(photos_folder_of(model.context_for_run()), "/data/photos");
    model.text_edited(control::photos_field, "");
    EXPECT_EQ(photos_folder_of(model.context_for_run()), "");
    // Emptied by hand, the field shows its placeholder again, selected so that typing replaces it.
    EXPECT_EQ(face.texts[control::photos_field], "no photos folder (optional)");
    EXPECT_EQ(face.selected, std::vector<control>{control::photos_field});
    model.text_edited(control::photos_field, "no photos folder (optional)");
    EXPECT_EQ(photos_folder_of(model.context_for_run()), "");
    // The placeholder is selected as the other fields' are, so typing replaces it.
    model.field_focused(control::photos_field, false);
    model.field_clicked(control::photos_field, false);
    EXPECT_EQ(face.selected, (std::vector<control>{control::photos_field, control::photos_field,
                                                   control::photos_field}));
    model.text_edited(control::photos_field, "/data/photos");
    model.field_focused(control::photos_field, false);
    EXPECT_EQ(face.selected.size(), 3u);
}

TEST_F(WindowModel, AFieldEmptiedByHandShowsItsPlaceholderSelected) {
    const std::pair<control, std::string> fields[] = {
        {control::observation_field, "please select RINEX file"},
        {control::record_field, "please select DJI flight record file"},
        {control::photos_field, "no photos folder (optional)"},
        {control::pos_field, "please select positioning result (.pos)"},
        {control::lever_arm_field, "lever arm F,R,D [m]"}};
    for (const auto& [field, placeholder] : fields) {
        face.selected.clear();
        model.text_edited(field, "/data/x");
        EXPECT_EQ(model.text(field), "/data/x");
        model.text_edited(field, "");
        EXPECT_EQ(model.text(field), placeholder);
        EXPECT_EQ(face.texts[field], placeholder);
        EXPECT_EQ(face.selected, std::vector<control>{field}) << placeholder;
        // Typing over the selected placeholder gives the typed text alone.
        model.text_edited(field, "/");
        EXPECT_EQ(face.texts[field], placeholder); // the face shows what it was typed itself
        EXPECT_EQ(model.text(field), "/");
    }
    // The offset has no placeholder: emptied, it stays empty.
    model.text_edited(control::offset_field, "");
    EXPECT_EQ(model.offset_text(), "");
}

TEST_F(WindowModel, APhotosFolderChosenForAnotherObservationFileIsLeftOut) {
    // Chosen with a.obs: choosing b.obs takes it out of the field, and the pane says so.
    face.answers = {"/data/a.obs", "/data/b.obs"};
    face.folder_answers = {"/data/photos a"};
    model.choose_pos();
    model.choose_photos();
    EXPECT_EQ(model.photos_folder(), "/data/photos a");
    model.choose_pos();
    EXPECT_EQ(model.photos_folder(), "");
    EXPECT_EQ(face.texts[control::photos_field], "no photos folder (optional)");
    EXPECT_EQ(face.pane, "photos folder /data/photos a left out: it was chosen for /data/a.obs\n");
    EXPECT_GT(face.pane_ends, 0);

    // The same file chosen again, or the field emptied on the way, keeps it; a typed other path
    // does not.
    model.text_edited(control::photos_field, "/data/photos b");
    model.text_edited(control::observation_field, "/data/b.obs");
    model.text_edited(control::observation_field, "");
    model.text_edited(control::observation_field, "/data/b.obs");
    EXPECT_EQ(model.photos_folder(), "/data/photos b");
    model.text_edited(control::observation_field, "/data/c.obs");
    EXPECT_EQ(model.photos_folder(), "");
    EXPECT_TRUE(face.pane.ends_with(
        "a.obs\nphotos folder /data/photos b left out: it was chosen for /data/b.obs\n"))
        << face.pane;

    // Chosen before any observation file, it is for the first one chosen.
    recording_face fresh_face;
    window_model fresh(fresh_face, program_folder());
    fresh.text_edited(control::photos_field, "/data/photos c");
    fresh.text_edited(control::observation_field, "/data/c.obs");
    EXPECT_EQ(fresh.photos_folder(), "/data/photos c");
    fresh.text_edited(control::observation_field, "/data/d.obs");
    EXPECT_EQ(fresh.photos_folder(), "");

    // A folder dropped together with an observation file is that file's, in either order.
    temp_folder dropped;
    for (const std::vector<std::string>& drop :
         {std::vector<std::string>{dropped.path().string(), "/data/e.obs"},
          std::vector<std::string>{"/data/f.obs", dropped.path().string()}}) {
        model.files_dropped(drop);
        EXPECT_EQ(model.photos_folder(), dropped.path().string()) << drop[0];
    }
}

TEST_F(WindowModel, APlainRunAfterAnotherObservationFileIsChosenReadsNoPhotos) {
    // The last job: the example flight with its photos. The next: another file, shifted by 250 ms.
    temp_folder folder;
    const std::string examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
    std::filesystem::copy_file(examples + "/photo_flight.obs", folder / "photo_flight.obs");
    std::filesystem::copy_file(examples + "/flight_0507.obs", folder / "f.obs");
    model.files_dropped({folder / "photo_flight.obs", examples + "/photo_flight_photos"});
    model.execute();
    ASSERT_TRUE(std::filesystem::exists(folder / "photo_flight_photos.csv")) << face.pane;
    model.files_dropped({folder / "f.obs"});
    model.text_edited(control::offset_field, "250");
    model.execute();
    EXPECT_TRUE(std::filesystem::exists(folder / "f_250ms_offset.obs")) << face.pane;
    EXPECT_FALSE(std::filesystem::exists(folder / "f_photos.csv"));
    EXPECT_EQ(face.pane.find("photo"), std::string::npos) << face.pane;
    EXPECT_TRUE(face.warnings.empty());
}

TEST_F(WindowModel, PlaceholdersAreSelectedOnFocusAndLineBreaksNeverGetIn) {
    model.field_focused(control::observation_field, false);
    model.field_focused(control::record_field, true); // a click selects on its release
    model.field_clicked(control::record_field, true); // the user's own selection
    model.field_clicked(control::record_field, false);
    EXPECT_EQ(face.selected,
              (std::vector<control>{control::observation_field, control::record_field}));
    model.text_edited(control::observation_field, "/da\r\nta/f.obs\n");
    EXPECT_EQ(model.observation_path(), "/data/f.obs");
    EXPECT_EQ(face.texts[control::observation_field], "/data/f.obs");
    model.field_focused(control::observation_field, false);
    EXPECT_EQ(face.selected.size(), 2u);
}

TEST_F(WindowModel, TheLastPaneLineIsReplacedWithTheBreakInFrontOfIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "\nx"}, {"a", "\nx"}, {"a\nb", "a\nx"}, {"a\n", "a\nx"}, {"a\nb\nc", "a\nb\nx"}};
    for (const auto& [before, after] : cases) {
        model.clear_status();
        model.append_status(before);
        model.replace_last_status_line("x");
        EXPECT_EQ(face.pane, after) << before;
    }
    model.pane_edited("typed by the user");
    model.append_status("\nmore");
    EXPECT_EQ(face.pane, "typed by the user\nmore");
}

TEST_F(WindowModel, ARunLocksTheInputsAndGivesTheFocusBack) {
    temp_folder folder;
    std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs",
                               folder / "f.obs");
    model.text_edited(control::observation_field, folder / "f.obs");
    model.text_edited(control::offset_field, "250");
    face.focus_on = control::execute;
    std::map<control, bool> during;
    std::optional<control> focus_during;
    face.on_pump = [&] {
        during = face.enabled;
        focus_during = face.focus_on;
    };
    model.execute();
    // Afterwards all are usable again, but the record-time choice, which waits for the box.
    for (const control c : window_model::locked_during_run) {
        EXPECT_FALSE(during[c]);
        EXPECT_EQ(face.enabled[c], c != control::record_time_choice) << int(c);
    }
    for (const control photos : {control::photos_field, control::photos_chooser})
        EXPECT_TRUE(during.count(photos) && !during[photos]) << int(photos);
    EXPECT_EQ(during.count(control::exit), 0u); // never disabled
    EXPECT_EQ(focus_during, std::nullopt);
    EXPECT_EQ(face.focus_on, control::execute);
    EXPECT_EQ(face.pane, "processing started\n loading RINEX file, please be patient\n"
                         "time marks, valid: 4, invalid: 2\ntime offset [ms]: 250\n"
                         "moving events: 100%\nwriting output file\nprocessing finished\n");
    EXPECT_GT(face.pane_ends, 0);
    EXPECT_TRUE(exists(folder / "f_250ms_offset.obs"));
    EXPECT_FALSE(model.running());
}

TEST_F(WindowModel, ExitOrTheCloseBoxDuringARunEndsItAtItsNextPumpAndLeavesNoOutput) {
    for (const bool close_box : {false, true}) {
        temp_folder folder;
        std::filesystem::copy_file(std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs",
                                   folder / "f.obs");
        recording_face f;
        window_model m(f, program_folder());
        m.text_edited(control::observation_field, folder / "f.obs");
        f.on_pump = [&] {
            if (close_box)
                EXPECT_FALSE(m.close_requested());
            else
                m.close_root();
            EXPECT_FALSE(f.closed);
            m.files_dropped({"/data/x.obs"}); // ignored during a run
        };
        m.execute();
        EXPECT_TRUE(f.closed);
        EXPECT_EQ(m.observation_path(), folder / "f.obs");
        EXPECT_EQ(files_in(folder.path()), std::vector<std::string>{"f.obs"}) << close_box;
    }
    EXPECT_TRUE(model.close_requested());
    model.close_root();
    EXPECT_TRUE(face.closed);
}

TEST_F(WindowModel, TheRecordTimeChoiceIsGreyWithAnMrkWhoseTimesAreGpsTime) {
    model.check_toggled(true);
    const std::pair<std::string, bool> records[] = {{"/data/flight.txt", true},
                                                    {"/data/f_Timestamp.MRK", false},
                                                    {"/data/log.csv", true},
                                                    {"/data/Timestamp.mrk", false},
                                                    {"", true}}; // emptied: the placeholder
    for (const auto& [record, usable] : records) {
        model.text_edited(control::record_field, record);
        EXPECT_EQ(face.enabled.at(control::record_time_choice), usable) << record;
    }
    // Chosen or dropped, and after a run.
    face.answers = {"/data/Timestamp.MRK"};
    model.choose_dji_fr();
    EXPECT_FALSE(face.enabled.at(control::record_time_choice));
    model.files_dropped({"/data/log.txt"});
    EXPECT_TRUE(face.enabled.at(control::record_time_choice));
    model.files_dropped({"/data/x_Timestamp.MRK"});
    model.execute(); // no observation file: a warning
    EXPECT_FALSE(face.enabled.at(control::record_time_choice));
    EXPECT_TRUE(face.enabled.at(control::record_check));
}

TEST_F(WindowModel, TheRecordTimeChoiceGoesToTheRun) {
    const std::vector<std::string>& choices = window_model::record_time_choices();
    EXPECT_EQ(face.choice, 0u);
    ASSERT_GE(choices.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(choices.begin(), choices.begin() + 3)),
              (std::vector<std::string>{"as the file says", "GPS", "UTC"}));
    EXPECT_EQ(model.record_time_text(), "");
    // Every item reads as a record time, and the local times run from UTC-12:00 to UTC+14:00.
    for (std::size_t i = 1; i < choices.size(); ++i) {
        model.record_time_chosen(i);
        EXPECT_NO_THROW(parse_record_time(model.record_time_text())) << choices[i];
    }
    EXPECT_EQ(choices[3], "UTC-12:00");
    EXPECT_EQ(choices.back(), "UTC+14:00");

    // A phone's local times at UTC+02:00 land among the epochs once that is chosen.
    temp_folder folder;
    write_bytes(folder / "f.obs", "h\nh\nh\n> 2025 05 12 09 00 17.0000000  5  0\n"
                                  "> 2025 05 12 09 00 19.0000000  0  1\nG05 1\n");
    write_bytes(folder / "log.csv", "CUSTOM.date [local],CUSTOM.updateTime [local],"
                                    "CAMERA.isPhoto\n5/12/2025,11:00:00.50 AM,True\n");
    model.text_edited(control::observation_field, folder / "f.obs");
    model.text_edited(control::record_field, folder / "log.csv");
    model.check_toggled(true);
    model.record_time_chosen(0);
    model.execute();
    EXPECT_NE(face.pane.find("its times are the phone's local time"), std::string::npos)
        << face.pane;
    const auto cest = std::find(choices.begin(), choices.end(), "UTC+02:00");
    ASSERT_NE(cest, choices.end());
    model.record_time_chosen(std::size_t(cest - choices.begin()));
    model.execute();
    EXPECT_NE(face.pane.find("processing finished"), std::string::npos) << face.pane;
    EXPECT_NE(read_bytes(folder / "f_tm_replaced .obs")
                  .find(native_text("> 2025  5 12  9  0 18.5000000  5  0\n")),
              std::string::npos);
}

TEST_F(WindowModel, AWarningShowsABoxAndClearsThePane) {
    model.check_toggled(true);
    model.execute();
    EXPECT_EQ(face.warnings, std::vector<std::string>{"please select DJI flight record file"});
    EXPECT_EQ(face.pane, "");
    EXPECT_TRUE(face.enabled[control::execute]);
}
