// CKeyboardTips: the key tip, a 190 x 100 top-level window named
// "KeyboardTip Window" centred above a screen point, showing a key's name and two
// more lines over the tip background, with per-pixel alpha. A line too wide for
// 190 pixels widens the window to show it whole. It never takes
// activation. Used by the keyboard view and icon buttons; the user creates it
// (Create) and owns the object, whose destructor destroys the window.
// Thread: the owner window's thread.
#pragma once

#include <memory>

#include "MWindow.h"
#include "TesselEnums.h"

namespace TesselUI {

class CKeyboardTips : public MWindow {
public:
    CKeyboardTips();
    ~CKeyboardTips() override;

    // Makes the (hidden) window owned by `owner` and loads "img_tip_bk.png" unless
    // a background was loaded already. Answers whether the window exists.
    BOOL Create(HWND owner);
    BOOL LoadBKImage(const CString& name);
    // From a resource of the application.
    BOOL LoadBKImage(UINT id, const CString& type);
    void SetBackMode(enumBackMode mode, int param) { backMode_ = mode; backParam_ = param; }
    // Nothing when all four equal the current ones; with a name, moves the window
    // centred above `point` (screen), paints and shows it.
    BOOL SetAirBladderMsg(const wchar_t* name, const wchar_t* line2, const wchar_t* line3, POINT point);
    void ShowTips(BOOL show);
    void CloseWindow();

    CRect GetPlacement() const { return placement_; }
    int GetPaintCount() const { return paints_; }
    const CString& GetName() const { return name_; }

private:
    void Paint();
    int FittingWidth() const;

    CString name_, line2_, line3_;
    POINT point_{};
    CRect placement_;
    int paints_ = 0;
    int width_ = 190;
    enumBackMode backMode_ = BACK_MODE_FRAME;
    int backParam_ = 18;
    std::unique_ptr<Gdiplus::Image> back_;
};

}  // namespace TesselUI
