#include "interrupt_cleanup.hpp"
#include "program.hpp"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    tessivane::install_interrupt_cleanup();
    // The install test's look at a started window: it prints the observation field and the
    // status pane, then closes.
    const bool print_startup = qEnvironmentVariableIsSet("TESSIVANE_PRINT_STARTUP");
    tessivane::run_program(argc, argv, [print_startup](tessivane::main_window& root) {
        if (!print_startup) return;
        QTimer::singleShot(0, &root, [&root] {
            const QString shown =
                root.output_gps->text() + '\n' + root.processing->toPlainText() + '\n';
            std::fputs(shown.toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
            root.close();
        });
    });
}
