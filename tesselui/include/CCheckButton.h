// CCheckButton and CRadioButton: buttons with a check, drawn from eight skin
// cells (0-3 the normal, hover, pressed and disabled looks while unchecked, 4-7
// the same while checked) as a box at the left with the title beside it.
//
// A click (release inside after a press inside) toggles a check box and checks a
// radio button (unchecking the others of its group), then sends code 2 (0, 0).
// Space while focused, or the accelerator, does the same and sends code 7 with
// l = the new check. SetCheck is refused while the button is disabled. A radio
// group is every control of the same class name and group name in the same
// parent list (see MButton::ForEachSibling); buttons in other parents are not
// part of it. Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CCheckButton : public MButton {
public:
    CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    BOOL GetCheck() const { return check_; }
    // Only while enabled: sets the check, state 4 or 0, redraws on a change.
    // Answers the check the button has afterwards.
    virtual BOOL SetCheck(BOOL check);
    // Check and state, without touching a group; redraws on a change.
    virtual void SetControlCheck(BOOL check);

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    void SetControlEnabled(BOOL enabled) override;
    void SetControlFocus(BOOL focus) override;

protected:
    // What a click does to the check (a check box toggles it).
    virtual void OnClickCheck();
    // What Space or the accelerator does; answers whether the check changed.
    virtual bool OnKeyCheck();
    int RestingState(bool inside) const { return check_ ? (inside ? 5 : 4) : (inside ? 1 : 0); }

    BOOL check_ = FALSE;
};

class CRadioButton : public CCheckButton {
public:
    CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"RadioButton"; }
    void SetGroupName(const wchar_t* name) { group_ = name; }
    const CString& GetGroupName() const { return group_; }
    // A change unchecks the group.
    BOOL SetCheck(BOOL check) override;
    // Unchecks every other button of the group (check 0, state 0, redrawn).
    void UncheckGroup();

protected:
    void OnClickCheck() override;
    bool OnKeyCheck() override;

    CString group_;
};

}  // namespace TesselUI
