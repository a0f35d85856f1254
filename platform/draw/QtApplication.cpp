#include "platform/draw/QtApplication.h"

#include <QApplication>
#include <QCoreApplication>

#include <mutex>

namespace platform::draw {

bool EnsureQtApplication() {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (QCoreApplication::instance()) return true;
    // The application object lives for the rest of the process: tearing it down
    // at exit while windows or fonts may still be referenced buys nothing.
    static int argc = 1;
    static char name[] = "keyloft";
    static char* argv[] = {name, nullptr};
    // Everything is drawn in software into plain windows: the X platform plugin
    // need not load the OpenGL libraries (unless the user asks for them).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    new QApplication(argc, argv);
    return QCoreApplication::instance() != nullptr;
}

}  // namespace platform::draw
