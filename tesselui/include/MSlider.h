// MSlider: a horizontal slider over a range of integers (minimum 0, maximum 10 by
// default), with a track image (upper half the filled part, lower half the empty
// track), a thumb strip of four cells and an optional value text under it.
//
// Dragging the thumb (or pressing the track) notifies code 8 with the new value
// each time the value changes; every release notifies code 2 (0, 0). The wheel is
// swallowed so it does not scroll the page underneath. Out-of-range values are
// clamped or ignored, never stored. Thread: the window's thread.
#pragma once

#include "MControlFont.h"

namespace TesselUI {

class MSlider : public MControlFont {
public:
    MSlider(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MSlider"; }

    // The track, through the image cache, as one image.
    BOOL SetImage(const wchar_t* fileName, int count) override;
    // Four cells through the cache; the thumb takes the cell size.
    BOOL SetThumbImage(const wchar_t* fileName);
    // Above the maximum gives the maximum; below the minimum changes nothing. A
    // changed value moves the thumb and redraws, without a notification. Answers the
    // value now held.
    int SetProgress(int value);
    // The value under `point` (x only); a change notifies code 8.
    int MoveThumbPos(CPoint point);

    int GetProgress() const { return value_; }
    // A new end of the range places the thumb again and redraws (a value above a
    // lowered maximum becomes that maximum); no notification.
    void SetMinProgress(int v);
    int GetMinProgress() const { return min_; }
    void SetMaxProgress(int v);
    int GetMaxProgress() const { return max_; }
    void SetShowText(BOOL on) { showText_ = on; }
    void SetScale(int scale) { scale_ = scale; }
    int GetScale() const { return scale_; }
    CRect GetThumbRect() const;  // window coordinates
    int GetState() const { return state_; }

    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override { return TRUE; }

private:
    void PlaceThumb();

    int min_ = 0;
    int max_ = 10;
    int value_ = 0;
    int scale_ = 1;
    Gdiplus::Image* track_ = nullptr;
    Gdiplus::Image* thumb_ = nullptr;
    CSize thumbSize_{36, 36};
    CRect thumbRect_;  // relative to the control's top-left
    int state_ = 0;    // 0 idle, 1 over the thumb, 2 dragging
    BOOL showText_ = TRUE;
};

}  // namespace TesselUI
