// CHelpButton: a small "?" button whose title is a help text: while the mouse is
// over the enabled button the window's balloon tip shows it (left of the button),
// and leaving hides the balloon if this button still owns it. Drawn as its skin
// image stretched over the button. Notifications as MButton (1, 2).
// Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CHelpButton : public MButton {
public:
    CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;

private:
    bool shown_ = false;
};

}  // namespace TesselUI
