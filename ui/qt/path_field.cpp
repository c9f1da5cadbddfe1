/*
 * A line edit that strips line breaks by a validator and reports focus and clicks through optional
 * hooks, called after Qt's own handling.
 */
#include "path_field.hpp"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QValidator>

namespace tessivane {

namespace {

// Takes the line breaks out of every change to the text, wherever it comes from.
class without_line_breaks : public QValidator {
  public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        // Backwards, so that a removal shifts no index still to be checked. "a\nb" with the cursor
        // at 3 becomes "ab" with it at 2.
        for (qsizetype at = input.size() - 1; at >= 0; --at) {
            if (input[at] != '\n' && input[at] != '\r') continue;
            input.remove(at, 1);
            if (at < position) --position;
        }
        return Acceptable;
    }
};

} // namespace

path_field::path_field() {
    // The field is the validator's parent and so deletes it; setValidator takes no ownership.
    setValidator(new without_line_breaks(this));
}

void path_field::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (on_focus) on_focus(event->reason() == Qt::MouseFocusReason);
}

void path_field::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // Asked after the release is handled, so a finished drag counts as a selection.
    if (on_click) on_click(hasSelectedText());
}

} // namespace tessivane
