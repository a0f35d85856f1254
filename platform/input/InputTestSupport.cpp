#include "platform/input/InputTestSupport.h"

#include "base/Clock.h"
#include "base/WideString.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace keyloft::platform::testing {

struct SyntheticKeyboard::Impl {
    Display* display = nullptr;
};

SyntheticKeyboard::SyntheticKeyboard(const std::string& display) : impl_(std::make_unique<Impl>()) {
    impl_->display = XOpenDisplay(display.c_str());
}

SyntheticKeyboard::~SyntheticKeyboard() {
    if (impl_->display) XCloseDisplay(impl_->display);
}

bool SyntheticKeyboard::ok() const { return impl_->display != nullptr; }

void SyntheticKeyboard::Key(const char* keysym, bool press) {
    if (!impl_->display) return;
    const KeyCode code = XKeysymToKeycode(impl_->display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(impl_->display, code, press ? True : False, CurrentTime);
    XSync(impl_->display, False);
}

struct FocusedClient::Impl {
    Display* display = nullptr;
    Window window = 0;
    int presses = 0;
};

FocusedClient::FocusedClient(const std::string& display, int x, int y) : impl_(std::make_unique<Impl>()) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    impl_->display = d;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    impl_->window = XCreateWindow(d, DefaultRootWindow(d), x, y, 100, 80, 0, CopyFromParent, InputOutput,
                                  CopyFromParent, CWOverrideRedirect, &attributes);
    XSelectInput(d, impl_->window, KeyPressMask | StructureNotifyMask);
    XSync(d, False);
}

FocusedClient::~FocusedClient() {
    if (!impl_->display) return;
    XDestroyWindow(impl_->display, impl_->window);
    XCloseDisplay(impl_->display);
}

bool FocusedClient::ok() const { return impl_->display != nullptr; }
unsigned long FocusedClient::window() const { return impl_->window; }

void FocusedClient::Map() {
    if (!impl_->display) return;
    XMapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
    // Wait until it is viewable: a focus on an unmapped window is refused.
    for (int i = 0; i < 200; ++i) {
        XWindowAttributes a{};
        XGetWindowAttributes(impl_->display, impl_->window, &a);
        if (a.map_state == IsViewable) break;
        keyloft::SleepMs(5);
    }
}

void FocusedClient::Unmap() {
    if (!impl_->display) return;
    XUnmapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

void FocusedClient::Focus() {
    if (!impl_->display) return;
    XSetInputFocus(impl_->display, impl_->window, RevertToParent, CurrentTime);
    XSync(impl_->display, False);
}

int FocusedClient::Presses() {
    if (!impl_->display) return 0;
    XSync(impl_->display, False);
    while (XPending(impl_->display) > 0) {
        XEvent ev;
        XNextEvent(impl_->display, &ev);
        if (ev.type == KeyPress) ++impl_->presses;
    }
    return impl_->presses;
}

unsigned LockedModifiers(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    XkbStateRec state{};
    XkbGetState(d, XkbUseCoreKbd, &state);
    XCloseDisplay(d);
    return state.locked_mods;
}

bool EnsureQtOnDisplay(const std::string& display) {
    if (QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    static std::vector<std::string> args;
    static std::vector<char*> argv;
    static int argc = 0;
    args = {"keyloft-tests", "-platform", "xcb", "-display", display};
    argv.clear();
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(args.size());
    new QGuiApplication(argc, argv.data());  // lives until the test process ends
    return true;
}

void RunQtEvents(int ms) {
    const auto until = keyloft::NowMs() + ms;
    while (keyloft::NowMs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        keyloft::SleepMs(2);
    }
}

std::string ReadClipboardTargetAsPeer(const std::string& displayName, const std::string& targetName, int timeoutMs) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return {};
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom target = XInternAtom(d, targetName.c_str(), False);
    const Atom property = XInternAtom(d, "KEYLOFT_PASTE", False);
    std::string bytes;
    if (XGetSelectionOwner(d, clipboard) != None) {
        XConvertSelection(d, clipboard, target, property, w, CurrentTime);
        XFlush(d);
        const auto until = keyloft::NowMs() + timeoutMs;
        bool answered = false;
        while (!answered && keyloft::NowMs() < until) {
            // An owner inside this process answers from its event loop.
            if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (XPending(d) > 0) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type != SelectionNotify) continue;
                answered = true;
                if (ev.xselection.property == None) break;
                Atom type;
                int format;
                unsigned long items, left;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                       &items, &left, &data) == Success && data) {
                    if (format == 32) {
                        // Atoms (TARGETS) come as longs, whatever their size on the wire.
                        bytes.assign(reinterpret_cast<char*>(data), items * sizeof(long));
                    } else {
                        bytes.assign(reinterpret_cast<char*>(data), items * (format / 8));
                    }
                    XFree(data);
                }
            }
            keyloft::SleepMs(2);
        }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return bytes;
}

std::wstring ReadClipboardAsPeer(const std::string& displayName, int timeoutMs) {
    return keyloft::Utf8ToWide(ReadClipboardTargetAsPeer(displayName, "UTF8_STRING", timeoutMs));
}

std::vector<std::string> ReadClipboardTargetsAsPeer(const std::string& displayName, int timeoutMs) {
    const std::string bytes = ReadClipboardTargetAsPeer(displayName, "TARGETS", timeoutMs);
    std::vector<std::string> names;
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return names;
    for (std::size_t at = 0; at + sizeof(long) <= bytes.size(); at += sizeof(long)) {
        long atom = 0;
        std::memcpy(&atom, bytes.data() + at, sizeof atom);
        if (char* name = XGetAtomName(d, static_cast<Atom>(atom))) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    XCloseDisplay(d);
    return names;
}

bool ServeClipboardAsPeer(const std::string& displayName, const std::string& text, int maxMs, int readyFd) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return false;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(d, "TARGETS", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, clipboard, w, CurrentTime);
    XSync(d, False);
    bool taken = false;
    if (XGetSelectionOwner(d, clipboard) == w) {
        if (readyFd >= 0) {
            const char one = 1;
            (void)!::write(readyFd, &one, 1);
        }
        const auto until = keyloft::NowMs() + maxMs;
        while (!taken && keyloft::NowMs() < until) {
            while (XPending(d) > 0) {
                XEvent ev;
                XNextEvent(d, &ev);
                if (ev.type == SelectionClear) {
                    taken = true;
                    break;
                }
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = req.requestor;
                reply.selection = req.selection;
                reply.target = req.target;
                reply.time = req.time;
                reply.property = req.property != None ? req.property : req.target;
                if (req.target == targets) {
                    const Atom offered[] = {targets, utf8};
                    XChangeProperty(d, req.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(offered), 2);
                } else if (req.target == utf8) {
                    XChangeProperty(d, req.requestor, reply.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                } else {
                    reply.property = None;
                }
                XSendEvent(d, req.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(d);
            }
            keyloft::SleepMs(2);
        }
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    return taken;
}

}  // namespace keyloft::platform::testing
