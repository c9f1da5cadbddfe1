#include "program.hpp"

#include "converter.hpp"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace tessivane {

void run_program(int argc, char** argv, const std::function<void(main_window&)>& on_start) {
    int status = 0;
    {
        QApplication app(argc, argv);
        main_window root(program_folder());
        if (on_start) on_start(root);
        root.show();
        status = app.exec();
    }
    // The window and the toolkit are torn down (the clipboard handed over, the display closed),
    // and a cancelled run removed its temporary files as it unwound, before the window closed.
    // Nothing of ours is left to do: the libraries' exit handlers are skipped, since one of them
    // (a sanitizer build's leak scan) kept the process alive for 1.3 to 1.8 s after its window.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace tessivane
