// CustomKeyDlg: the small modal window in which the user gives the selected key
// a macro (kind 3) or one of the fifteen shortcut functions (kind 7).
//
// It offers the choices (the stored macros under their display names, or texts
// 701 to 715), refuses a macro without actions with a message box (texts
// 206/293) and stays open, and otherwise stores the key's new assignment itself
// and closes with result 1; the caller then reloads the profile and uploads the
// key. The close button, or a close from outside, stores nothing (result other
// than 1).
//
// Ownership: the caller owns the dialog object (one per use); the controls are
// the window's. The store is the caller's. Thread: the window's thread. The
// message box is the caller's function (the main window's skinned box).
#pragma once

#include <functional>

#include "MDialog.h"

namespace keyloft {

class ProfileStore;

class CustomKeyDlg : public TesselUI::MDialog {
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 360;
    // Kinds the dialog assigns.
    static constexpr int kModeMacro = 3;
    static constexpr int kModeShortcut = 7;
    // Control ids.
    static constexpr ::platform::UINT kTitleBar = 30, kTitle = 31, kClose = 32, kKeyBox = 33, kKeyName = 34,
                                      kKindLabel = 35, kKind = 36, kChoice = 37, kApply = 44;

    using MessageBoxFn = std::function<int(int titleText, int messageText, int style)>;

    CustomKeyDlg(ProfileStore& store, int keyCode, int profile, int layer, int mode, MessageBoxFn messageBox);

    // Makes the window over `owner` (660 x 360, centred). False when it cannot be made.
    bool CreateOver(::platform::HWND owner);

    // Refills the choices for the kind selected in control 36, first one selected.
    void FillChoices();
    // Checks and stores the choice; closes with result 1 when stored.
    void ApplyChoice();
    // True once a choice was stored.
    bool Stored() const { return stored_; }

    ::platform::BOOL OnInitDialog() override;
    void InitUI(TesselUI::CRect client) override;
    void UISize(TesselUI::CRect client) override;
    ::platform::LRESULT OnMessage(::platform::UINT id, ::platform::UINT code, ::platform::WPARAM w,
                                  ::platform::LPARAM l) override;

private:
    ProfileStore& store_;
    const int keyCode_;
    const int profile_;
    const int layer_;
    const int mode_;
    MessageBoxFn messageBox_;
    bool stored_ = false;
};

}  // namespace keyloft
