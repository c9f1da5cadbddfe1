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
        for (qsizetype at = input.size() - 1; at >= 0; --at) {
            if (input[at] != '\n' && input[at] != '\r') continue;
            input.remove(at, 1);
            if (at < position) --position;
        }
        return Acceptable;
    }
};

} // namespace

path_field::path_field(QString placeholder) : placeholder_(std::move(placeholder)) {
    setValidator(new without_line_breaks(this));
}

void path_field::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A click places the cursor after the focus has come; its release selects (below).
    if (holds_placeholder() && event->reason() != Qt::MouseFocusReason) selectAll();
}

void path_field::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // Also a click into a field that already has the focus: the placeholder is never edited
    // into. A drag over part of it is the user's own selection.
    if (holds_placeholder() && !hasSelectedText()) selectAll();
}

} // namespace tessivane
