// CirclePalette: the colour wheel. A press (or a drag of its thumb) within 65
// pixels of the centre moves the thumb there and reports the wheel's colour at
// that point with code 27 (w = 0, l = COLORREF). Moves of a drag that stay within
// 5 pixels of the last accepted point are ignored, so a trembling hand does not
// flood the owner with colours.
//
// The colour is taken from the wheel image itself (the first cell, stretched over
// the control as it is drawn), so it is the colour the user sees under the thumb
// whatever else the window shows and wherever the pointer is.
// Thread: the window's thread.
#pragma once

#include <cstdint>
#include <optional>

#include "MControlFont.h"

namespace TesselUI {

class CirclePalette : public MControlFont {
public:
    CirclePalette(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"CirclePalette"; }

    static constexpr int kReach = 65;  // pixels from the centre that choose a colour
    static constexpr int kJitter = 5;  // drag moves ignored within this distance

    // Answers 0. Farther than kReach from the centre, or on a transparent pixel
    // of the wheel's image (its disc ends just inside the reach), nothing
    // happens: the point is off the painted wheel.
    int MoveThumbPos(CPoint point);
    // Distance from the centre, truncated.
    int GetDistanse(CPoint point) const;
    // Through the image cache, without a redraw.
    BOOL SetImage(const wchar_t* fileName, int count) override;
    BOOL SetImage(UINT resourceId, const CString& resourceType, int count) override;
    COLORREF GetSelectColor() const { return colour_; }
    CRect GetThumbRect() const { return thumb_; }
    int GetState() const { return state_; }
    // The wheel's colour at a window point (0 outside the image).
    COLORREF ColourAt(CPoint point) const;
    // Whether the wheel is painted at a window point (without an image, every
    // point within reach counts).
    bool OnWheel(CPoint point) const;

    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;

private:
    // The image's ARGB at a window point: none without an image, 0 outside it.
    std::optional<std::uint32_t> ImagePixel(CPoint point) const;

    COLORREF colour_ = 0x0000FF;
    CRect thumb_;
    CPoint last_;
    int state_ = 0;
};

}  // namespace TesselUI
