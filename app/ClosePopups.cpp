#include "ClosePopups.h"

#include "platform/window/Window.h"

namespace keyloft {

namespace W = platform;

namespace {

enum class Way { kClose, kCloseDeclined, kHide };

struct Popup {
    const wchar_t* name;
    Way way;
};

constexpr Popup kPopups[] = {
    {L"CloseWindowTipDlg", Way::kClose}, {L"CustomKeyDlg", Way::kClose},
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
            case Way::kHide: W::ShowWindow(hwnd, W::SW_HIDE); break;
            }
        }
    }
}

}  // namespace keyloft
