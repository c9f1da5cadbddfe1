/*
 * Joins the Qt widgets to the window model in both directions. Signals, drops, resizing and
 * closing come in from Qt, and what concerns the run or the contents goes on to model_; the model
 * answers through the window_face methods, which change the widgets. Qt signals a change made by
 * code just as one made by the user, so drawing_ is set around such changes and the forwarding
 * handlers stay silent meanwhile. Widgets are built first, then the model, then the connections,
 * whose handlers use both.
 */
#include "main_window.hpp"

#include "window_layout.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace tessivane {

namespace {

// The length goes along because a string_view need not end in a null character.
QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Qt's form of a dialog's filters: "obs files (*.obs);;all files (*)".
QString qt_filters(const std::vector<file_filter>& filters) {
    QStringList parts;
    for (const file_filter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns << qt_text(pattern);
        parts << qt_text(filter.name) + " (" + patterns.join(' ') + ")";
    }
    // A single filter gets no separator, and an empty list gives an empty text.
    return parts.join(";;");
}

} // namespace

main_window::main_window(std::string script_path) {
    setWindowTitle("Tessivane");
    // Done before there is a grid: Qt holds back the resize event of a hidden window until it is
    // shown, and resizeEvent needs the built layout.
    resize(start_width, start_height);
    setAcceptDrops(true);
    build_widgets();
    // The dialogs are kept as functions so that set_file_dialog and set_folder_dialog can replace
    // them. Both give an empty text when cancelled.
    open_file_ = [this](const QString& title, const QString& folder, const QString& filters) {
        return QFileDialog::getOpenFileName(this, title, folder, filters);
    };
    open_folder_ = [this](const QString& title, const QString& folder) {
        return QFileDialog::getExistingDirectory(this, title, folder);
    };
    // window_face is a private base, so the conversion has to be made here, inside the class;
    // make_unique could not make it. The widgets exist by now, since the model reaches them
    // through this face.
    model_ =
        std::make_unique<window_model>(static_cast<window_face&>(*this), std::move(script_path));
    connect_controls();
}

void main_window::connect_controls() {
    const auto forward_text = [this](QLineEdit* field, control which) {
        // textChanged, unlike textEdited, also comes from setText, hence the check of drawing_.
        // Without it, text shown for the model would return to it as the user's edit.
        connect(field, &QLineEdit::textChanged, this, [this, which](const QString& text) {
            if (!drawing_) model_->text_edited(which, text.toStdString());
        });
    };
    forward_text(output_gps, control::observation_field);
    forward_text(output_dji_fr, control::record_field);
    forward_text(photos_folder, control::photos_field);
    forward_text(entry_t, control::offset_field);
    forward_text(events_pos, control::pos_field);
    forward_text(lever_arm, control::lever_arm_field);
    // The path fields only: entry_t is a plain QLineEdit and has neither on_focus nor on_click.
    for (const auto& [field, which] : {std::pair{output_gps, control::observation_field},
                                       std::pair{output_dji_fr, control::record_field},
                                       std::pair{photos_folder, control::photos_field},
                                       std::pair{events_pos, control::pos_field},
                                       std::pair{lever_arm, control::lever_arm_field}}) {
        // which is copied into the handler, as the loop's own variable is gone by the time the
        // handler runs.
        field->on_focus = [this, which = which](bool by_click) {
            model_->field_focused(which, by_click);
        };
        field->on_click = [this, which = which](bool selected) {
            model_->field_clicked(which, selected);
        };
        // A file dropped on a field is dropped on the window.
        field->setAcceptDrops(false);
    }
    processing->setAcceptDrops(false); // and so is one dropped on the pane
    processing->viewport()->setAcceptDrops(false);
    connect(dji_chk, &QCheckBox::toggled, this, [this](bool checked) {
        if (!drawing_) model_->check_toggled(checked);
    });
    // Qt gives index -1 when nothing is chosen; cast to size_t it would become a huge index.
    connect(record_time, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!drawing_ && index >= 0) model_->record_time_chosen(std::size_t(index));
    });
    connect(processing, &QPlainTextEdit::textChanged, this, [this] {
        if (!drawing_) model_->pane_edited(processing->toPlainText().toStdString());
    });
    connect(choose_pos_button, &QPushButton::clicked, this, [this] { choose_pos(); });
    connect(choose_dji_fr_button, &QPushButton::clicked, this, [this] { choose_dji_fr(); });
    connect(choose_photos_button, &QPushButton::clicked, this, [this] { choose_photos(); });
    connect(execute_button, &QPushButton::clicked, this, [this] { execute(); });
    connect(exit_button, &QPushButton::clicked, this, [this] { close_root(); });
    connect(geotag_output, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!drawing_ && index >= 0) model_->geotag_output_chosen(std::size_t(index));
    });
    connect(choose_events_pos_button, &QPushButton::clicked, this, [this] { choose_events_pos(); });
    connect(geotag_button, &QPushButton::clicked, this, [this] { geotag(); });
}

// Callers use the result unchecked and cast it to the kind of widget they expect, so a new control
// needs its case here and its entry in the list in focused(). The nullptr is reached only by a
// value that is none of the cases.
QWidget* main_window::widget_of(control which) const {
    switch (which) {
    case control::observation_field:
        return output_gps;
    case control::observation_chooser:
        return choose_pos_button;
    case control::record_check:
        return dji_chk;
    case control::record_field:
        return output_dji_fr;
    case control::record_chooser:
        return choose_dji_fr_button;
    case control::record_time_choice:
        return record_time;
    case control::photos_field:
        return photos_folder;
    case control::photos_chooser:
        return choose_photos_button;
    case control::offset_field:
        return entry_t;
    case control::status_pane:
        return processing;
    case control::execute:
        return execute_button;
    case control::exit:
        return exit_button;
    case control::pos_field:
        return events_pos;
    case control::pos_chooser:
        return choose_events_pos_button;
    case control::lever_arm_field:
        return lever_arm;
    case control::geotag_output_choice:
        return geotag_output;
    case control::geotag:
        return geotag_button;
    }
    return nullptr;
}

void main_window::take_dropped_files(const QStringList& paths) {
    std::vector<std::string> dropped;
    for (const QString& path : paths)
        dropped.push_back(path.toStdString());
    model_->files_dropped(dropped);
}

// The model decides whether the window may close; an ignored event leaves it open. close_window()
// comes through here too.
void main_window::closeEvent(QCloseEvent* event) {
    if (model_->close_requested())
        event->accept();
    else
        event->ignore();
}

void main_window::resizeEvent(QResizeEvent* event) {
    // The path fields' last column, as wide as at the start size plus all of the growth: so
    // everything right of it moves by just the growth and nothing left of it moves, however the
    // grid spreads the room of cells that span columns. Its start width is the grid's own with
    // the fields and the pane at their start size, laid out at once (the padded cells first), so
    // that the window is never shown half grown.
    auto* grid = static_cast<QGridLayout*>(layout());
    // Sets the growth on all widgets that take part. The padded cells have layouts of their own,
    // which are activated before the grid so that it computes with their new sizes instead of
    // waiting for a queued layout request.
    const auto lay_out = [&](int across, int down, int column_width) {
        for (path_field* field : {output_gps, output_dji_fr, photos_folder, events_pos})
            field->setFixedWidth(field_width_ + across);
        processing->setFixedSize(pane_size_ + QSize(across, down));
        run_buttons_shift_->setFixedWidth(across);
        grid->setColumnMinimumWidth(growth_column, column_width);
        for (QWidget* grown :
             {static_cast<QWidget*>(output_gps), static_cast<QWidget*>(output_dji_fr),
              static_cast<QWidget*>(photos_folder), static_cast<QWidget*>(processing),
              static_cast<QWidget*>(events_pos), run_buttons_shift_})
            grown->parentWidget()->layout()->activate();
        grid->activate();
    };
    const growth more = growth_beyond_start(width(), height(), start_width, start_height);
    // Back to the start size first, at every resize: otherwise cellRect below would measure a
    // column already widened by the last resize, and the growth would add up. With a column 30
    // wide at the start and a growth of 40 across, the fields become 40 wider and the column's
    // minimum 70.
    lay_out(0, 0, 0);
    if (more.across > 0 || more.down > 0)
        lay_out(more.across, more.down, grid->cellRect(4, growth_column).width() + more.across);
    QWidget::resizeEvent(event);
}

void main_window::dragEnterEvent(QDragEnterEvent* event) {
    // Qt sends no drop for a drag that is not accepted here, so files are turned away while a run
    // is on.
    if (event->mimeData()->hasUrls() && !model_->running()) event->acceptProposedAction();
}

void main_window::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Links that are not local files are left out; if none remains, the model still gets the empty
    // list.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    take_dropped_files(paths);
    event->acceptProposedAction();
}

// Only for controls whose widget is a QLineEdit, as the cast is unchecked. setText signals before
// it returns, so the flag need only be set around it.
void main_window::show_text(control field, std::string_view text) {
    auto* edit = static_cast<QLineEdit*>(widget_of(field));
    drawing_ = true;
    edit->setText(qt_text(text));
    drawing_ = false;
}

void main_window::show_checked(bool checked) {
    drawing_ = true;
    dji_chk->setChecked(checked);
    drawing_ = false;
}

// Only for the two choices, whose widgets are combo boxes.
void main_window::show_choice(control choice, std::size_t index) {
    drawing_ = true;
    static_cast<QComboBox*>(widget_of(choice))->setCurrentIndex(int(index));
    drawing_ = false;
}

void main_window::show_pane(std::string_view text) {
    // Only what changed at the end is rewritten, so the view stays where it was.
    const QString now = qt_text(text);
    const QString shown = processing->toPlainText();
    // Length of the common start, which also serves as a cursor position, since a line break
    // counts as one in both. From "abc" to "abd" it is 2: "c" is selected and replaced by "d". For
    // text that was only added to, nothing is removed.
    qsizetype same = 0;
    while (same < shown.size() && same < now.size() && shown[same] == now[same])
        ++same;
    drawing_ = true;
    QTextCursor cursor(processing->document());
    cursor.setPosition(int(same));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(now.mid(same));
    drawing_ = false;
}

void main_window::show_pane_end() {
    // A scroll bar appears or goes only on a queued call; it must be in place first, or it would
    // cover the last line.
    QCoreApplication::sendPostedEvents(processing, QEvent::MetaCall);
    // The starts of the last lines: a long line is read on by scrolling right.
    processing->horizontalScrollBar()->setValue(0);
    QScrollBar* lines = processing->verticalScrollBar();
    lines->setValue(lines->maximum());
    // Qt's last position may leave a line's height empty below the last line, hiding a line at
    // the top that fits: back up while the empty last line stays wholly in view.
    const QTextCursor last(processing->document()->lastBlock());
    // Goes up line by line until the last line is no longer wholly in view, then takes that one
    // step back. From a maximum of 7, if 6 still shows it and 5 does not, the view ends at 6. At 0
    // there is nothing left to back up.
    while (lines->value() > 0) {
        lines->setValue(lines->value() - 1);
        if (processing->viewport()->rect().contains(processing->cursorRect(last))) continue;
        lines->setValue(lines->value() + 1);
        break;
    }
}

void main_window::select_all(control field) {
    static_cast<QLineEdit*>(widget_of(field))->selectAll();
}

void main_window::enable(control which, bool enabled) {
    widget_of(which)->setEnabled(enabled);
}

// With the focus on the window itself, focused() matches no control and gives nullopt.
void main_window::focus_window() {
    setFocus(Qt::OtherFocusReason);
}

std::optional<control> main_window::focused() const {
    // The window's focusWidget() keeps the last focused child also while another window is active,
    // so the answer does not depend on the window being in front.
    for (const control c :
         {control::observation_field, control::observation_chooser, control::record_check,
          control::record_field, control::record_chooser, control::record_time_choice,
          control::photos_field, control::photos_chooser, control::offset_field,
          control::status_pane, control::execute, control::exit, control::pos_field,
          control::pos_chooser, control::lever_arm_field, control::geotag_output_choice,
          control::geotag})
        if (focusWidget() == widget_of(c)) return c;
    return std::nullopt;
}

// The reason given is not a mouse click, so a path field reports this focus with by_click false.
void main_window::focus(control which) {
    widget_of(which)->setFocus(Qt::OtherFocusReason);
}

// Handlers run inside this call: a click, an edit or a close request can reach the model again
// before it returns.
void main_window::handle_pending_events() {
    QApplication::processEvents();
}

// Returns only when the user has dismissed the box; events are handled meanwhile.
void main_window::show_warning_box(std::string_view message) {
    QMessageBox::information(this, "Warning", qt_text(message));
}

// An empty path means the dialog was cancelled and becomes nullopt, so the model never gets an
// empty path as an answer.
std::optional<std::string> main_window::ask_for_file(const file_question& question) {
    const QString path = open_file_(qt_text(question.title), qt_text(question.start_folder),
                                    qt_filters(question.filters));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> main_window::ask_for_folder(const std::string& title,
                                                       const std::string& start_folder) {
    const QString folder = open_folder_(qt_text(title), qt_text(start_folder));
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

// Only asks: closeEvent still puts the question to the model, which can refuse.
void main_window::close_window() {
    close();
}

} // namespace tessivane
