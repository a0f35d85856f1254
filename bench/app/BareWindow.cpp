// The yardstick for the program's start: a bare Qt window of the main window's
// size that draws one line of text, and writes the wall-clock time at the end
// of its first paint ("keyloft: startup first-frame at <us> us", as the program
// does with KEYLOFT_STARTUP_TRACE). scripts/figures.sh starts it as it starts
// the program.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(32, 34, 40));
        p.setPen(Qt::white);
        p.drawText(24, 40, QStringLiteral("Keyloft"));
        if (reported_) return;
        reported_ = true;
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        std::fprintf(stderr, "keyloft: startup first-frame at %lld us, processor 0 us\n", us);
        std::fflush(stderr);
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
