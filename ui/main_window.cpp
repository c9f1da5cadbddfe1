#include "main_window.hpp"

#include "converter.hpp"
#include "header_comment.hpp"
#include "process.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <iostream>

namespace tessivane {

main_window::main_window(std::string script_path) : script_path_(std::move(script_path)) {
    setWindowTitle("Tessivane");
    resize(580, 400);
    setAcceptDrops(true);
    build_widgets();
    output_gps->setText(output_gps->placeholder());
    output_dji_fr->setText(output_dji_fr->placeholder());
    if (!converter_beside_program(script_path_)) processing->setPlainText(converter_missing_line);
    open_file_ = [this](const QString& title, const QString& folder, const QString& filters) {
        return QFileDialog::getOpenFileName(this, title, folder, filters);
    };
    connect(choose_pos_button, &QPushButton::clicked, this, [this] { choose_pos(); });
    connect(choose_dji_fr_button, &QPushButton::clicked, this, [this] { choose_dji_fr(); });
    connect(execute_button, &QPushButton::clicked, this, [this] { execute(); });
    connect(exit_button, &QPushButton::clicked, this, [this] { close_root(); });
}

void main_window::choose_pos() {
    const QString path = open_file_("...", "/", "obs files (*.obs);;all files (*)");
    output_gps->setText(path);
}

void main_window::choose_dji_fr() {
    const QString path = open_file_(
        "...", "/", "txt files (*.txt);;csv files (*.csv);;mrk files (*.MRK *.mrk);;all files (*)");
    dji_chk->setChecked(true);
    output_dji_fr->setText(path);
}

void main_window::close_root() {
    if (running_)
        quit_requested_ = true; // the run ends at its next pump, then the window closes
    else
        close();
}

void main_window::closeEvent(QCloseEvent* event) {
    if (!running_) {
        event->accept();
        return;
    }
    quit_requested_ = true;
    event->ignore();
}

void main_window::execute() {
    if (running_) return;
    running_ = true;
    // The focus waits on the window itself: were it left on a control that the run disables, it
    // would move on to Exit, and the next Space would end the program.
    const QPointer<QWidget> had_focus = focusWidget();
    setFocus(Qt::OtherFocusReason);
    set_inputs_enabled(false);
    const run_context context{script_path_, local_time_now};
    try {
        process(*this, context);
    } catch (const run_cancelled&) {
    } catch (const std::exception& e) {
        // The pane already shows the failure; the description also goes to stderr.
        std::cerr << "error: " << e.what() << std::endl;
    }
    running_ = false;
    set_inputs_enabled(true);
    if (quit_requested_) {
        close();
        return;
    }
    show_status_end();
    // Unless the user has put it elsewhere during the run, the focus goes back where it was.
    if (had_focus && had_focus->isEnabled() && (!focusWidget() || focusWidget() == this))
        had_focus->setFocus(Qt::OtherFocusReason);
}

void main_window::set_inputs_enabled(bool enabled) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{output_gps, output_dji_fr, dji_chk, entry_t,
                                         choose_pos_button, choose_dji_fr_button, execute_button})
        widget->setEnabled(enabled);
}

void main_window::clear_status() {
    processing->clear();
}

void main_window::append_status(std::string_view text) {
    QTextCursor cursor(processing->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void main_window::replace_last_status_line(std::string_view text) {
    QTextCursor cursor(processing->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    if (cursor.anchor() > 0 && cursor.position() > 0)
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n" + QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void main_window::show_status_end() {
    // A scroll bar appears or goes only on a queued call; it must be in place first, or it would
    // cover the last line.
    QCoreApplication::sendPostedEvents(processing, QEvent::MetaCall);
    // The starts of the last lines: a long line is read on by scrolling right.
    processing->horizontalScrollBar()->setValue(0);
    processing->verticalScrollBar()->setValue(processing->verticalScrollBar()->maximum());
}

void main_window::pump_events() {
    QApplication::processEvents();
    if (quit_requested_) throw run_cancelled();
}

void main_window::show_warning(std::string_view message) {
    QMessageBox::information(this, "Warning",
                             QString::fromUtf8(message.data(), qsizetype(message.size())));
}

std::string main_window::observation_path() {
    return output_gps->text().toStdString();
}

std::string main_window::flight_record_path() {
    return output_dji_fr->text().toStdString();
}

bool main_window::flight_record_mode() {
    return dji_chk->isChecked();
}

std::string main_window::offset_text() {
    return entry_t->text().toStdString();
}

void main_window::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !running_) event->acceptProposedAction();
}

void main_window::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    take_dropped_files(paths);
    event->acceptProposedAction();
}

void main_window::take_dropped_files(const QStringList& paths) {
    if (running_) return;
    for (const QString& path : paths) {
        if (path.endsWith(".obs")) {
            output_gps->setText(path);
        } else {
            output_dji_fr->setText(path);
            dji_chk->setChecked(true);
        }
    }
}

} // namespace tessivane
