// KeyLayerButton: the text tab that switches between the two key layers. A
// radio-style check button of its own group (default "KeyLayerButton"): checking
// one unchecks every other KeyLayerButton of the same group in the same parent
// list. It draws only its title: white when unchecked, dimmed when hovered,
// pressed or disabled, in the selection colour when checked.
//
// Notifications: code 2 (0, 0) on a release inside after a press; code 7
// (0, check) on the accelerator or Space while it has the focus.
// The skin strip set with SetImage is kept (through the image cache) but not drawn.
// Thread: the window's thread.
#pragma once

#include "MControlFont.h"

namespace TesselUI {

class KeyLayerButton : public MControlFont {
public:
    KeyLayerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"KeyLayerButton"; }

    BOOL GetCheck() const { return check_; }
    // Only while enabled: state 4 or 0; checking unchecks the group. Answers the check.
    BOOL SetCheck(BOOL check);
    // Check and state, without touching the group.
    void SetControlCheck(BOOL check);
    // Unchecks every other KeyLayerButton of this group in the parent's list.
    void ResetGroupCheck();
    void SetGroupName(const wchar_t* name) { group_ = name; }
    const CString& GetGroupName() const { return group_; }
    int GetState() const { return state_; }
    BOOL HasFocusFlag() const { return focusFlag_; }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlEnabled(BOOL enabled) override;
    void SetControlFocus(BOOL focus) override;

    // The colour of the title in state cell `index` (0..7).
    static Gdiplus::Color CellTextColour(int index);

private:
    void SetState(int state);

    BOOL check_ = FALSE;
    BOOL pressed_ = FALSE;
    BOOL focusFlag_ = FALSE;
    int state_ = 0;
    CString group_ = L"KeyLayerButton";
};

}  // namespace TesselUI
