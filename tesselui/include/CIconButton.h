// CIconButton: a tile of a group of which one is "chosen" (the last one clicked)
// and one may be "checked" (set by the application). Four skin cells: normal,
// hover or chosen, pressed, checked. A press sends code 1, a click code 2 and
// takes the chosen flag from the other tiles of its group; with tips on, the key
// tip window shows three lines above the tile while the mouse is over it.
// The key tip window is created on first use and owned by the button.
// Thread: the window's thread.
#pragma once

#include <memory>

#include "MButton.h"

namespace TesselUI {

class CKeyboardTips;

class CIconButton : public MButton {
public:
    CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);
    ~CIconButton() override;

    const wchar_t* GetClassNameW() const override { return L"IconButton"; }
    void SetGroupName(const wchar_t* name) { group_ = name; }
    const CString& GetGroupName() const { return group_; }
    BOOL GetCheck() const { return check_; }
    BOOL IsChosen() const { return chosen_; }
    // Stores the check and clears the chosen flag and the state.
    void SetCheck(BOOL check);
    // Clears the chosen flag and the state, whatever the argument.
    void SetDownState(BOOL down);
    // Chosen flag = `chosen`, state 2 or 0.
    void SetControlCheck(BOOL chosen);
    BOOL ResetGroupCheck() { return TRUE; }
    void SetTips(const wchar_t* name, const wchar_t* line2, const wchar_t* line3);
    void SetShowTips(bool show) { showTips_ = show; }
    // Only stored: the icon strip is not drawn by this button.
    BOOL SetIconImage(const wchar_t* name, int count) override;
    void SetFrameSize(int size) override { frameSize_ = size; }
    CKeyboardTips* GetTipsWindow() const { return tips_.get(); }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    void ShowTips(bool show);

    CString group_;
    BOOL check_ = FALSE;
    BOOL chosen_ = FALSE;
    bool showTips_ = false;
    CString tipName_, tipLine2_, tipLine3_;
    CString iconName_;
    std::unique_ptr<CKeyboardTips> tips_;
};

}  // namespace TesselUI
