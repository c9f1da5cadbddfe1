// The window as a user drives it with keyboard and mouse: path fields, focus, the status pane.

#include "converter.hpp"
#include "main_window.hpp"
#include "test_support.hpp"
#include "window_support.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <array>
#include <filesystem>

using namespace tessivane;
using namespace tessivane::testing;

namespace {

QString text_of(path_field* field) {
    return field->text();
}

void set_text(path_field* field, const QString& text) {
    field->setText(text);
}

QString selected_text(path_field* field) {
    return field->selectedText();
}

// What the field shows, as pixels, once it has no keyboard focus (no blinking cursor).
QImage rendering(path_field* field) {
    field->clearFocus();
    return field->grab().toImage();
}

// Shows a window and makes it the active one, so keyboard focus works as for a user.
void show_active(main_window& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class window_input_test : public QObject {
    Q_OBJECT

    message_box_closer boxes;

  private slots:
    void init() { boxes.seen.clear(); }
    void cleanup() { QCOMPARE(boxes.seen, QStringList()); }

    void path_fields_take_no_line_breaks_and_always_show_their_text_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("observation") << 0;
        QTest::newRow("flight record") << 1;
        QTest::newRow("photos") << 2;
    }
    void path_fields_take_no_line_breaks_and_always_show_their_text() {
        QFETCH(int, which);
        const auto field_of = [which](main_window& w) {
            return std::array{w.output_gps, w.output_dji_fr, w.photos_folder}[std::size_t(which)];
        };
        main_window window(program_folder());
        show_active(window);
        path_field* field = field_of(window);
        main_window reference(program_folder());
        reference.show();
        path_field* same = field_of(reference);

        // Return, then BackSpace: one line all along, shown as any field holding that text.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "abc");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(text_of(field), QString("ab"));
        set_text(same, "ab");
        QCOMPARE(rendering(field), rendering(same));

        // A pasted path loses its line breaks as it is pasted.
        for (const QString& pasted : {QString("/data/f.obs\n"), QString("/da\r\nta/f.obs\r")}) {
            QApplication::clipboard()->setText(pasted);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(text_of(field), QString("/data/f.obs"));
            set_text(same, "/data/f.obs");
            QCOMPARE(rendering(field), rendering(same));
        }
    }

    void a_placeholder_is_selected_when_its_field_gets_focus() {
        main_window window(program_folder());
        show_active(window);
        // By mouse: typing replaces the placeholder.
        QTest::mouseClick(window.output_gps, Qt::LeftButton);
        QCOMPARE(selected_text(window.output_gps), QString("please select RINEX file"));
        QTest::keyClicks(window.output_gps, "/data/f.obs");
        QCOMPARE(text_of(window.output_gps), QString("/data/f.obs"));
        // A field holding a path keeps the click's cursor: no selection.
        window.dji_chk->setFocus();
        QTest::mouseClick(window.output_gps, Qt::LeftButton);
        QCOMPARE(selected_text(window.output_gps), QString());
        // By keyboard: Tab goes from the check box to the record's field, over the record time
        // once the box is ticked.
        window.dji_chk->setFocus();
        QTest::keyClick(window.dji_chk, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.output_dji_fr);
        window.dji_chk->setFocus();
        QTest::keyClick(window.dji_chk, Qt::Key_Space);
        QVERIFY(window.dji_chk->isChecked());
        QTest::keyClick(window.dji_chk, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.record_time);
        QTest::keyClick(window.record_time, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.output_dji_fr);
        QCOMPARE(selected_text(window.output_dji_fr),
                 QString("please select DJI flight record file"));
        QTest::keyClicks(window.output_dji_fr, "/data/log.txt");
        QCOMPARE(text_of(window.output_dji_fr), QString("/data/log.txt"));
    }

    void the_photos_row_is_below_the_record_row_in_its_columns_and_in_the_tab_order() {
        main_window window(program_folder());
        show_active(window);
        const auto at = [&](QWidget* w) {
            return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
        };
        const QRect record = at(window.output_dji_fr),
                    record_button = at(window.choose_dji_fr_button);
        const QRect photos = at(window.photos_folder),
                    photos_button = at(window.choose_photos_button);
        const QRect offset = at(window.entry_t);
        // The record row's twin, right below it and above the offset.
        QCOMPARE(photos.x(), record.x());
        QCOMPARE(photos.size(), record.size());
        QCOMPARE(photos_button.x(), record_button.x());
        QCOMPARE(photos_button.size(), record_button.size());
        QVERIFY(photos.top() > record_button.bottom() &&
                photos_button.top() > record_button.bottom());
        QVERIFY(offset.top() > photos.bottom() && offset.top() > photos_button.bottom());
        QVERIFY(at(window.processing).top() > offset.bottom());
        // Tab: from the record's chooser into the photos field (its placeholder selected, so typing
        // replaces it), on to its chooser and to the offset.
        window.choose_dji_fr_button->setFocus();
        QTest::keyClick(window.choose_dji_fr_button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.photos_folder);
        QCOMPARE(selected_text(window.photos_folder), QString("no photos folder (optional)"));
        QTest::keyClicks(window.photos_folder, "/data/photos");
        QCOMPARE(window.model().photos_folder(), std::string("/data/photos"));
        QTest::keyClick(window.photos_folder, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.choose_photos_button);
        QTest::keyClick(window.choose_photos_button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.entry_t);
    }

    void the_record_time_is_chosen_with_keys_beside_the_check_box() {
        main_window window(program_folder());
        show_active(window);
        QCOMPARE(window.record_time->currentText(), QString("as the file says"));
        QCOMPARE(window.record_time->count(), int(window_model::record_time_choices().size()));
        // Usable only with the box ticked: it is for the flight record alone.
        QVERIFY(!window.record_time->isEnabled());
        QTest::mouseClick(window.dji_chk, Qt::LeftButton);
        QVERIFY(window.record_time->isEnabled());
        QTest::mouseClick(window.dji_chk, Qt::LeftButton);
        QVERIFY(!window.record_time->isEnabled());
        QTest::mouseClick(window.dji_chk, Qt::LeftButton);
        window.record_time->setFocus();
        QTest::keyClick(window.record_time, Qt::Key_Down);
        QTest::keyClick(window.record_time, Qt::Key_Down);
        QCOMPARE(window.record_time->currentText(), QString("UTC"));
        QCOMPARE(window.model().record_time_text(), std::string("UTC"));
        // Beside the check box, right of it, and no row grows for it.
        const QRect check = window.dji_chk->geometry(), choice = window.record_time->geometry();
        const QPoint check_at = window.dji_chk->mapTo(&window, QPoint(0, 0));
        const QPoint choice_at = window.record_time->mapTo(&window, QPoint(0, 0));
        QVERIFY(choice_at.x() > check_at.x() + check.width());
        QVERIFY(choice_at.y() < window.output_dji_fr->mapTo(&window, QPoint(0, 0)).y());
        QVERIFY(choice_at.y() + choice.height() > check_at.y()); // on the check box's row
    }

    void the_path_fields_and_the_pane_grow_with_the_window_and_nothing_else_does() {
        main_window window(program_folder());
        show_active(window);
        const QList<QWidget*> fields = {window.output_gps, window.output_dji_fr,
                                        window.photos_folder};
        const QList<QWidget*> fixed = {window.choose_pos_button,    window.dji_chk,
                                       window.record_time,          window.choose_dji_fr_button,
                                       window.choose_photos_button, window.entry_t,
                                       window.execute_button,       window.exit_button};
        // Where each control is inside the window.
        const auto places = [&] {
            QMap<QWidget*, QRect> all;
            for (QWidget* w : fields + fixed + QList<QWidget*>{window.processing})
                all[w] = QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
            return all;
        };
        QCOMPARE(window.size(), QSize(580, 400));
        const QMap<QWidget*, QRect> start = places();
        // A little wider first: at the start size a toolkit with wide fonts may squeeze a row.
        window.resize(580 + 200, 400 + 100);
        QCoreApplication::processEvents();
        const QMap<QWidget*, QRect> wide = places();
        for (QWidget* w : fields + QList<QWidget*>{window.processing})
            QCOMPARE(wide[w].width(), start[w].width() + 200);
        QCOMPARE(wide[window.processing].height(), start[window.processing].height() + 100);

        const int across = 520, down = 360;
        window.resize(580 + 200 + across, 400 + 100 + down);
        QCoreApplication::processEvents();
        QMap<QWidget*, QRect> grown = places();
        // The fields and the pane take all the new room, in place.
        for (QWidget* w : fields) {
            QCOMPARE(grown[w].topLeft(), wide[w].topLeft());
            QCOMPARE(grown[w].size(), wide[w].size() + QSize(across, 0));
        }
        QCOMPARE(grown[window.processing].topLeft(), wide[window.processing].topLeft());
        QCOMPARE(grown[window.processing].size(),
                 wide[window.processing].size() + QSize(across, down));
        // Everything else keeps its size; the choosers stay beside their fields, the record time
        // at the pane's right end, the buttons below the pane, the offset where it was.
        for (QWidget* w : fixed)
            QVERIFY2(grown[w].size() == wide[w].size(), w->metaObject()->className());
        for (QWidget* w : {static_cast<QWidget*>(window.choose_pos_button),
                           static_cast<QWidget*>(window.choose_dji_fr_button),
                           static_cast<QWidget*>(window.choose_photos_button),
                           static_cast<QWidget*>(window.record_time)})
            QCOMPARE(grown[w].topLeft(), wide[w].topLeft() + QPoint(across, 0));
        // Execute and Exit keep their place below the pane's right end.
        for (QWidget* w : {window.execute_button, window.exit_button}) {
            QCOMPARE(grown[w].topLeft(), wide[w].topLeft() + QPoint(across, down));
            QCOMPARE(grown[window.processing].right() - grown[w].left(),
                     wide[window.processing].right() - wide[w].left());
            QVERIFY(grown[w].top() > grown[window.processing].bottom());
            QVERIFY(grown[w].bottom() < window.height());
        }
        QCOMPARE(grown[window.entry_t], wide[window.entry_t]);
        QCOMPARE(grown[window.dji_chk], wide[window.dji_chk]);

        // Maximised it grows the same way; back at the start size all is as it was.
        window.showMaximized();
        QCoreApplication::processEvents();
        QCOMPARE(window.output_gps->width(),
                 start[window.output_gps].width() + window.width() - 580);
        window.showNormal();
        window.resize(580, 400);
        QCoreApplication::processEvents();
        QCOMPARE(places(), start);
        // Made as small as it goes, the fields and the pane keep their start size.
        window.resize(1, 1);
        QCoreApplication::processEvents();
        QCOMPARE(window.size(), window.minimumSize());
        const QMap<QWidget*, QRect> small = places();
        for (QWidget* w : fields + QList<QWidget*>{window.processing})
            QCOMPARE(small[w], start[w]);
    }

    void a_run_keeps_focus_off_exit_and_gives_it_back() {
        temp_folder folder;
        std::filesystem::copy_file(example_file, folder / "f.obs");
        main_window window(program_folder());
        show_active(window);
        set_text(window.output_gps, QString::fromStdString(folder / "f.obs"));
        window.execute_button->setFocus();
        // During the run the user presses Space again, wherever the focus now is.
        QWidget* focus_during_run = nullptr;
        QTimer::singleShot(0, [&] {
            focus_during_run = QApplication::focusWidget();
            QTest::keyClick(focus_during_run ? focus_during_run : &window, Qt::Key_Space);
        });
        QTest::keyClick(window.execute_button, Qt::Key_Space);
        QVERIFY(focus_during_run != window.exit_button);
        QVERIFY(window.isVisible());
        QVERIFY(pane(window).endsWith("processing finished\n"));
        QCOMPARE(QApplication::focusWidget(), window.execute_button);

        // Space once more runs again.
        std::filesystem::remove(folder / "f_0ms_offset.obs");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(window.isVisible());
        QVERIFY(std::filesystem::exists(folder / "f_0ms_offset.obs"));
        QCOMPARE(QApplication::focusWidget(), window.execute_button);
    }

    // The pane is the run's report: typing and pasting change nothing; its text is selected and
    // copied as before, and its colours stay.
    void the_pane_takes_no_typing_but_its_text_is_copied() {
        main_window window(program_folder());
        show_active(window);
        window.model().append_status("processing finished\n");
        const QImage before = window.processing->grab().toImage();
        window.processing->setFocus();
        QTest::keyClicks(window.processing, "typed");
        QTest::keyClick(window.processing, Qt::Key_Return);
        QApplication::clipboard()->setText("pasted");
        QTest::keyClick(window.processing, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pane(window), QString("processing finished\n"));
        QCOMPARE(window.model().pane(), std::string("processing finished\n"));
        QTest::keyClick(window.processing, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.processing, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("processing finished\n"));
        window.processing->clearFocus();
        window.processing->moveCursor(QTextCursor::Start);
        QCOMPARE(window.processing->grab().toImage(), before);
    }

    // A file dropped on the pane is dropped on the window: it fills its field, the pane stays.
    void a_file_dropped_on_the_pane_fills_its_field() {
        main_window window(program_folder());
        show_active(window);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/data/a.obs")});
        QWidget* target = window.processing->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(text_of(window.output_gps), QString("/data/a.obs"));
        QCOMPARE(pane(window), QString());
    }

    void a_long_failure_line_can_be_scrolled_to_and_the_end_stays_in_view() {
        temp_folder folder;
        std::filesystem::copy_file(example_file, folder / "flight_0507_camera_events.obs");
        // The output's name is taken by a folder, so the run fails after its progress lines.
        std::filesystem::create_directory(folder / "flight_0507_camera_events_250ms_offset.obs");
        main_window window(program_folder());
        show_active(window);
        const QSize pane_size = window.processing->size();
        set_text(window.output_gps,
                 QString::fromStdString(folder / "flight_0507_camera_events.obs"));
        window.entry_t->setText("250");
        QTest::mouseClick(window.execute_button, Qt::LeftButton);

        QPlainTextEdit* box = window.processing;
        QVERIFY(pane(window).contains("\nrun failed: cannot write "));
        // As the window is now, and once the event loop has had its turn.
        for (int turn = 0; turn < 2; ++turn) {
            if (turn == 1) QCoreApplication::processEvents();
            QCOMPARE(box->size(), pane_size);
            // The long line is wrapped at the pane's width: nothing to scroll across to.
            QVERIFY(!box->horizontalScrollBar()->isVisible());
            // The failure line, from its start to its end, and the empty line after it are
            // wholly in the visible part.
            const QTextBlock last = box->document()->lastBlock();
            const QTextBlock failure = last.previous();
            QVERIFY(failure.text().startsWith("run failed: "));
            QVERIFY(failure.layout()->lineCount() > 1);
            const QRect shown = box->viewport()->rect();
            QTextCursor failure_end(failure);
            failure_end.movePosition(QTextCursor::EndOfBlock);
            QVERIFY(shown.contains(box->cursorRect(QTextCursor(failure))));
            QVERIFY(shown.contains(box->cursorRect(failure_end)));
            QVERIFY(shown.contains(box->cursorRect(QTextCursor(last))));
        }
    }

    void the_pane_shows_five_lines_at_the_start_size() {
        main_window window(program_folder());
        show_active(window);
        QCOMPARE(window.size(), QSize(580, 400));
        // Five lines as a run writes them, each with its line break, and the pane at its end.
        window.model().append_status("1\n2\n3\n4\n5\n");
        window.model().show_status_end();
        QCoreApplication::processEvents();
        QPlainTextEdit* box = window.processing;
        QVERIFY(!box->horizontalScrollBar()->isVisible());
        const QRect shown = box->viewport()->rect();
        const QTextBlock empty_last = box->document()->lastBlock();
        QCOMPARE(empty_last.previous().text(), QString("5"));
        QVERIFY(shown.contains(box->cursorRect(QTextCursor(box->document()->firstBlock()))));
        QVERIFY(shown.contains(box->cursorRect(QTextCursor(empty_last))));
    }

    void a_path_field_emptied_by_hand_shows_its_placeholder() {
        main_window window(program_folder());
        show_active(window);
        set_text(window.photos_folder, "/data/photos");
        window.photos_folder->setFocus();
        QTest::keyClick(window.photos_folder, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.photos_folder, Qt::Key_Backspace);
        QCOMPARE(text_of(window.photos_folder), QString("no photos folder (optional)"));
        QCOMPARE(selected_text(window.photos_folder), QString("no photos folder (optional)"));
        QCOMPARE(window.model().photos_folder(), std::string());
        // Typing replaces it.
        QTest::keyClicks(window.photos_folder, "/data/more");
        QCOMPARE(text_of(window.photos_folder), QString("/data/more"));
        QCOMPARE(window.model().photos_folder(), std::string("/data/more"));
    }
};

QTEST_MAIN(window_input_test)
#include "window_input_test.moc"
