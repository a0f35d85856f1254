// The program's skinned message box: a title, a message and one or two buttons,
// run modally over the main window. Every notice and question the user sees is
// one of these, made of two language texts.
#pragma once

#include "MDialog.h"

namespace keyloft {

class CUIMessageBox : public TesselUI::MDialog {
public:
    // Button styles: one wide button (text 20), or two (texts 23 and 25).
    static constexpr int kStyleOk = 0;
    static constexpr int kStyleOkCancel = 4;
    // Control ids.
    static constexpr ::platform::UINT kTitleId = 31;
    static constexpr ::platform::UINT kMessageId = 32;
    static constexpr ::platform::UINT kFirstButtonId = 33;
    static constexpr ::platform::UINT kSecondButtonId = 34;
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 200;

    void SetTitleText(const wchar_t* title) { title_ = title ? title : L""; }
    void SetMessageText(const wchar_t* message) { message_ = message ? message : L""; }
    // Read when the window is made: set it before creating the window.
    void SetButtonStyle(int style) { buttonStyle_ = style; }
    int GetButtonStyle() const { return buttonStyle_; }

    // The window "MessageBox" owned by `owner` at `rect`; null on failure.
    ::platform::HWND CreateBox(::platform::HWND owner, TesselUI::CRect rect);

    void InitUI(TesselUI::CRect client) override;
    ::platform::LRESULT OnMessage(::platform::UINT id, ::platform::UINT code, ::platform::WPARAM w, ::platform::LPARAM l) override;
    ::platform::BOOL OnInitDialog() override;
    // Enter answers with the first (default) button, Escape with the second, or
    // with the only button of a one-button notice; other keys go to the controls.
    ::platform::LRESULT OnKeyDown(::platform::UINT key, ::platform::UINT repeat, ::platform::UINT flags) override;

private:
    TesselUI::CString title_;
    TesselUI::CString message_;
    int buttonStyle_ = 0;
};

// Shows a message box over `owner` and waits for it. Answers 1 for the first
// button, 2 for the second button or a box closed by ClosePopups (a refusal), 0
// when its window ended any other way.
int ShowMessageBox(const wchar_t* message, ::platform::HWND owner, const wchar_t* title, int buttonStyle);

}  // namespace keyloft
