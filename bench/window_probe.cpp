// The window program with a log for measuring it from outside: the window is asked to repaint
// every 20 ms, and each time it does paint, the start and end of every run (Execute disabled and
// enabled again), the Exit click and the window's hiding are written to stderr as
// "<event> <wall-clock nanoseconds>", and after a run the pane's last line. A paint can only happen
// while the window handles its events, so the gaps between paints during a run are the times the
// window was frozen.
//
// Whenever the window is shown, moved or resized it writes where its inside and its controls are
// on the screen ("window X Y W H", then "place NAME X Y" for each control's middle, "place exit"
// last), so that a script can click them wherever the layout puts them.

#include "program.hpp"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "../tools/program_help.hpp"
#include <chrono>
#include <cstdio>

namespace {

void note(const char* what) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "%s %lld\n", what,
                 static_cast<long long>(std::chrono::nanoseconds(now).count()));
    std::fflush(stderr);
}

class paint_log : public QObject {
  public:
    explicit paint_log(tessivane::main_window& root) : QObject(&root), root_(root) {
        qApp->installEventFilter(this);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { root_.update(); });
        timer->start(20);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == &root_ && (event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                 event->type() == QEvent::Resize))
            QTimer::singleShot(50, this, [this] { note_places(); }); // once the layout is done
        if (object == &root_ && event->type() == QEvent::Paint) note("paint");
        if (object == &root_ && event->type() == QEvent::Hide) note("hidden");
        if (object == root_.execute_button && event->type() == QEvent::EnabledChange) {
            if (root_.execute_button->isEnabled()) {
                note("run-end");
                const QString pane = root_.processing->toPlainText().trimmed();
                std::fprintf(stderr, "pane %s\n", qPrintable(pane.section('\n', -1)));
            } else {
                note("run-start");
            }
        }
        if (object == root_.exit_button && event->type() == QEvent::MouseButtonRelease)
            note("exit-click");
        return false;
    }

  private:
    void note_places() {
        const QPoint origin = root_.mapToGlobal(QPoint(0, 0));
        std::fprintf(stderr, "window %d %d %d %d\n", origin.x(), origin.y(), root_.width(),
                     root_.height());
        const std::pair<const char*, QWidget*> controls[] = {
            {"observation", root_.output_gps}, {"check", root_.dji_chk},
            {"record", root_.output_dji_fr},   {"photos", root_.photos_folder},
            {"offset", root_.entry_t},         {"pane", root_.processing},
            {"execute", root_.execute_button}, {"pos", root_.events_pos},
            {"geotag", root_.geotag_button},   {"exit", root_.exit_button}};
        for (const auto& [name, widget] : controls) {
            const QPoint middle = widget->mapToGlobal(widget->rect().center());
            std::fprintf(stderr, "place %s %d %d\n", name, middle.x(), middle.y());
        }
        std::fflush(stderr);
    }

    tessivane::main_window& root_;
};

} // namespace

int main(int argc, char** argv) {
    if (tessivane::answered_help(
            argc, argv, "usage: window_probe: the window, its paints logged on standard error\n"))
        return 0;
    tessivane::run_program(argc, argv, [](tessivane::main_window& root) { new paint_log(root); });
}
