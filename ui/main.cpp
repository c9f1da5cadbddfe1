#include "converter.hpp"
#include "main_window.hpp"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tessivane::main_window root(tessivane::program_folder());
    root.show();
    return app.exec();
}
