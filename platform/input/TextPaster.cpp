#include "platform/input/TextPaster.h"

#include "base/Clock.h"

#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace keyloft::platform {
namespace {

// What the clipboard held before, copied format by format so that it can be
// put back once the paste is done. Formats Qt makes up for its own use are
// left out; so is everything when it is too big to hold on to.
constexpr qsizetype kMaxSavedBytes = 32 << 20;

std::shared_ptr<QMimeData> SaveClipboard(QClipboard* clipboard) {
    const QMimeData* held = clipboard->mimeData(QClipboard::Clipboard);
    if (!held) return nullptr;
    auto saved = std::make_shared<QMimeData>();
    qsizetype total = 0;
    for (const QString& format : held->formats()) {
        if (format.startsWith(QLatin1String("application/x-qt-"))) continue;
        const QByteArray data = held->data(format);
        total += data.size();
        if (total > kMaxSavedBytes) return nullptr;
        saved->setData(format, data);
    }
    return saved->formats().isEmpty() ? nullptr : saved;
}

const QString kSecretHint = QStringLiteral("x-kde-passwordManagerHint");

// What the clipboard held before the paste whose text it holds now (UI thread
// only). A second paste within the first one's grace period finds the first
// one's text: what comes back afterwards is still the user's own copy.
std::shared_ptr<QMimeData>& HeldBeforePaste() {
    static std::shared_ptr<QMimeData> held;
    return held;
}

bool HoldsOurPaste(QClipboard* clipboard) {
    const QMimeData* data = clipboard->ownsClipboard() ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return data && data->hasFormat(kSecretHint);
}

// Keeps the event loop running for `ms`, so that paste requests are answered.
void ServeEvents(int ms) {
    const auto until = keyloft::NowMs() + ms;
    while (keyloft::NowMs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        keyloft::SleepMs(2);
    }
}

}  // namespace

bool PasteText(const std::wstring& text) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || text.empty()) return false;
    // The display the program's windows are on; $DISPLAY (XWayland) otherwise.
    const char* name = nullptr;
    if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
        if (x11->display()) name = DisplayString(x11->display());
    }
    Display* d = XOpenDisplay(name);
    if (!d) return false;
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        return false;
    }
    const QString qtext = QString::fromStdWString(text);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // What the user had copied comes back after the paste.
    if (!HoldsOurPaste(clipboard)) HeldBeforePaste() = SaveClipboard(clipboard);
    std::shared_ptr<QMimeData> previous = HeldBeforePaste();
    // Clipboard histories keep what passes through the clipboard for good;
    // this hint (honoured by the common ones) asks them to skip a text that
    // may be a password.
    auto* ours = new QMimeData;
    ours->setText(qtext);
    ours->setData(kSecretHint, QByteArrayLiteral("secret"));
    clipboard->setMimeData(ours, QClipboard::Clipboard);
    QCoreApplication::processEvents();

    const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(d, XK_v);
    XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(d, v, True, CurrentTime);
    XFlush(d);
    ServeEvents(kPasteHoldMs);
    XTestFakeKeyEvent(d, v, False, CurrentTime);
    XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);

    QPointer<QClipboard> guard(clipboard);
    QTimer::singleShot(kPasteClearAfterMs, app, [guard, qtext, previous] {
        // Only while the clipboard still holds our text: anything copied since is the user's.
        if (!guard || !guard->ownsClipboard() || guard->text(QClipboard::Clipboard) != qtext) return;
        HeldBeforePaste().reset();
        if (!previous) {
            guard->clear(QClipboard::Clipboard);
            return;
        }
        auto* restored = new QMimeData;
        for (const QString& format : previous->formats()) restored->setData(format, previous->data(format));
        guard->setMimeData(restored, QClipboard::Clipboard);
    });
    return true;
}

}  // namespace keyloft::platform
