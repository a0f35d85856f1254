// CloseWindowTipDlg: the prompt that asks what the main window's close button
// does from now on, hide the window to the notification area (exit_mode 1) or
// end the program (exit_mode 2). It opens with the stored choice checked (the
// first one when there is none yet) and stores the checked one when its button
// is pressed; closed any other way it stores nothing.
//
// Where the desktop has no notification area, hiding would leave the window
// unreachable, so the first choice then minimises the window, and its text says
// so (SetNoTray before the window is made).
//
// The caller owns the object; it runs modally over the main window on that
// window's thread. Failures: no window (answer 0, nothing stored).
#pragma once

#include "MDialog.h"

namespace keyloft {

class CloseWindowTipDlg : public TesselUI::MDialog {
public:
    static constexpr ::platform::UINT kTitleId = 30;
    static constexpr ::platform::UINT kHideId = 31;
    static constexpr ::platform::UINT kQuitId = 32;
    static constexpr ::platform::UINT kApplyId = 33;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;
    // Language texts: the question, the two choices, the button; the first
    // choice where there is no notification area.
    static constexpr int kTextQuestion = 170;
    static constexpr int kTextHide = 171;
    static constexpr int kTextQuit = 172;
    static constexpr int kTextApply = 22;
    static constexpr int kTextMinimize = 1000;

    void SetNoTray(bool noTray) { noTray_ = noTray; }
    // Whether the button stored a choice (however the window ended after).
    bool Applied() const { return applied_; }
    // Whether the program closed it (the pop-up sweep of a device change, a
    // WM_CLOSE carrying kSweptClose) rather than the user.
    bool Swept() const { return swept_; }
    static constexpr ::platform::WPARAM kSweptClose = 3;

    // The window "CloseWindowTipDlg", top-most, owned by `owner`; null on failure.
    ::platform::HWND CreatePrompt(::platform::HWND owner);

    void InitUI(TesselUI::CRect client) override;
    ::platform::BOOL OnInitDialog() override;
    ::platform::LRESULT OnMessage(::platform::UINT id, ::platform::UINT code, ::platform::WPARAM w,
                                  ::platform::LPARAM l) override;
    ::platform::LRESULT OnWindowMessage(::platform::UINT msg, ::platform::WPARAM w, ::platform::LPARAM l) override;

private:
    bool noTray_ = false;
    bool applied_ = false;
    bool swept_ = false;
};

// Shows the prompt centred over `owner` and waits for it. Answers 1 when the
// choice was applied (and stored as exit_mode), -1 when the program swept it
// away (no answer at all: the close that asked is dropped), 0 when the prompt
// ended otherwise.
int ShowCloseWindowTip(::platform::HWND owner, bool noTray);

}  // namespace keyloft
