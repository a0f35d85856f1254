// CTextButton: a button drawn as its title only, in one colour per state
// (normal, hover, pressed, disabled). Notifications as MButton (1, 2); it never
// changes the cursor. Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CTextButton : public MButton {
public:
    CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    void SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pressed,
                            Gdiplus::Color disabled);
    Gdiplus::Color GetTextButtonColor(int state) const { return colours_[state & 3]; }

    void DrawControl(HDC& hdc, CRect update) override;

private:
    Gdiplus::Color colours_[4] = {0xFECCCCCC, 0xFEFEDB00, 0xFEA0A0A0, 0xFE808080};
};

}  // namespace TesselUI
