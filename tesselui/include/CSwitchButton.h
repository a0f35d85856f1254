// CSwitchButton: an on/off switch drawn from two skin strips of four cells, the
// "on" strip while checked and the "off" strip otherwise. A click toggles it and
// sends code 2 with l = the new check; keys do nothing. Thread: the window's thread.
#pragma once

#include "MButton.h"

namespace TesselUI {

class CSwitchButton : public MButton {
public:
    CSwitchButton(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    // Both strips through the window's image cache; 0 when either cannot be loaded.
    BOOL SetImage(const wchar_t* onName, const wchar_t* offName, int count);
    using MControlFont::SetImage;
    BOOL GetCheck() const { return check_; }
    BOOL SetCheck(BOOL check);

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    Gdiplus::Image* on_ = nullptr;   // cached, not owned
    Gdiplus::Image* off_ = nullptr;  // cached, not owned
    int cellW_ = 0;
    int cellH_ = 0;
    BOOL check_ = FALSE;
};

}  // namespace TesselUI
