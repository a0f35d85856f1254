/*
 * Lays out the skinned message box from the title, message and button style set before its window
 * is made. It turns button notifications and the Enter and Escape keys into DoOK or DoCancel.
 * ShowMessageBox sets the box up, creates it, centres it and runs it modally, then keeps only the
 * answers 1 and 2.
 */
#include "CUIMessageBox.h"

#include "MButton.h"
#include "MText.h"
#include "config/LanguageText.h"
#include "platform/window/Window.h"

namespace keyloft {

using namespace TesselUI;
namespace W = platform;

namespace {

const Gdiplus::Color kWhite{0xFFFFFFFF};
// Language texts of the buttons.
constexpr int kTextOk = 20;
constexpr int kTextYes = 23;
constexpr int kTextNo = 25;

CString Text(int id) { return CString(GetLanguageText(kDialogSection, id)); }

MText* MakeLabel(MDialog& box, UINT id, CRect rect, const CString& text) {
    // Null when the created area is not an MText; callers then leave that label unstyled.
    auto* label = dynamic_cast<MText*>(box.CreateArea(L"MText", id, rect, text.c_str(), 1, 0));
    if (!label) return nullptr;
    label->SetTextColor(kWhite);
    label->SetFontWidth(16);
    label->SetAlignment(1, 4);
    return label;
}

void MakeButton(MDialog& box, UINT id, CRect rect, const CString& text) {
    auto* button = dynamic_cast<MButton*>(box.CreateControl(L"MButton", id, rect, text.c_str(), 1, 1));
    if (!button) return;
    button->SetImage(L"btn_apply.png", 4);
    button->SetFrameSize(8);
    button->SetFontWidth(14);
    button->SetTextColor(kWhite);
}

}  // namespace

HWND CUIMessageBox::CreateBox(HWND owner, CRect rect) {
    return Create(owner, L"MessageBox", 0x96020000, W::WS_EX_TOOLWINDOW, rect);
}

void CUIMessageBox::InitUI(CRect client) {
    SetLayeredWindow(TRUE);
    const int l = client.left, t = client.top, r = client.right, b = client.bottom;
    // For a client 200 high starting at 0, the message band runs from 70 to 130, between the title
    // (15 to 40) and the buttons (160 to 190).
    const int middle = (b - t) / 2;
    MakeLabel(*this, kTitleId, CRect(20, 15, r - 20, 40), title_);
    if (MText* message = MakeLabel(*this, kMessageId, CRect(20, middle - 30, r - 20, middle + 30), message_)) {
        message->EnableMultiLine(TRUE);
        message->EnableVCenter(TRUE);
    }
    // Any other style makes no button, and then neither Enter nor Escape answers.
    if (buttonStyle_ == kStyleOk) {
        MakeButton(*this, kFirstButtonId, CRect(60, b - 40, r - 60, b - 10), Text(kTextOk));
    } else if (buttonStyle_ == kStyleOkCancel) {
        // For the 380-wide box c is 190: the first button spans 70 to 170, the second 210 to 310.
        const int c = (r - l) / 2;
        MakeButton(*this, kFirstButtonId, CRect(c - 120, b - 40, c - 20, b - 10), Text(kTextYes));
        MakeButton(*this, kSecondButtonId, CRect(c + 20, b - 40, c + 120, b - 10), Text(kTextNo));
    }
}

LRESULT CUIMessageBox::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    // Only notifications with code 2 answer; all others are ignored.
    if (code != 2) return 0;
    if (id == kFirstButtonId) DoOK();
    else if (id == kSecondButtonId) DoCancel();
    return 0;
}

LRESULT CUIMessageBox::OnKeyDown(UINT key, UINT, UINT) {
    const bool first = GetControl(kFirstButtonId) != nullptr;
    const bool second = GetControl(kSecondButtonId) != nullptr;
    if (key == W::VK_RETURN && first) {
        DoOK();
        return 1;
    }
    // Escape refuses when there is a second button; otherwise it confirms the only one.
    if (key == W::VK_ESCAPE && (first || second)) {
        if (second) DoCancel();
        else DoOK();
        return 1;
    }
    return 0;
}

BOOL CUIMessageBox::OnInitDialog() {
    const BOOL result = MDialog::OnInitDialog();
    SetWindowPos(W::HWND_TOP, 0, 0, 0, 0, W::SWP_NOMOVE | W::SWP_NOSIZE);
    return result;
}

int ShowMessageBox(const wchar_t* message, HWND owner, const wchar_t* title, int buttonStyle) {
    CUIMessageBox box;
    box.SetTitleText(title);
    box.SetMessageText(message);
    box.LoadBKImage(L"bk_prompt.png");
    box.SetBackMode(BACK_MODE_FRAME, 30);
    box.SetButtonStyle(buttonStyle);
    // No window means the answer is 0, and nothing is shown.
    if (!box.CreateBox(owner, CRect(0, 0, CUIMessageBox::kWidth, CUIMessageBox::kHeight))) return 0;
    box.CenterWindow();
    // Only the two buttons and ClosePopups give an answer; any other end of the
    // window (destroyed, closed by the window manager) is 0.
    const int result = box.ShowModal(1);
    return result == 1 || result == 2 ? result : 0;
}

}  // namespace keyloft
