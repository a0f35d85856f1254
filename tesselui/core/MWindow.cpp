/*
 * Wraps a native window handle. It creates the window either from a class of its own or as a
 * superclass of an existing class, routes the window's messages to the object, and forwards common
 * window calls only while the handle is valid. The object pointer travels through
 * CreateWindowExW's create parameter and is attached at WM_NCCREATE. It is kept in the window's
 * user data for an own class, or in a "Control" property for a superclass. Both procedures detach
 * at WM_NCDESTROY before calling OnDestroyMessage, and ShowModal runs a nested message loop that
 * disables the owner until the window is gone.
 */
#include "MWindow.h"

#include <algorithm>

#include "Manager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;

// Each window is registered with Manager for its whole life and removed again in the destructor.
MWindow::MWindow() { Manager::AddWnd(this); }

MWindow::~MWindow() {
    Manager::DeleteWnd(this);
    if (hwnd_ && W::IsWindow(hwnd_)) {
        // Detach first: whatever still reaches the window must not find this object.
        W::SetWindowLongPtrW(hwnd_, W::GWLP_USERDATA, 0);
        W::RemovePropW(hwnd_, L"Control");
        W::DestroyWindow(hwnd_);
    }
    hwnd_ = nullptr;
}

MWindow* MWindow::FromHandle(HWND hwnd) {
    // Looks in the user data first, then in the property, covering windows created through either
    // procedure.
    if (auto* w = reinterpret_cast<MWindow*>(W::GetWindowLongPtrW(hwnd, W::GWLP_USERDATA))) return w;
    return static_cast<MWindow*>(W::GetPropW(hwnd, L"Control"));
}

LRESULT MWindow::WndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    MWindow* self = nullptr;
    // Messages that arrive before WM_NCCREATE find no object and go to the default procedure.
    if (msg == W::WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        self = cs ? static_cast<MWindow*>(cs->lpCreateParams) : nullptr;
        if (self) {
            W::SetWindowLongPtrW(hwnd, W::GWLP_USERDATA, reinterpret_cast<std::intptr_t>(self));
            self->hwnd_ = hwnd;
        }
    } else {
        self = reinterpret_cast<MWindow*>(W::GetWindowLongPtrW(hwnd, W::GWLP_USERDATA));
    }
    if (!self) return W::DefWindowProcW(hwnd, msg, w, l);
    if (msg == W::WM_NCDESTROY) {
        const LRESULT r = self->OnWindowMessage(msg, w, l);
        W::SetWindowLongPtrW(hwnd, W::GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        // OnDestroyMessage is called last, after the handle and the user data have been cleared,
        // so nothing after it reads the object.
        self->OnDestroyMessage(hwnd);
        return r;
    }
    return self->OnWindowMessage(msg, w, l);
}

LRESULT MWindow::ControlProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    MWindow* self = nullptr;
    if (msg == W::WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
        self = cs ? static_cast<MWindow*>(cs->lpCreateParams) : nullptr;
        if (self) {
            W::SetPropW(hwnd, L"Control", self);
            self->hwnd_ = hwnd;
        }
    } else {
        self = static_cast<MWindow*>(W::GetPropW(hwnd, L"Control"));
    }
    if (!self) return W::DefWindowProcW(hwnd, msg, w, l);
    if (msg == W::WM_NCDESTROY) {
        // The base class sees WM_NCDESTROY before the property is removed.
        const LRESULT r = self->CallPrevProc(msg, w, l);
        W::RemovePropW(hwnd, L"Control");
        self->hwnd_ = nullptr;
        self->OnDestroyMessage(hwnd);
        return r;
    }
    return self->OnWindowMessage(msg, w, l);
}

LRESULT MWindow::CallPrevProc(UINT msg, WPARAM w, LPARAM l) {
    return W::CallWindowProcW(prevProc_, hwnd_, msg, w, l);
}

// The default handling is the previous procedure: the base class's procedure for a superclass, or
// DefWindowProcW for an own class.
LRESULT MWindow::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) { return CallPrevProc(msg, w, l); }

BOOL MWindow::RegisterWindowClass() {
    W::WNDCLASSEXW cls;
    cls.style = W::CS_HREDRAW | W::CS_VREDRAW | W::CS_DBLCLKS;
    cls.lpfnWndProc = &MWindow::WndProc;
    cls.hInstance = Manager::GetInstance();
    cls.lpszClassName = GetWindowClassName();
    prevProc_ = &W::DefWindowProcW;
    return W::RegisterClassExW(&cls) != 0 ? TRUE : FALSE;
}

BOOL MWindow::RegisterSuperClass() {
    W::WNDCLASSEXW base;
    // The base class is looked up among the system classes first, then among this module's
    // classes. If neither has it, the result is FALSE. The copy keeps the base class's other
    // settings and changes only the procedure, the instance and the name.
    if (!W::GetClassInfoExW(nullptr, GetSuperClassName(), &base) &&
        !W::GetClassInfoExW(Manager::GetInstance(), GetSuperClassName(), &base))
        return FALSE;
    prevProc_ = base.lpfnWndProc;
    W::WNDCLASSEXW cls = base;
    cls.lpfnWndProc = &MWindow::ControlProc;
    cls.hInstance = Manager::GetInstance();
    cls.lpszClassName = GetWindowClassName();
    return W::RegisterClassExW(&cls) != 0 ? TRUE : FALSE;
}

HWND MWindow::Create(HWND parent) { return Create(parent, L"TesselClient", 0x0000080B, 0, CRect(0, 0, 800, 600)); }

HWND MWindow::Create(HWND parent, CRect rect) { return Create(parent, L"TesselClient", 0x0000080B, 0, rect); }

HWND MWindow::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect, HMENU menu) {
    // A window that already exists is returned as it is, and the new arguments are ignored.
    if (GetSafeHwnd()) return hwnd_;
    parent_ = parent;
    const BOOL registered = GetSuperClassName() ? RegisterSuperClass() : RegisterWindowClass();
    if (!registered) return nullptr;
    // this goes in as the create parameter, which the window procedures pick up at WM_NCCREATE.
    HWND hwnd = W::CreateWindowExW(exStyle, GetWindowClassName(), name, style, rect.left, rect.top, rect.Width(),
                                   rect.Height(), parent, menu, Manager::GetInstance(), this);
    if (!hwnd) return nullptr;
    hwnd_ = hwnd;
    // OnInitDialog runs only after creation has returned, with hwnd_ set.
    OnInitDialog();
    return hwnd_;
}

HWND MWindow::GetSafeHwnd() const {
    const HWND h = hwnd_;  // read once: another thread may be ending the window
    return (h && W::IsWindow(h)) ? h : nullptr;
}

BOOL MWindow::ShowWindow(int cmd) { return GetSafeHwnd() ? W::ShowWindow(hwnd_, cmd) : FALSE; }

DWORD MWindow::GetStyle() const {
    return GetSafeHwnd() ? static_cast<DWORD>(W::GetWindowLongPtrW(hwnd_, W::GWL_STYLE)) : 0;
}

DWORD MWindow::GetExStyle() const {
    return GetSafeHwnd() ? static_cast<DWORD>(W::GetWindowLongPtrW(hwnd_, W::GWL_EXSTYLE)) : 0;
}

// Returns FALSE both when there is no window and when the bits are already as asked. The frame is
// refreshed only when swpFlags is nonzero, with those flags added to a no-move, no-size,
// no-activate frame change.
BOOL MWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    if (!GetSafeHwnd()) return FALSE;
    const DWORD old = GetStyle();
    const DWORD next = (old & ~remove) | add;
    if (next == old) return FALSE;
    W::SetWindowLongPtrW(hwnd_, W::GWL_STYLE, static_cast<std::intptr_t>(next));
    if (swpFlags)
        W::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                        W::SWP_NOSIZE | W::SWP_NOMOVE | W::SWP_NOZORDER | W::SWP_NOACTIVATE | W::SWP_FRAMECHANGED |
                            swpFlags);
    return TRUE;
}

BOOL MWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags) {
    if (!GetSafeHwnd()) return FALSE;
    const DWORD old = GetExStyle();
    const DWORD next = (old & ~remove) | add;
    if (next == old) return FALSE;
    W::SetWindowLongPtrW(hwnd_, W::GWL_EXSTYLE, static_cast<std::intptr_t>(next));
    if (swpFlags)
        W::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                        W::SWP_NOSIZE | W::SWP_NOMOVE | W::SWP_NOZORDER | W::SWP_NOACTIVATE | W::SWP_FRAMECHANGED |
                            swpFlags);
    return TRUE;
}

BOOL MWindow::GetClientRect(RECT* rect) const { return GetSafeHwnd() ? W::GetClientRect(hwnd_, rect) : FALSE; }
BOOL MWindow::GetWindowRect(RECT* rect) const { return GetSafeHwnd() ? W::GetWindowRect(hwnd_, rect) : FALSE; }
BOOL MWindow::SetWindowTextW(const wchar_t* text) { return GetSafeHwnd() ? W::SetWindowTextW(hwnd_, text) : FALSE; }
int MWindow::GetWindowTextW(wchar_t* buffer, int size) const {
    return GetSafeHwnd() ? W::GetWindowTextW(hwnd_, buffer, size) : 0;
}
// Gives -1 rather than 0, so a missing window can be told apart from empty text.
int MWindow::GetWindowTextLengthW() const { return GetSafeHwnd() ? W::GetWindowTextLengthW(hwnd_) : -1; }
BOOL MWindow::EnableWindow(BOOL enable) { return GetSafeHwnd() ? W::EnableWindow(hwnd_, enable) : FALSE; }
BOOL MWindow::IsWindowEnabled() const { return GetSafeHwnd() ? W::IsWindowEnabled(hwnd_) : FALSE; }
BOOL MWindow::IsWindowVisible() const { return GetSafeHwnd() ? W::IsWindowVisible(hwnd_) : FALSE; }
BOOL MWindow::IsIconic() const { return GetSafeHwnd() ? W::IsIconic(hwnd_) : FALSE; }
BOOL MWindow::IsZoomed() const { return GetSafeHwnd() ? W::IsZoomed(hwnd_) : FALSE; }
BOOL MWindow::InvalidateRect(const RECT* rect, BOOL erase) {
    return GetSafeHwnd() ? W::InvalidateRect(hwnd_, rect, erase) : FALSE;
}
HWND MWindow::SetCapture() { return GetSafeHwnd() ? W::SetCapture(hwnd_) : nullptr; }
BOOL MWindow::ReleaseCapture() { return GetSafeHwnd() ? W::ReleaseCapture() : FALSE; }
HWND MWindow::SetFocus() { return GetSafeHwnd() ? W::SetFocus(hwnd_) : nullptr; }
UINT_PTR MWindow::SetTimer(UINT_PTR id, UINT ms) { return GetSafeHwnd() ? W::SetTimer(hwnd_, id, ms, nullptr) : 0; }
BOOL MWindow::KillTimer(UINT_PTR id) { return GetSafeHwnd() ? W::KillTimer(hwnd_, id) : FALSE; }
BOOL MWindow::ClientToScreen(POINT* p) const { return GetSafeHwnd() ? W::ClientToScreen(hwnd_, p) : FALSE; }
BOOL MWindow::ScreenToClient(POINT* p) const { return GetSafeHwnd() ? W::ScreenToClient(hwnd_, p) : FALSE; }
// Converts the top-left and bottom-right corners separately.
BOOL MWindow::ClientToScreen(RECT* r) const {
    if (!GetSafeHwnd() || !r) return FALSE;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    W::ClientToScreen(hwnd_, &a);
    W::ClientToScreen(hwnd_, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
    return TRUE;
}
BOOL MWindow::ScreenToClient(RECT* r) const {
    if (!GetSafeHwnd() || !r) return FALSE;
    POINT a{r->left, r->top}, b{r->right, r->bottom};
    W::ScreenToClient(hwnd_, &a);
    W::ScreenToClient(hwnd_, &b);
    *r = RECT{a.x, a.y, b.x, b.y};
    return TRUE;
}
BOOL MWindow::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return GetSafeHwnd() ? W::SetWindowPos(hwnd_, after, x, y, cx, cy, flags) : FALSE;
}
BOOL MWindow::MoveWindow(int x, int y, int w, int h, BOOL repaint) {
    return GetSafeHwnd() ? W::MoveWindow(hwnd_, x, y, w, h, repaint) : FALSE;
}
BOOL MWindow::DestroyWindow() { return GetSafeHwnd() ? W::DestroyWindow(hwnd_) : FALSE; }
LRESULT MWindow::SendMessageW(UINT msg, WPARAM w, LPARAM l) {
    return GetSafeHwnd() ? W::SendMessageW(hwnd_, msg, w, l) : 0;
}
BOOL MWindow::PostMessageW(UINT msg, WPARAM w, LPARAM l) {
    // hwnd_ is read once: another thread may end the dialog while it closes.
    HWND h = hwnd_;
    return h ? W::PostMessageW(h, msg, w, l) : FALSE;
}

// Centres over the given window, else over a visible, non-minimised parent, else over the work
// area nearest this window's centre. The position is then kept inside the work area nearest the
// reference. Right and bottom are clamped first, then left and top, so a window larger than the
// area keeps its top-left corner visible: with a work area from 0 to 1000 and a width of 1200, x
// becomes -200, then 0.
void MWindow::CenterWindow(MWindow* over) {
    if (!GetSafeHwnd()) return;
    RECT mine;
    W::GetWindowRect(hwnd_, &mine);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    HWND reference = over ? over->GetSafeHwnd() : nullptr;
    if (!reference) {
        HWND owner = W::GetParent(hwnd_);
        if (owner && W::IsWindowVisible(owner) && !W::IsIconic(owner)) reference = owner;
    }
    const POINT mid{(mine.left + mine.right) / 2, (mine.top + mine.bottom) / 2};
    RECT work = W::GetWorkAreaNear(mid);
    RECT target = work;
    if (reference) W::GetWindowRect(reference, &target);
    if (reference) work = W::GetWorkAreaNear(POINT{(target.left + target.right) / 2, (target.top + target.bottom) / 2});
    int x = (target.left + target.right) / 2 - w / 2;
    int y = (target.top + target.bottom) / 2 - h / 2;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    W::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, W::SWP_NOSIZE | W::SWP_NOZORDER | W::SWP_NOACTIVATE);
}

// A minimised window is restored, and any other is shown.
void MWindow::BringToTop() {
    if (!GetSafeHwnd()) return;
    W::SetForegroundWindow(hwnd_);
    W::ShowWindow(hwnd_, W::IsIconic(hwnd_) ? W::SW_RESTORE : W::SW_SHOW);
}

// Returns -1 when there is no window. Otherwise it returns the wParam of the last WM_CLOSE posted
// to this window, or 0 if none came.
int MWindow::ShowModal(int showCmd) {
    HWND self = GetSafeHwnd();
    if (!self) return -1;
    ShowWindow(showCmd);
    // A modal window takes the keyboard whatever the show command said: a message
    // box that gets no keys cannot be answered from the keyboard.
    if (showCmd != W::SW_HIDE) W::SetFocus(self);
    HWND owner = W::GetWindow(self, W::GW_OWNER);
    // The owner stays disabled for the whole loop, so input reaches only the modal window.
    if (owner) W::EnableWindow(owner, FALSE);
    bool ownerBack = false;
    // Re-enables and refocuses the owner at most once.
    auto giveBack = [&] {
        if (ownerBack || !owner) return;
        ownerBack = true;
        W::EnableWindow(owner, TRUE);
        W::SetFocus(owner);
    };
    int result = 0;
    bool quit = false;
    int quitCode = 0;
    while (W::IsWindow(self)) {
        MSG msg;
        // WM_QUIT ends the loop, and its code is posted again at the end so the outer loop quits
        // too.
        if (!W::GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (msg.message == W::WM_CLOSE && msg.hwnd == self) {
            result = static_cast<int>(msg.wParam);
            // The owner is enabled before the close is dispatched, so it can be activated when
            // this window goes.
            giveBack();
        }
        // PreTranslateMessage may consume a message. Otherwise the message is translated and
        // dispatched as usual.
        if (!PreTranslateMessage(&msg)) {
            W::TranslateMessage(&msg);
            W::DispatchMessageW(&msg);
        }
    }
    // Also when the window went without a WM_CLOSE: a disabled owner would be lost.
    giveBack();
    if (quit) W::PostQuitMessage(quitCode);
    return result;
}

}  // namespace TesselUI
