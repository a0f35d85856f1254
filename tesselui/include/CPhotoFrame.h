// CPhotoFrame: a picture (the control's image, placed by a show mode) with a
// frame image drawn over it, pressed like a button (code 1 on a press inside,
// code 2 on the release inside after it). CSliderPicture: a picture revealed step
// by step by the animation timer, from the left, the top or the right.
//
// The photo comes from the window's image cache (not owned); the frame image is
// owned. Thread: the window's thread (timer ticks arrive there too).
#pragma once

#include <memory>

#include "MControlFont.h"
#include "MRender.h"

namespace TesselUI {

enum SLIDER_MODE : int {
    SLIDER_MODE_NONE = 0,
    SLIDER_MODE_LEFT_TO_RIGHT = 1,
    SLIDER_MODE_TOP_TO_BOTTOM = 2,
    SLIDER_MODE_RIGHT_TO_LEFT = 3,
};

class CPhotoFrame : public MControlFont {
public:
    CPhotoFrame(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CPhotoFrame"; }

    BOOL SetPhotoFrame(const wchar_t* name, int count);
    BOOL SetPhotoFrame(UINT resourceId, const CString& resourceType, int count);
    void SetShowMode(enumShowMode mode, int corner);
    void SetShowModeMID(int l, int t, int r, int b);
    int GetState() const { return state_; }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    ShowModeParams params_;
    std::unique_ptr<Gdiplus::Image> frame_;
    int frameCount_ = 1;
    int state_ = 0;
    bool pressed_ = false;
};

class CSliderPicture : public MControlFont {
public:
    CSliderPicture(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CSliderPicture"; }

    void SetShowMode(enumShowMode mode, int corner);
    void SetShowModeMID(int l, int t, int r, int b);
    void SetRun(BOOL run, SLIDER_MODE mode);
    // Ticks of the shared animation timer per step (at least 1).
    void SetPeriod(int ticks) { period_ = ticks > 0 ? ticks : 1; }
    BOOL IsRun() const { return run_; }
    int GetRevealPosition() const { return pos_; }

    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlTimer() override;

private:
    int Extent() const;

    ShowModeParams params_;
    BOOL run_ = FALSE;
    SLIDER_MODE mode_ = SLIDER_MODE_NONE;
    int pos_ = 0;
    int period_ = 1;
    int ticks_ = 0;
};

}  // namespace TesselUI
