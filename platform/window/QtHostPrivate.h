// Private to the Qt side of the window layer (QtHost.cpp, EditControl.cpp): what
// every native widget of a window shares, and the key translation both use.
// Owner thread only.
#pragma once

#include <QKeyEvent>
#include <QWidget>

#include <string>

#include "platform/window/WinTypes.h"

namespace platform::detail {

// Mixed into every widget that stands for a window: its handle (null once the
// window is destroyed) and how deep it is in its own event handlers, so that it
// is freed only when idle.
struct HostBase {
    HWND hwnd_ = nullptr;
    int busy_ = 0;
    virtual ~HostBase() = default;
};

struct BusyScope {
    int& n;
    explicit BusyScope(int& count) : n(count) { ++n; }
    ~BusyScope() { --n; }
};

// Windows virtual-key code of a Qt key (0 for none).
UINT VirtualKey(int qtKey);
// lParam of a key message: repeat count 1, scan code, Alt, repeat and release bits.
LPARAM KeyLParam(const QKeyEvent* e, bool down);
// The characters a key press gives a window as WM_CHAR: its text, and the control
// characters the desktop gives for Backspace (8), Tab (9), Enter (13), Esc (27)
// and Ctrl+letter (1 to 26).
std::u32string KeyChars(const QKeyEvent* e);

// The widget of a live window (null for none).
QWidget* HostWidget(HWND hwnd);
// A text field standing for an "Edit" window, a child of `parent` (null: its own
// top-level window).
QWidget* CreateEditHost(HWND hwnd, QWidget* parent);
// Brings the text field in line with its window's styles, text and state.
void ApplyEditState(QWidget* edit, HWND hwnd);

}  // namespace platform::detail
