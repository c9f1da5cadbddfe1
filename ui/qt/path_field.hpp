#pragma once

#include <QLineEdit>

#include <functional>

namespace tessivane {

// A one-line path field. Line breaks never get in, neither typed nor pasted nor dropped, so the
// field always shows its whole text. It tells its owner when it takes the focus and when a click
// in it ends; what follows (selecting a placeholder) is the owner's decision.
class path_field : public QLineEdit {
  public:
    path_field();

    // Called when the field takes the focus; by_click: a mouse press gave it.
    std::function<void(bool by_click)> on_focus;
    // Called when a click in the field ends; text_selected: whether some text is selected.
    std::function<void(bool text_selected)> on_click;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tessivane
