/*
 * Drives a main_window as a user would, with field edits, clicks, stubbed choosers and dropped
 * paths, then checks the pane text, the state of the controls and the files left on disk. A click
 * on Execute comes back when the run is over, while events are still handled during it. A test
 * that acts in mid-run therefore arms a timer before that click. The tests share one message box
 * closer, and the box count is checked after each of them.
 */
#include "converter.hpp"
#include "main_window.hpp"
#include "test_support.hpp"
#include "window_support.hpp"

#include <QApplication>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <fstream>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

// Puts the path straight into the field, with no key events and no chooser, so a test can name a
// file in its temp folder.
void set_field(path_field* field, const std::string& text) {
    field->setText(QString::fromStdString(text));
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and calls init() before
// and cleanup() after each one.
class window_test : public QObject {
    Q_OBJECT

    // Lives through every test, so that no message box can ever wait for a click.
    message_box_closer boxes;
    // Number of boxes the running test owns up to. A test that provokes boxes sets it before it
    // ends; cleanup() compares it and puts it back to 0 for the next test.
    qsizetype expected_boxes = 0;

  private slots:
    // The closer outlives the single test, so the titles and texts noted by the previous one must
    // go first.
    void init() { boxes.seen.clear(); }
    void cleanup() {
        // Makes an unexpected box fail the test it opened in, even though the closer has already
        // dismissed it.
        QCOMPARE(boxes.seen.size(), expected_boxes);
        expected_boxes = 0;
    }

    void starts_with_placeholders_and_reports_a_missing_converter() {
        main_window window(program_folder());
        window.show();
        QCOMPARE(window.windowTitle(), QString("Tessivane"));
        QCOMPARE(window.size(), QSize(580, 400));
        QCOMPARE(window.output_gps->text(), QString("please select RINEX file"));
        QCOMPARE(window.output_dji_fr->text(), QString("please select DJI flight record file"));
        QCOMPARE(window.photos_folder->text(), QString("no photos folder (optional)"));
        QCOMPARE(window.entry_t->text(), QString("0"));
        QVERIFY(!window.dji_chk->isChecked());
        QCOMPARE(pane(window), QString());

        // With an empty program folder the converter can't be found. The warning is in the pane as
        // soon as the window is built, before any show().
        temp_folder empty;
        main_window lonely(empty.path().string());
        QCOMPARE(pane(lonely), QString("WARNING: TXTlogToCSVtool.exe is missing"));
    }

    void a_whole_run_on_a_real_file() {
        const auto real = real_data_folder();
        if (real.empty()) QSKIP("shared/realdata is absent");
        // A real Trimble file with one camera event put in before its 40th epoch.
        std::string bytes = read_bytes((real / "trimble_r8_302.14o").string());
        // Each search starts one past the last hit, so the loop moves on by one epoch a round.
        // After 40 rounds the offset is that of the newline in front of the 40th epoch line.
        std::size_t epoch = 0;
        for (int i = 0; i < 40; ++i)
            epoch = bytes.find("\n> 2014", epoch + 1);
        // The first 29 characters are the marker and the time, as in "> 2024 05 07 09 05
        // 03.1000000". Reusing them with flag 5 and a record count of 0 gives an event at the very
        // time of the 40th epoch, placed just before it.
        const std::string epoch_line = bytes.substr(epoch + 1, 35);
        bytes.insert(epoch + 1, epoch_line.substr(0, 29) + "  5  0\n");
        temp_folder folder;
        write_bytes(folder / "r8.obs", bytes);

        main_window window(program_folder());
        window.show();
        set_field(window.output_gps, folder / "r8.obs");
        window.entry_t->setText("-120");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // The whole pane is compared, so a leftover progress line or any extra message would fail
        // here.
        QCOMPARE(pane(window),
                 QString("processing started\n loading RINEX file, please be patient\n"
                         "time marks, valid: 1, invalid: 0\ntime offset [ms]: -120\n"
                         "moving events: 100%\nwriting output file\n"
                         "processing finished\n"));
        // The output name is made of the input's stem and the offset with its sign: r8 and -120
        // give r8_-120ms_offset.obs.
        const std::string out = read_bytes(folder / "r8_-120ms_offset.obs");
        QVERIFY(out.find("event manipulation: -120 [ms] offset") != std::string::npos);
        // The backup must equal the input byte for byte, inserted event included.
        QCOMPARE(read_bytes(folder / "r8_backup.obs"), bytes);
    }

    void each_warning_shows_a_box_and_clears_the_pane() {
        temp_folder folder;
        // One event line and no ordinary epoch: the file can be read, but the run finds no valid
        // event in it.
        write_bytes(folder / "marks.obs", "h\nh\nh\n> 2024 05 07 09 05 03.1000000  5  1\n");
        main_window window(program_folder());
        window.show();
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        set_field(window.output_gps, folder / "marks.obs");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // marks.obs is still selected and still has no valid event, yet this run warns about the
        // flight record. The check for that path thus comes before the events are judged.
        window.dji_chk->setChecked(true);
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        QCOMPARE(boxes.seen, QStringList({"Warning: please select observation file",
                                          "Warning: no valid events found in observation file",
                                          "Warning: please select DJI flight record file"}));
        // Tells cleanup() that the three boxes were wanted.
        expected_boxes = 3;
        QCOMPARE(pane(window), QString());
        QVERIFY(window.execute_button->isEnabled());
    }

    void the_progress_line_is_replaced_and_controls_locked_during_a_run() {
        temp_folder folder;
        std::filesystem::copy_file(example_file, folder / "f.obs");
        main_window window(program_folder());
        window.show();
        set_field(window.output_gps, folder / "f.obs");
        QList<bool> enabled_during_run;
        // Armed before the click, so it fires from the events handled inside the run. If it never
        // fired, the list would stay empty and the comparison below would fail.
        QTimer::singleShot(0, [&] {
            for (QWidget* w :
                 {static_cast<QWidget*>(window.execute_button),
                  static_cast<QWidget*>(window.output_gps),
                  static_cast<QWidget*>(window.output_dji_fr),
                  static_cast<QWidget*>(window.entry_t), static_cast<QWidget*>(window.dji_chk),
                  static_cast<QWidget*>(window.choose_pos_button),
                  static_cast<QWidget*>(window.choose_dji_fr_button),
                  static_cast<QWidget*>(window.record_time),
                  static_cast<QWidget*>(window.photos_folder),
                  static_cast<QWidget*>(window.choose_photos_button),
                  static_cast<QWidget*>(window.exit_button)})
                enabled_during_run << w->isEnabled();
        });
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // Same order as the widgets in the loop: ten locked controls, then Exit, which must stay
        // enabled because it is the way to end a run.
        QCOMPARE(enabled_during_run, QList<bool>({false, false, false, false, false, false, false,
                                                  false, false, false, true}));
        // Progress updates overwrite their line; if they were appended, the text would be counted
        // more than once.
        QCOMPARE(pane(window).count("moving events"), 1);
        QVERIFY(pane(window).contains("time marks, valid: 4, invalid: 2\nmoving events: 100%\n"));
        QVERIFY(window.execute_button->isEnabled() && window.output_gps->isEnabled());
    }

    void a_failure_shows_in_the_pane_and_the_window_stays_usable() {
        temp_folder folder;
        std::filesystem::copy_file(example_file, folder / "f.obs");
        main_window window(program_folder());
        window.show();
        set_field(window.output_gps, folder / "f.obs");
        // The offset is parsed after the run has begun, so the failure follows "processing
        // started" in the pane. Unlike a warning it opens no box and does not clear the pane:
        // expected_boxes stays 0.
        window.entry_t->setText("abc");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        QCOMPARE(pane(window),
                 QString("processing started\nrun failed: offset 'abc' is not a number\n"));
        QVERIFY(window.execute_button->isEnabled() && window.entry_t->isEnabled());
        // The same window must carry a second run through to its end, which shows that the failed
        // one left nothing locked.
        window.entry_t->setText("250");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        QVERIFY(pane(window).endsWith("processing finished\n"));
    }

    void exit_during_a_run_ends_it_and_leaves_no_output() {
        temp_folder folder;
        std::filesystem::copy_file(example_file, folder / "f.obs");
        main_window window(program_folder());
        window.show();
        set_field(window.output_gps, folder / "f.obs");
        // Must be queued before Execute is clicked, since that click does not come back until the
        // run has ended.
        QTimer::singleShot(0, [&] { QTest::mouseClick(window.exit_button, Qt::LeftButton); });
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.running());
        // The backup may or may not be there, depending on how far the run got before Exit. Any
        // other name means that output was left behind.
        for (const std::string& name : files_in(folder.path()))
            QVERIFY2(name == "f.obs" || name == "f_backup.obs", name.c_str());
    }

    void exit_during_a_hung_conversion_ends_the_converter_too() {
        // A converter that never ends, in the program folder the window is given.
        temp_folder folder;
        const std::string pid_file = folder / "converter.pid";
        // The script writes its own process id, then exec turns that same process into sleep.
        // Without exec the sleep would be a child with another id, and the check on the recorded
        // id would miss it.
        write_bytes(folder / "TXTlogToCSVtool",
                    "#!/bin/sh\necho $$ > '" + pid_file + "'\nexec sleep 600\n");
        // The script is written as a plain file and needs the execute bit before it can be
        // started.
        std::filesystem::permissions(folder / "TXTlogToCSVtool", std::filesystem::perms::owner_all);
        std::filesystem::copy_file(example_file, folder / "f.obs");
        write_bytes(folder / "rec.txt", "");
        main_window window(folder.path().string());
        window.show();
        set_field(window.output_gps, folder / "f.obs");
        set_field(window.output_dji_fr, folder / "rec.txt");
        window.dji_chk->setChecked(true);
        // Once the converter runs, the window still handles a click on Exit.
        long long converter = 0;
        QTimer poll;
        // Runs every 20 ms during the conversion. The id doubles as the flag for a click already
        // sent, so Exit is clicked once.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (converter != 0 || !exists(pid_file)) return;
            // The shell creates the file before echo fills it. Reading it while still empty fails,
            // leaves the id at 0, and the next tick tries again.
            if (!(std::ifstream(pid_file) >> converter)) return;
            QTest::mouseClick(window.exit_button, Qt::LeftButton);
        });
        poll.start(20);
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // A nonzero id proves that the converter really started and that the click on Exit came
        // while it ran.
        QVERIFY(converter != 0);
        QVERIFY(!window.isVisible());
        QVERIFY(pane(window).endsWith(" converting DJI Flight Record file, please be patient\n"));
        // Signal 0 sends nothing and just asks whether the process exists. One that had ended but
        // was not yet waited for would still give 0, so -1 shows it was reaped as well.
        QCOMPARE(::kill(pid_t(converter), 0), -1); // ended and reaped
        // An exact list, stricter than in the test above: a run stopped during conversion leaves
        // not even a backup.
        QCOMPARE(
            files_in(folder.path()),
            (std::vector<std::string>{"TXTlogToCSVtool", "converter.pid", "f.obs", "rec.txt"}));
    }

    void a_photo_run_names_its_table_and_marks_and_warns_when_no_photo_fits() {
        temp_folder folder;
        const std::filesystem::path examples = std::string(TESSIVANE_SOURCE_DIR) + "/examples";
        std::filesystem::copy_file(examples / "photo_flight.obs", folder / "photo_flight.obs");
        std::filesystem::copy_file(examples / "flight_0507.obs", folder / "other_day.obs");
        main_window window(program_folder());
        window.show();
        // Set while the observation field still shows its placeholder. The file set next is the
        // one these photos then belong to, as the "chosen for" message further down shows.
        window.photos_folder->setText(
            QString::fromStdString((examples / "photo_flight_photos").string()));
        set_field(window.output_gps, folder / "photo_flight.obs");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // 99 matched photos and 2 marks without one make 101 marks. The text after "camera clock:
        // " is left open, which is why the pane is checked in two pieces.
        QVERIFY2(
            pane(window).contains(
                "processing finished\n"
                "photos: 99, matched: 99, ambiguous: 0, without mark: 0, marks without photo: 2\n"
                "photo table written: photo_flight_photos.csv\n"
                "no photo for marks: 1, 50\n"
                "camera clock: ") &&
                pane(window).endsWith("\nnext: position photo_flight_0ms_offset.obs with RTKLIB "
                                      "(a whole trajectory, or photo_flight_0ms_offset_events.pos "
                                      "from its demo5 builds), then choose that .pos in the "
                                      "geotag row and press Geotag\n"),
            qPrintable(pane(window)));
        QVERIFY(exists(folder / "photo_flight_photos.csv"));
        // The pane shows its end: the last line is in view.
        const QRect shown = window.processing->viewport()->rect();
        // The text ends in a newline, so the last block is empty and the last written line is the
        // one before it. cursorRect() uses viewport coordinates, so the two rectangles can be
        // compared directly.
        QVERIFY(shown.contains(window.processing->cursorRect(
            QTextCursor(window.processing->document()->lastBlock().previous()))));

        // Another observation file leaves the photos out: the field shows its placeholder.
        set_field(window.output_gps, folder / "other_day.obs");
        QCOMPARE(window.photos_folder->text(), QString("no photos folder (optional)"));
        QVERIFY2(pane(window).endsWith(
                     "photos folder " +
                     QString::fromStdString((examples / "photo_flight_photos").string()) +
                     " left out: it was chosen for " +
                     QString::fromStdString(folder / "photo_flight.obs") + "\n"),
                 qPrintable(pane(window)));
        // The same photos chosen again for another day's flight: a warning line, after the
        // outputs, which stay; no box, the pane keeps what was written.
        window.photos_folder->setText(
            QString::fromStdString((examples / "photo_flight_photos").string()));
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        // This is a copy of flight_0507.obs, with 4 valid and 2 invalid marks. The numbers 1, 2,
        // 4, 5 are its four valid marks, so numbering does not close up over the invalid ones.
        QVERIFY2(pane(window).endsWith("photo table written: other_day_photos.csv\n"
                                       "no photo for marks: 1, 2, 4, 5\n"
                                       "WARNING: no photo matched a time mark: are the photos "
                                       "of this flight?\n"),
                 qPrintable(pane(window)));
        QVERIFY(pane(window).contains("processing finished\n"));
        QVERIFY(exists(folder / "other_day_0ms_offset.obs"));
        QVERIFY(exists(folder / "other_day_photos.csv"));
    }

    void choosers_fill_their_fields_and_drops_too() {
        main_window window(program_folder());
        window.show();
        QStringList asked;
        QString answer = "/data/flight.obs";
        // Replaces the real dialog. Both variables are captured by reference, so changing answer
        // later changes what the next chooser returns; an empty answer stands for Cancel.
        window.set_file_dialog(
            [&](const QString& title, const QString& folder, const QString& filters) {
                asked << title + "|" + folder + "|" + filters;
                return answer;
            });
        window.choose_pos();
        QCOMPARE(window.output_gps->text(), answer);
        // Cancel means no change: the field keeps its path, the box stays as it was.
        answer.clear();
        window.choose_pos();
        QCOMPARE(window.output_gps->text(), QString("/data/flight.obs"));
        window.choose_dji_fr();
        QVERIFY(!window.dji_chk->isChecked());
        QCOMPARE(window.output_dji_fr->text(), QString("please select DJI flight record file"));
        // The later calls still open at / although /data/flight.obs was chosen; the test counts on
        // there being no /data folder to return to.
        QCOMPARE(
            asked,
            QStringList({"...|/|obs files (*.obs);;RINEX files (*.rnx *.??o *.??O);;all files (*)",
                         "...|/|obs files (*.obs);;RINEX files (*.rnx *.??o *.??O);;all files (*)",
                         "...|/|txt files (*.txt);;csv files (*.csv);;"
                         "mrk files (*.MRK *.mrk);;all files (*)"}));

        // A file chosen in a folder that exists: the next chooser opens there.
        temp_folder flights;
        // f.obs is never created: for the folder to be remembered it is enough that the folder
        // exists.
        answer = QString::fromStdString(flights / "f.obs");
        window.choose_pos();
        answer.clear();
        window.choose_dji_fr(); // its own field holds no path: the last folder used
        QCOMPARE(asked.last(), "...|" + QString::fromStdString(flights.path().string()) +
                                   "|txt files (*.txt);;csv files (*.csv);;"
                                   "mrk files (*.MRK *.mrk);;all files (*)");

        // Starts from an unticked box, so that the tick checked below can come from the drop
        // alone.
        window.dji_chk->setChecked(false);
        // Dropped paths are sorted by extension, .obs to the observation field and .txt to the
        // flight record, and neither file needs to exist.
        window.take_dropped_files({"/data/a.obs", "/data/log.txt"});
        QCOMPARE(window.output_gps->text(), QString("/data/a.obs"));
        QCOMPARE(window.output_dji_fr->text(), QString("/data/log.txt"));
        QVERIFY(window.dji_chk->isChecked());
    }

    void the_photos_chooser_asks_for_a_folder_and_a_dropped_folder_fills_its_field() {
        main_window window(program_folder());
        window.show();
        int file_dialogs = 0;
        // Returns a usable path, so a photos chooser that wrongly asked for a file would show up
        // in both the field and the counter.
        window.set_file_dialog([&](const QString&, const QString&, const QString&) {
            ++file_dialogs;
            return QString("/data/f.obs");
        });
        QStringList asked;
        QString answer;
        window.set_folder_dialog([&](const QString& title, const QString& folder) {
            asked << title + "|" + folder;
            return answer;
        });
        // The answer is still empty here, so this is a cancelled choice and the placeholder must
        // stay.
        window.choose_photos();
        QCOMPARE(window.photos_folder->text(), QString("no photos folder (optional)"));
        answer = "/data/photos";
        QTest::mouseClick(window.choose_photos_button, Qt::LeftButton);
        QCOMPARE(window.photos_folder->text(), answer);
        // The path must reach the model too, not just the text on screen.
        QCOMPARE(window.model().photos_folder(), std::string("/data/photos"));
        QCOMPARE(asked, QStringList({"...|/", "...|/"}));
        QCOMPARE(file_dialogs, 0);

        temp_folder photos;
        // A real folder this time, unlike the made-up paths above. It must go to the photos field
        // and leave the observation field and the DJI box alone.
        window.take_dropped_files({QString::fromStdString(photos.path().string())});
        QCOMPARE(window.photos_folder->text(), QString::fromStdString(photos.path().string()));
        QVERIFY(!window.dji_chk->isChecked());
        QCOMPARE(window.output_gps->text(), QString("please select RINEX file"));
    }
};

// Creates the QApplication before the test object, whose closer starts a timer on construction.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(window_test)
#include "window_test.moc"
