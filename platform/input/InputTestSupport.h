// Test support for the input services, kept out of the program's library:
// a second X client that presses keys through the server's test extension,
// a Qt application on a chosen X display, and reading the clipboard the way
// another program would (by asking its owner for UTF-8 text).
//
// For tests on a private X server; one thread (the test's). Failures are
// results: ok() false, empty text.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace keyloft::platform::testing {

class SyntheticKeyboard {
public:
    explicit SyntheticKeyboard(const std::string& display);
    ~SyntheticKeyboard();
    SyntheticKeyboard(const SyntheticKeyboard&) = delete;
    SyntheticKeyboard& operator=(const SyntheticKeyboard&) = delete;

    bool ok() const;
    // `keysym` is an X key symbol name: "a", "KP_Home", "Control_R", "Tab".
    void Key(const char* keysym, bool press);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Another X client with a window of its own that takes the keyboard focus and
// counts the key presses it receives: the program that had the focus before a
// recording started.
class FocusedClient {
public:
    // A 100 x 80 window at (x, y), placed there by itself (no window manager
    // moves it or gives it a frame).
    explicit FocusedClient(const std::string& display, int x = 10, int y = 10);
    ~FocusedClient();
    FocusedClient(const FocusedClient&) = delete;
    FocusedClient& operator=(const FocusedClient&) = delete;

    bool ok() const;
    unsigned long window() const;
    void Map();
    void Unmap();
    // Gives the window the input focus (it must be mapped).
    void Focus();
    // Key presses received so far (reads what the server has sent).
    int Presses();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The server's locked modifiers (Caps Lock = 0x02, Num Lock usually 0x10).
unsigned LockedModifiers(const std::string& display);

// Creates the Qt application on `display` (xcb) unless one exists; true when
// there is one afterwards.
bool EnsureQtOnDisplay(const std::string& display);
// Runs the Qt event loop for `ms` milliseconds.
void RunQtEvents(int ms);

// What another client gets when it pastes: the CLIPBOARD owner's UTF-8 text,
// or empty when there is no owner. Keeps the Qt event loop running meanwhile,
// so that an owner inside this process can answer.
std::wstring ReadClipboardAsPeer(const std::string& display, int timeoutMs);
// The CLIPBOARD owner's data for one target (type) as raw bytes, as another
// client asks for it; empty when there is no owner or it refuses the target.
std::string ReadClipboardTargetAsPeer(const std::string& display, const std::string& target, int timeoutMs);
// The names of the targets (types) the CLIPBOARD owner offers.
std::vector<std::string> ReadClipboardTargetsAsPeer(const std::string& display, int timeoutMs);

// Another program's copy: takes the CLIPBOARD with `text` on a connection of
// its own and serves it (TARGETS and UTF8_STRING) until another client takes
// the clipboard (true) or `maxMs` pass (false). Blocks; meant for a child
// process of the test. `ready` is written one byte once the clipboard is owned.
bool ServeClipboardAsPeer(const std::string& display, const std::string& text, int maxMs, int readyFd = -1);

}  // namespace keyloft::platform::testing
