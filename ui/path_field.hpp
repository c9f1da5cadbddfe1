#pragma once

#include <QLineEdit>

namespace tessivane {

// A one-line path field. Line breaks never get in, neither typed nor pasted nor dropped, so the
// field always shows its whole text. While it holds exactly its placeholder, taking the focus or
// a click selects it, so that typing replaces it.
class path_field : public QLineEdit {
  public:
    // An empty field that knows its placeholder text.
    explicit path_field(QString placeholder);

    const QString& placeholder() const { return placeholder_; }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool holds_placeholder() const { return text() == placeholder_; }

    QString placeholder_;
};

} // namespace tessivane
