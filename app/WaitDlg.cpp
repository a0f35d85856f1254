#include "WaitDlg.h"

#include "CGifPicture.h"
#include "platform/window/Window.h"

namespace keyloft {

using namespace TesselUI;
namespace W = platform;

void WaitDlg::InitUI(CRect) {
    SetLayeredWindow(TRUE);
    auto* gif = dynamic_cast<CGifPicture*>(CreateControl(L"CGifPicture", kAnimationId, CRect(1, 1, 101, 101), L"", 1, 1));
    if (!gif) return;
    if (gif->SetImage(L"loading.gif", 1)) {
        gif->SetRunState(TRUE, 0);
        gif->AddMTimer();
    }
}

BOOL WaitDlg::OnInitDialog() {
    const BOOL result = MDialog::OnInitDialog();
    SetBackColor(0x333333, 0x333333);
    SetWindowPos(W::HWND_TOPMOST, 0, 0, 0, 0, W::SWP_NOMOVE | W::SWP_NOSIZE);
    SetMTimer(10);
    EnableWndDrag(TRUE);
    return result;
}

void WaitDlg::DoOK() {
    // The flag goes first: either the window already exists and gets the post, or
    // ShowOver sees the flag after making the window and posts it itself.
    ended_.store(true);
    MDialog::DoOK();
}

int WaitDlg::ShowOver(HWND owner) {
    RECT r{};
    W::GetWindowRect(owner, &r);
    const int x = r.left + ((r.right - r.left) - kSize) / 2;
    const int y = r.top + ((r.bottom - r.top) - kSize) / 2;
    if (!Create(owner, L"WaitDlg", 0x96020000, W::WS_EX_TOOLWINDOW, CRect(x, y, x + kSize, y + kSize))) return -1;
    if (ended_.load()) MDialog::DoOK();
    return ShowModal(5);
}

}  // namespace keyloft
