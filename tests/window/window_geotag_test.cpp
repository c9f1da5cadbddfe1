// The Qt window's geotag row: where it sits, when its button is usable, and a geotag step on the
// example flight driven through its widgets.

#include "converter.hpp"
#include "main_window.hpp"
#include "test_support.hpp"
#include "window_support.hpp"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

namespace fs = std::filesystem;

// A widget's rectangle in the window's coordinates.
QRect place_in(const QWidget& window, const QWidget* widget) {
    return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
}

// Whether the pane shows its last line, and the empty one after its last line break, wholly.
bool end_in_view(QPlainTextEdit* box) {
    const QTextBlock last = box->document()->lastBlock();
    const QRect shown = box->viewport()->rect();
    return shown.contains(box->cursorRect(QTextCursor(last.previous()))) &&
           shown.contains(box->cursorRect(QTextCursor(last)));
}

// Whether the pane shows the last line that starts with start wholly.
bool line_in_view(QPlainTextEdit* box, const QString& start) {
    for (QTextBlock block = box->document()->lastBlock(); block.isValid(); block = block.previous())
        if (block.text().startsWith(start))
            return box->viewport()->rect().contains(box->cursorRect(QTextCursor(block)));
    return false;
}

void type_into(QLineEdit* field, const std::string& text) {
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(text));
}

// The example flight's observation file, its positions at the marks and its photos (as
// "photos") in folder.
void copy_example_flight(const fs::path& folder) {
    const fs::path examples = fs::path(TESSIVANE_SOURCE_DIR) / "examples";
    fs::copy_file(examples / "photo_flight.obs", folder / "photo_flight.obs");
    fs::copy_file(examples / "photo_flight_events.pos", folder / "photo_flight_events.pos");
    fs::copy(examples / "photo_flight_photos", folder / "photos");
}

} // namespace

class window_geotag_test : public QObject {
    Q_OBJECT

    message_box_closer boxes;

  private slots:
    void the_row_lies_below_the_runs_controls_inside_the_start_size() {
        main_window window(program_folder());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(580, 400));
        const QRect exit = place_in(window, window.exit_button);
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 window.events_pos, window.choose_events_pos_button, window.lever_arm,
                 window.geotag_output, window.geotag_button}) {
            const QRect r = place_in(window, w);
            QVERIFY2(r.top() > exit.bottom(), qPrintable(w->metaObject()->className()));
            QVERIFY(QRect(0, 0, 580, 400).contains(r));
        }
        // The .pos field and its chooser as a path row above; below them, side by side, the
        // lever arm, the output and the button: none covers another.
        QVERIFY(place_in(window, window.choose_events_pos_button).left() >
                place_in(window, window.events_pos).right());
        QCOMPARE(place_in(window, window.events_pos).left(),
                 place_in(window, window.output_gps).left());
        QCOMPARE(window.events_pos->width(), window.output_gps->width());
        const QWidget* row[] = {window.lever_arm, window.geotag_output, window.geotag_button};
        for (std::size_t i = 0; i < std::size(row); ++i) {
            QVERIFY(place_in(window, row[i]).top() >
                    place_in(window, window.choose_events_pos_button).bottom());
            if (i > 0)
                QVERIFY(place_in(window, row[i]).left() > place_in(window, row[i - 1]).right());
        }
        // Its whole placeholder shows, as the lever arm's does.
        QVERIFY(window.events_pos->fontMetrics().horizontalAdvance(window.events_pos->text()) <=
                window.events_pos->contentsRect().width() - 4);
        QCOMPARE(window.lever_arm->text(), QString("lever arm F,R,D [m]"));
        // Its whole placeholder shows: the field is wide enough for it.
        QVERIFY2(window.lever_arm->fontMetrics().horizontalAdvance(window.lever_arm->text()) <=
                     window.lever_arm->contentsRect().width() - 4,
                 qPrintable(QString::number(window.lever_arm->fontMetrics().horizontalAdvance(
                                window.lever_arm->text())) +
                            " in " + QString::number(window.lever_arm->contentsRect().width())));
        QCOMPARE(window.events_pos->text(), QString("please select positioning result (.pos)"));
        QCOMPARE(window.geotag_output->count(), 6);
        QCOMPARE(window.geotag_output->itemText(1), QString("geo.txt"));
        QCOMPARE(window.geotag_button->text(), QString("Geotag"));
        QVERIFY(!window.geotag_button->isEnabled());

        // The row's field grows across with the window, as the path fields above it.
        const int field = window.events_pos->width();
        const int path = window.output_gps->width();
        window.resize(580 + 150, 400 + 50);
        QTRY_COMPARE(window.output_gps->width(), path + 150);
        QCOMPARE(window.events_pos->width(), field + 150);
        QVERIFY(place_in(window, window.geotag_button).right() < window.width());
    }

    void the_button_geotags_the_example_flight_beside_the_pos() {
        temp_folder folder;
        copy_example_flight(folder.path());

        main_window window(program_folder());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        type_into(window.output_gps, folder / "photo_flight.obs");
        type_into(window.photos_folder, folder / "photos");
        QVERIFY(!window.geotag_button->isEnabled());
        type_into(window.events_pos, folder / "photo_flight_events.pos");
        QVERIFY(window.geotag_button->isEnabled());
        window.geotag_output->setCurrentIndex(1);
        QCOMPARE(window.model().geotag_format(), std::string("odm"));

        QTest::mouseClick(window.geotag_button, Qt::LeftButton);
        const std::string written = folder / "photo_flight_events_geo.txt";
        QVERIFY(fs::exists(written));
        QVERIFY(read_bytes(written).starts_with("EPSG:4326"));
        const QString shown = pane(window);
        QVERIFY2(shown.contains("positions given: 97 of 99 photos\n"), qPrintable(shown));
        QVERIFY(shown.contains("no position: DJI_0034.JPG, DJI_0065.JPG\n"));
        QVERIFY(shown.contains("OpenDroneMap's geo.txt of 97 photos written to " +
                               QString::fromStdString(written)));
        QVERIFY(shown.endsWith("no position: DJI_0034.JPG, DJI_0065.JPG\n"));
        QVERIFY(window.geotag_button->isEnabled());
        QVERIFY(boxes.seen.isEmpty());

        // The lever arm typed into its field reaches the step, which turns it by the course over
        // ground of the events either side of each mark.
        type_into(window.lever_arm, "0.05,0,0.12");
        QCOMPARE(window.model().lever_arm_text(), std::string("0.05,0,0.12"));
        QTest::mouseClick(window.geotag_button, Qt::LeftButton);
        QVERIFY(pane(window).contains("97 by the course over ground\n"));
        // One that does not read is a warning.
        type_into(window.lever_arm, "5 cm");
        QTest::mouseClick(window.geotag_button, Qt::LeftButton);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(pane(window).endsWith("geotagging stopped, nothing written\n"));

        // Chosen with its chooser, the .pos fills the row's field.
        window.set_file_dialog([&](const QString&, const QString&, const QString& filters) {
            return filters.startsWith("pos files (*.pos)") ? QString("/data/f_events.pos")
                                                           : QString();
        });
        QTest::mouseClick(window.choose_events_pos_button, Qt::LeftButton);
        QCOMPARE(window.events_pos->text(), QString("/data/f_events.pos"));
    }

    // At the start size the pane holds five lines; a run's last lines, the camera clock and the
    // next step after the photo lines, and the geotag step's are what the user wants to read.
    void the_pane_shows_its_end_after_a_run_with_photos_and_after_geotag() {
        temp_folder folder;
        copy_example_flight(folder.path());
        main_window window(program_folder());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        type_into(window.output_gps, folder / "photo_flight.obs");
        type_into(window.photos_folder, folder / "photos");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);
        QVERIFY(pane(window).contains("photos: 99"));
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) QCoreApplication::processEvents();
            QVERIFY2(end_in_view(window.processing), qPrintable(pane(window)));
            QVERIFY(line_in_view(window.processing, "camera clock: "));
        }
        type_into(window.events_pos, folder / "photo_flight_events.pos");
        QTest::mouseClick(window.geotag_button, Qt::LeftButton);
        QVERIFY(pane(window).contains("positions given: "));
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) QCoreApplication::processEvents();
            QVERIFY2(end_in_view(window.processing), qPrintable(pane(window)));
            QVERIFY(line_in_view(window.processing, "reference CSV of 97 photos written to "));
        }
    }
};

QTEST_MAIN(window_geotag_test)
#include "window_geotag_test.moc"
