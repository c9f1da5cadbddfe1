#include "converter.hpp"
#include "main_window.hpp"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tessivane::main_window root(tessivane::program_folder());
    root.show();
    // The install test's look at a started window: it prints the observation field and the
    // status pane, then closes.
    if (qEnvironmentVariableIsSet("TESSIVANE_PRINT_STARTUP"))
        QTimer::singleShot(0, &root, [&root] {
            const QString shown =
                root.output_gps->toPlainText() + '\n' + root.processing->toPlainText() + '\n';
            std::fputs(shown.toLocal8Bit().constData(), stdout);
            std::fflush(stdout);
            root.close();
        });
    return app.exec();
}
