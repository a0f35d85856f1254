/*
 * Builds the close-button prompt, which has two radio choices and an apply button. It checks the
 * choice that matches the stored exit_mode and stores the checked one as exit_mode only when apply
 * is clicked. The handlers set applied_ and swept_ while ShowModal runs, and ShowCloseWindowTip
 * reads them after it returns to form its answer.
 */
#include "CloseWindowTipDlg.h"

#include "CCheckButton.h"
#include "MButton.h"
#include "MText.h"
#include "config/LanguageText.h"
#include "config/Settings.h"
#include "platform/window/Window.h"

namespace keyloft {

using namespace TesselUI;
namespace W = platform;

namespace {

const Gdiplus::Color kWhite{0xFFFFFFFF};
constexpr const wchar_t* kGroup = L"exit_mode";

CString Text(int id) { return CString(GetLanguageText(kDialogSection, id)); }

CRadioButton* MakeChoice(MDialog& prompt, UINT id, CRect rect, const CString& text) {
    auto* choice = dynamic_cast<CRadioButton*>(prompt.CreateControl(L"CRadioButton", id, rect, text.c_str(), 1, 1));
    if (!choice) return nullptr;
    choice->SetImage(L"btn_radiobox.png", 8);
    choice->SetGroupName(kGroup);
    choice->SetTextColor(kWhite);
    choice->SetFontWidth(14);
    return choice;
}

}  // namespace

HWND CloseWindowTipDlg::CreatePrompt(HWND owner) {
    return Create(owner, L"CloseWindowTipDlg", 0x96020000, W::WS_EX_TOOLWINDOW, CRect(0, 0, kWidth, kHeight));
}

void CloseWindowTipDlg::InitUI(CRect client) {
    SetLayeredWindow(TRUE);
    const int w = client.Width(), h = client.Height();
    // For the 360-wide client the title spans 50 to 310.
    if (auto* title = dynamic_cast<MText*>(
            CreateArea(L"MText", kTitleId, CRect(w / 2 - 130, 5, w / 2 + 130, 35), Text(kTextQuestion).c_str(), 1, 0))) {
        title->SetTextColor(kWhite);
        title->SetFontWidth(16);
        title->SetAlignment(1, 4);
    }
    const CRect first(30, 60, 355, 90);
    if (CRadioButton* hide = MakeChoice(*this, kHideId, first, Text(noTray_ ? kTextMinimize : kTextHide)))
        hide->SetCheck(TRUE);
    CRect second = first;
    // The second choice sits 35 pixels lower: 30,95 to 355,125.
    second.OffsetRect(0, 35);
    MakeChoice(*this, kQuitId, second, Text(kTextQuit));
    if (auto* apply = dynamic_cast<MButton*>(
            CreateControl(L"MButton", kApplyId, CRect(w - 120, h - 50, w - 20, h - 20), Text(kTextApply).c_str(), 1, 1))) {
        apply->SetImage(L"btn_apply.png", 4);
        apply->SetFrameSize(8);
        apply->SetFontWidth(14);
        apply->SetTextColor(kWhite);
    }
}

BOOL CloseWindowTipDlg::OnInitDialog() {
    const BOOL result = MDialog::OnInitDialog();
    SetWindowPos(W::HWND_TOPMOST, 0, 0, 0, 0, W::SWP_NOMOVE | W::SWP_NOSIZE);
    // exit_mode 2 checks quit; any other value, including none stored yet, checks hide.
    const UINT checked = ReadSettingValue(L"exit_mode") == 2 ? kQuitId : kHideId;
    if (auto* choice = dynamic_cast<CRadioButton*>(GetControl(checked))) choice->SetCheck(TRUE);
    return result;
}

LRESULT CloseWindowTipDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    if (id != kApplyId || code != kNotifyClick) return 0;
    auto* hide = dynamic_cast<CRadioButton*>(GetControl(kHideId));
    // Stored as the text "1" or "2"; a missing hide control counts as quit.
    WriteSettingValue(L"exit_mode", hide && hide->GetCheck() ? L"1" : L"2");
    applied_ = true;
    DoOK();
    return 0;
}

LRESULT CloseWindowTipDlg::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    // 3 is what ClosePopups posts to this window; the message still goes on to MDialog, so the
    // window closes as usual.
    if (msg == W::WM_CLOSE && w == kSweptClose) swept_ = true;
    return MDialog::OnWindowMessage(msg, w, l);
}

int ShowCloseWindowTip(HWND owner, bool noTray) {
    CloseWindowTipDlg prompt;
    prompt.SetNoTray(noTray);
    prompt.LoadBKImage(L"bk_prompt.png");
    prompt.SetBackMode(BACK_MODE_FRAME, 30);
    if (!prompt.CreatePrompt(owner)) return 0;
    prompt.CenterWindow();
    // A close carrying some result of its own (the pop-up sweep's, the window
    // manager's) is no choice: only the button is.
    prompt.ShowModal(W::SW_SHOW);
    // Applied is checked first, so a choice stored before a sweep still answers 1.
    if (prompt.Applied()) return 1;
    return prompt.Swept() ? -1 : 0;
}

}  // namespace keyloft
