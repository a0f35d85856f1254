// CImageButton: a button that is only its picture. Each skin cell is drawn at its
// own size at the button's top-left (no title), the first cell of the icon strip
// over it, and, with a balloon mode, the title is shown as the window's balloon
// tip while the mouse is over the button. Notifications as MButton (1, 2).
// Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CImageButton : public MButton {
public:
    CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible = 1, int enabled = 1);

    // 0 no balloon, 1 balloon at the right edge, 2 at the left edge.
    void SetAlrBladderMode(int mode) { bladderMode_ = mode; }
    int GetAlrBladderMode() const { return bladderMode_; }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;

private:
    int bladderMode_ = 0;
};

}  // namespace TesselUI
