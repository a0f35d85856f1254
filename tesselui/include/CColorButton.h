// CColorButton: a colour swatch button. It follows the push-button rule (code 1
// on a press, code 2 on a click) but never checks itself: the application checks
// it with SetCheck, which unchecks the visible, enabled swatches of the same group
// name in the same parent list. Drawn either as a framed colour (visible border)
// or as its skin image (else the colour) with a light outline on hover and press.
// Colours are COLORREF values (0x00BBGGRR). Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CColorButton : public MButton {
public:
    CColorButton(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"ColorButton"; }
    // Redraws (rebuilding) only when the colour changes.
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return colour_; }
    BOOL GetCheck() const { return check_; }
    // Only while enabled; state 2 when checked, else 0; a change unchecks the group.
    BOOL SetCheck(BOOL check);
    void SetControlCheck(BOOL check);
    void SetGroupName(const wchar_t* name) { group_ = name; }
    const CString& GetGroupName() const { return group_; }
    void SetVisibleBorder(bool on);
    bool GetVisibleBorder() const { return border_; }

    void DrawControl(HDC& hdc, CRect update) override;

private:
    void UncheckGroup();

    COLORREF colour_ = 0xFFFFFF;
    BOOL check_ = FALSE;
    CString group_;
    bool border_ = false;
};

}  // namespace TesselUI
