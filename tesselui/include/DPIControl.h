// DPIControl: one DPI stage tile: a title, the DPI value on a skin frame, a check
// box (id 30) and a colour button (id 31) that the tile makes itself. Tiles of one
// group name behave like radio buttons: a press on a tile checks it and unchecks
// the others. Notifications of the inner controls are re-sent under the tile's id
// with w = 0 and l = 1 (check box) or 2 (colour button), then passed on unchanged.
//
// Ownership: the tile owns its two inner controls (its control list). The skin
// strip (2 cells: unchecked, checked) comes from the window's image cache.
// Thread: the window's thread.
#pragma once

#include "MPanel.h"

namespace TesselUI {

class CCheckButton;
class CColorButton;

class DPIControl : public MPanel {
public:
    static constexpr UINT kCheckBoxId = 30;
    static constexpr UINT kColourButtonId = 31;

    DPIControl(MObject* parent, UINT id, CRect rect, int visible = 1);

    const wchar_t* GetClassNameW() const override { return L"DPIControl"; }

    void SetDPIValue(int value);
    int GetDPIValue() const { return dpi_; }
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return colour_; }
    BOOL GetCheck() const { return check_; }
    // Stores a change and redraws; answers 1.
    BOOL SetCheck(BOOL check);
    // Unchecks every other checked DPIControl of this group in the parent's list.
    void ResetGroupCheck();
    void SetGroupName(const wchar_t* name) { group_ = name; }
    const CString& GetGroupName() const { return group_; }
    CCheckButton* GetCheckBox() const { return checkBox_; }
    CColorButton* GetColourButton() const { return colourButton_; }

    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;

private:
    int dpi_ = 500;
    COLORREF colour_ = 0x0000FF;
    BOOL check_ = FALSE;
    CString group_ = L"DPIControl";
    CCheckButton* checkBox_ = nullptr;       // owned through the control list
    CColorButton* colourButton_ = nullptr;   // owned through the control list
};

}  // namespace TesselUI
