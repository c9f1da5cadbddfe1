/*
 * Shows the main window and runs Qt's event loop; the QApplication must exist before any widget.
 */
#include "converter.hpp"
#include "interrupt_cleanup.hpp"
#include "main_window.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    tessivane::install_interrupt_cleanup();
    QApplication app(argc, argv);
    tessivane::main_window root(tessivane::program_folder());
    root.show();
    return app.exec();
}
