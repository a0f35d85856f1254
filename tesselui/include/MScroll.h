// MScroll: the scroll bar, with its two concrete orientations CScrollVertical and
// CScrollHorizontal. Every MPanel owns one of each (ids 1 and 2), made through the
// panel's scroll bar factory, which this family registers.
//
// The bar maps a position 0..range onto a thumb inside its track. The page (the
// part of the range that is visible at once) decides whether the bar scrolls at
// all: a bar whose page covers the range draws only its background and ignores the
// mouse. Moving the thumb (drag, a press on the track, ScrollRow) notifies code 8
// with the new position; a bar that belongs to a panel also asks the panel to
// redraw its scrolled content.
//
// Images: four cells, side by side for the vertical bar, stacked for the
// horizontal one; cell 0 the track, cell 1 the thumb under the mouse, cell 2 the
// thumb otherwise. Without an image of its own a bar takes the window's scroll bar
// resource, then the skin files "img_scroll_v.png" / "img_scroll_h.png".
// Thread: the window's thread. Bad values are clamped, never refused.
#pragma once

#include "MPanel.h"

namespace TesselUI {

class MScroll : public MScrollBarBase {
public:
    MScroll(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);

    const wchar_t* GetClassNameW() const override { return L"MScroll"; }

    // Lays the thumb out and answers the position (the base bar has no geometry: 0).
    virtual int SetRangeEx() { return 0; }

    // A page or step of 0 keeps the old one; a page given switches the computed page off.
    void SetScrollInfo(int range, int position, int page, int step);
    // A computed page is recomputed for the new range.
    void SetScrollMaxRange(int range);
    void SetScrollSize(int page, int step);
    // Places the thumb for `position` (clamped to 0..range) and redraws; no notification.
    void SetScrollCurrentPos(int position);
    // As SetScrollCurrentPos, then notifies code 8 so the owner follows.
    void SetScrollCurrentPosEx(int position);
    // Moves the thumb to the end of the track (the position becomes the range) and
    // notifies, so a list can follow its newest row.
    void SetScrollFinalPos();
    // Moves by rows x step, clamped; answers whether the position changed.
    BOOL ScrollRow(int rows);
    int GetScrollMaxRange() const { return range_; }
    int GetScrollCurrentPos() const { return position_; }
    int GetScrollPage() const { return page_; }
    int GetScrollStep() const { return step_; }
    void SetArrowSize(int size);
    int GetArrowSize() const { return arrow_; }
    BOOL IsChangeing() const { return changing_; }
    BOOL IsScrollable() const { return scrollable_; }
    CRect GetThumbRect() const { return thumb_; }
    int GetState() const { return state_; }
    // Moves the thumb by `d` pixels along the bar (clamped to the track), updates the
    // position, redraws and notifies code 8. Answers the distance actually moved.
    int MoveRange(int d);

    // --- MScrollBarBase (what MPanel uses) -------------------------------------------
    int GetScrollPos() const override { return position_; }
    void SetScrollPos(int pos) override { SetScrollCurrentPos(pos); }
    int GetScrollRange() const override { return range_; }
    void SetScrollRange(int range) override { SetScrollMaxRange(range); }
    int GetScrollLineStep() const override { return step_; }

    // --- MControl ----------------------------------------------------------------------
    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL SetImage(const wchar_t* fileName, int count) override;
    BOOL SetImage(UINT resourceId, const CString& resourceType, int count) override;

protected:
    // Steps 1 to 4 of the geometry along one axis (the orientations call it).
    int LayoutThumb();
    bool Vertical() const { return vertical_; }
    // The bar's extent along its axis: start, end, length.
    int Start() const { return vertical_ ? rect_.top : rect_.left; }
    int End() const { return vertical_ ? rect_.bottom : rect_.right; }
    int Length() const { return End() - Start(); }
    int ThumbStart() const { return vertical_ ? thumb_.top : thumb_.left; }
    int ThumbLength() const { return vertical_ ? thumb_.Height() : thumb_.Width(); }
    void PlaceThumb(int start, int length);
    int Along(CPoint p) const { return vertical_ ? p.y : p.x; }
    // Track length L minus thumb length T, never 0 (the divisor of every position).
    int Travel() const;
    void Notify();
    void LoadDefaultImage();
    void DrawSlices(Gdiplus::Graphics& g, int cell, CRect dest);

    bool vertical_ = true;
    int range_ = 1000;
    int position_ = 0;
    int page_ = 0;
    BOOL pageComputed_ = FALSE;
    int step_ = 10;
    int arrow_ = 0;
    BOOL scrollable_ = FALSE;
    CRect thumb_;
    int state_ = 0;
    BOOL mouseInside_ = FALSE;
    CPoint anchor_;
    BOOL changing_ = FALSE;
    BOOL ownImage_ = FALSE;
};

class CScrollVertical : public MScroll {
public:
    CScrollVertical(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CScrollVertical"; }
    int SetRangeEx() override { return LayoutThumb(); }
};

class CScrollHorizontal : public MScroll {
public:
    CScrollHorizontal(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"CScrollHorizontal"; }
    int SetRangeEx() override { return LayoutThumb(); }
};

}  // namespace TesselUI
