#include "ClosePopups.h"

#include "platform/window/Window.h"

namespace keyloft {

namespace W = platform;

namespace {

// kCloseSwept: closed with a result that says the program, not the user, closed
// it (the close prompt must not take that for "quit").
enum class Way { kClose, kCloseDeclined, kCloseSwept, kHide };

struct Popup {
    const wchar_t* name;
    Way way;
};

constexpr Popup kPopups[] = {
    {L"CloseWindowTipDlg", Way::kCloseSwept}, {L"CustomKeyDlg", Way::kClose},
    {L"WaitDlg", Way::kClose},           {L"Menu Window", Way::kClose},
    {L"MessageBox", Way::kCloseDeclined}, {L"KeyboardTip Window", Way::kHide},
    {L"ComboWnd", Way::kHide},
};

}  // namespace

void ClosePopups() {
    for (const Popup& popup : kPopups) {
        for (W::HWND hwnd : W::FindWindowsW(L"TesselClient", popup.name)) {
            switch (popup.way) {
            case Way::kClose: W::PostMessageW(hwnd, W::WM_CLOSE, 0, 0); break;
            case Way::kCloseDeclined: W::PostMessageW(hwnd, W::WM_CLOSE, 2, 0); break;
            case Way::kCloseSwept: W::PostMessageW(hwnd, W::WM_CLOSE, 3, 0); break;
            case Way::kHide: W::ShowWindow(hwnd, W::SW_HIDE); break;
            }
        }
    }
}

}  // namespace keyloft
