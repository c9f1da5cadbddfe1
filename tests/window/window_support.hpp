#pragma once

#include "main_window.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>

namespace tessivane::testing {

// Closes every message box that opens while it lives, noting its title and text, so no modal
// box can hold the suite.
class message_box_closer {
  public:
    QStringList seen;

    message_box_closer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen << box->windowTitle() + ": " + box->text();
                box->accept();
            }
        });
        timer_.start(10);
    }

  private:
    QTimer timer_;
};

inline const std::string example_file =
    std::string(TESSIVANE_SOURCE_DIR) + "/examples/flight_0507.obs";

inline QString pane(const main_window& window) {
    return window.processing->toPlainText();
}

} // namespace tessivane::testing
