// MPopupWnd: a self-closing popup window with controls.
#include "MPopupWnd.h"

#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;

namespace {
constexpr UINT kCheckActive = W::WM_USER + 0x3A1;
}  // namespace

LRESULT MPopupWnd::SendMessageToParent(UINT code, WPARAM w, LPARAM l) {
    if (auto* control = dynamic_cast<MControl*>(parent_)) return control->OnMessage(0, code, w, l);
    if (auto* dialog = dynamic_cast<MDialog*>(parent_)) return dialog->OnMessage(0, code, w, l);
    return parent_ ? parent_->OnBaseMessage(0, code, w, l) : 0;
}

void MPopupWnd::CloseWindow() {
    if (GetSafeHwnd()) PostMessageW(W::WM_CLOSE, 0, 0);
}

CRect MPopupWnd::WorkAreaAt(CPoint point) { return CRect(W::GetWorkAreaNear(point)); }

LRESULT MPopupWnd::OnCreate(CREATESTRUCTW* cs) {
    MDialog::OnCreate(cs);
    ModifyExStyle(0, W::WS_EX_TOOLWINDOW);
    return 0;
}

BOOL MPopupWnd::OnInitDialog() {
    paintManager_.Init(hwnd_, this);
    paintManager_.EnableWndDrag(FALSE);
    RECT r;
    GetClientRect(&r);
    clientRect_ = r;
    InitUI(clientRect_);
    return TRUE;
}

LRESULT MPopupWnd::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    // Losing activation closes the popup, unless activation comes straight back
    // (the check runs after the messages already queued).
    if (msg == W::WM_ACTIVATE && W::LOWORD(w) == 0) PostMessageW(kCheckActive, 0, 0);
    if (msg == kCheckActive) {
        if (W::GetActiveWindow() != hwnd_) CloseWindow();
        return 0;
    }
    return MDialog::OnWindowMessage(msg, w, l);
}

}  // namespace TesselUI
