// The window's widgets, their sizes in characters of their fonts, and their places on the grid.

#include "main_window.hpp"

#include "window_layout.hpp"

#include <algorithm>

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tessivane {

namespace {

// The room QLineEdit keeps between its frame and its text on either side.
constexpr int line_edit_margin = 2;

// The toolkit's default family at a point size ("none" names no font, so the default serves).
QFont font_of_size(int points, bool bold = false) {
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Widths in characters count the font's average character, as Tk's do for text boxes.
int character_width(const QFont& font) {
    return QFontMetrics(font).averageCharWidth();
}

// A widget with empty room around it, as cell padding.
QWidget* padded(QWidget* widget, int across, int up_down) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(across, up_down, across, up_down);
    layout->addWidget(widget);
    return cell;
}

// A path field as wide as the given number of characters, its height the toolkit's own, so
// that its frame is whole at every scale.
path_field* one_line_box(int columns) {
    auto* field = new path_field;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QMargins text = field->textMargins() + field->contentsMargins();
    const int inner = character_width(field->font()) * columns + 2 * line_edit_margin +
                      text.left() + text.right();
    const QSize size = field->style()->sizeFromContents(
        QStyle::CT_LineEdit, &option, QSize(inner, field->sizeHint().height()), field);
    field->setFixedWidth(size.width());
    return field;
}

// The status pane: a text box of the given size in characters and lines that wraps long lines at
// its width and scrolls down when its text does not fit.
QPlainTextEdit* status_box(int columns, int lines) {
    auto* box = new QPlainTextEdit;
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    // The run's report: read, selected and copied, never typed into.
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A border of the style sheet's own is drawn whole also at fractional scales, where the
    // style's frame loses lines.
    box->setStyleSheet("QPlainTextEdit { background-color: rgb(217, 217, 217);"
                       " border: 1px solid rgb(160, 160, 160); }");
    const QFontMetrics metrics(box->font());
    const int frame = 2 * (box->frameWidth() + int(box->document()->documentMargin()));
    box->setFixedSize(character_width(box->font()) * columns + frame,
                      metrics.lineSpacing() * lines + frame);
    return box;
}

QLabel* spacer(int points) {
    auto* label = new QLabel(" ");
    label->setFont(font_of_size(points));
    return label;
}

QPushButton* button(const QString& text, int columns, const QFont& font = QFont()) {
    auto* b = new QPushButton(text);
    b->setFont(font);
    b->setFixedWidth(character_width(font) * columns + 12);
    return b;
}

} // namespace

void main_window::build_widgets() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const auto place = [grid](QWidget* widget, int row, int first, int last,
                              Qt::Alignment align = Qt::AlignLeft) {
        grid->addWidget(widget, row, first, 1, last - first + 1, align);
    };

    output_gps = one_line_box(58);
    place(padded(output_gps, 10, 17), 4, 1, 9);
    place(padded(spacer(12), 10, 5), 4, 10, 10);
    choose_pos_button = button("...", 3);
    place(choose_pos_button, 4, 11, 11);

    dji_chk = new QCheckBox("get events from DJI Flight Record file");
    place(padded(dji_chk, 5, 5), 5, 1, 3);
    // The record's time scale, beside the check box and above the record's field, at its right
    // end, so that it takes room from no other row.
    record_time = new QComboBox;
    for (const std::string& item : window_model::record_time_choices())
        record_time->addItem(QString::fromStdString(item));
    auto* record_time_row = new QWidget;
    auto* record_time_layout = new QHBoxLayout(record_time_row);
    record_time_layout->setContentsMargins(0, 0, 0, 0);
    record_time_layout->addWidget(
        new QLabel(QString::fromUtf8(window_model::record_time_label.data(),
                                     qsizetype(window_model::record_time_label.size()))));
    record_time_layout->addWidget(record_time);
    place(record_time_row, 5, 4, 11, Qt::AlignRight);

    output_dji_fr = one_line_box(58);
    place(padded(output_dji_fr, 10, 0), 6, 1, 9);
    place(padded(spacer(12), 10, 5), 6, 10, 10);
    choose_dji_fr_button = button("...", 3);
    place(choose_dji_fr_button, 6, 11, 11);

    photos_folder = one_line_box(58);
    place(padded(photos_folder, 10, 0), 7, 1, 9);
    place(padded(spacer(12), 10, 5), 7, 10, 10);
    choose_photos_button = button("...", 3);
    place(choose_photos_button, 7, 11, 11);

    auto* offset_label = new QLabel("time offset [ms] ");
    offset_label->setFont(font_of_size(9));
    place(padded(offset_label, 10, 20), 8, 1, 2);
    entry_t = new QLineEdit;
    entry_t->setAlignment(Qt::AlignRight);
    entry_t->setFixedWidth(character_width(entry_t->font()) * 18 + 8);
    place(entry_t, 8, 3, 5);

    // Five lines of text, and the empty line after the last line break, which stays in view
    // when the pane shows its end.
    processing = status_box(66, 5 + 1);
    // As wide as the window's start size allows, its margins left, so that long lines wrap as
    // little as they can.
    processing->setFixedWidth(std::max(processing->minimumWidth(), start_width - 2 * 10));
    place(padded(processing, 10, 0), 17, 1, 12);
    place(spacer(10), 19, 1, 12);

    execute_button = button("Execute", 10, font_of_size(10, true));
    execute_button->setStyleSheet("QPushButton:enabled { color: black; }");
    exit_button = button("Exit", 10, font_of_size(10));
    exit_button->setStyleSheet("QPushButton { color: rgb(190, 190, 190); }");
    // Side by side, behind an empty room as wide as the pane's growth across (resizeEvent), so
    // that they keep their place below the pane's right end.
    auto* run_buttons = new QWidget;
    auto* run_buttons_layout = new QHBoxLayout(run_buttons);
    run_buttons_layout->setContentsMargins(0, 0, 0, 0);
    run_buttons_layout->setSpacing(2);
    run_buttons_shift_ = new QWidget;
    run_buttons_shift_->setFixedSize(0, 0);
    run_buttons_layout->addWidget(run_buttons_shift_);
    run_buttons_layout->addWidget(execute_button);
    run_buttons_layout->addWidget(exit_button);
    place(run_buttons, 100, 4, 12);

    // The geotag rows: below a line, apart from the run's controls, which keep their places. The
    // positioning result's field is a path field as the others, with its chooser beside it.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(padded(line, 10, 4), 101, 1, 12, {});
    events_pos = one_line_box(58);
    place(padded(events_pos, 10, 0), 102, 1, 9);
    choose_events_pos_button = button("...", 3);
    place(choose_events_pos_button, 102, 11, 11);
    lever_arm = one_line_box(20);
    geotag_output = new QComboBox;
    for (const std::string& item : window_model::geotag_output_choices())
        geotag_output->addItem(QString::fromStdString(item));
    geotag_button = button(QString::fromUtf8(window_model::geotag_label.data(),
                                             qsizetype(window_model::geotag_label.size())),
                           8, font_of_size(10, true));
    // The lever arm, the output and the button below, at the row's right end.
    auto* geotag_row = new QWidget;
    auto* geotag_layout = new QHBoxLayout(geotag_row);
    geotag_layout->setContentsMargins(10, 2, 0, 4);
    geotag_layout->addStretch(1);
    geotag_layout->addWidget(lever_arm);
    geotag_layout->addSpacing(10);
    geotag_layout->addWidget(geotag_output);
    geotag_layout->addWidget(geotag_button);
    place(geotag_row, 103, 1, 11, {});

    // Rows and columns take only the room their widgets need; what is left stays below and right.
    grid->setRowStretch(104, 1);
    grid->setColumnStretch(13, 1);
    // The fields and the pane grow with the window beyond its start size (resizeEvent); the
    // window's smallest size stays the one it has with them at their start size, and never more
    // than the start size itself.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(grid->minimumSize().boundedTo(QSize(start_width, start_height)));
    field_width_ = output_gps->minimumWidth();
    pane_size_ = processing->minimumSize();

    setTabOrder(output_gps, choose_pos_button);
    setTabOrder(choose_pos_button, dji_chk);
    setTabOrder(dji_chk, record_time);
    setTabOrder(record_time, output_dji_fr);
    setTabOrder(output_dji_fr, choose_dji_fr_button);
    setTabOrder(choose_dji_fr_button, photos_folder);
    setTabOrder(photos_folder, choose_photos_button);
    setTabOrder(choose_photos_button, entry_t);
    setTabOrder(entry_t, processing);
    setTabOrder(processing, execute_button);
    setTabOrder(execute_button, exit_button);
    setTabOrder(exit_button, events_pos);
    setTabOrder(events_pos, choose_events_pos_button);
    setTabOrder(choose_events_pos_button, lever_arm);
    setTabOrder(lever_arm, geotag_output);
    setTabOrder(geotag_output, geotag_button);
}

} // namespace tessivane
