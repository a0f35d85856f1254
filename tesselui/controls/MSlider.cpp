/*
 * A horizontal slider that keeps an integer value between min_ and max_ and draws a thumb image
 * over a stretched track image. Each change to the value, the range or the control's rectangle
 * goes through PlaceThumb, which recomputes thumbRect_ relative to the control's corner.
 * GetThumbRect moves that rect into the coordinates the mouse handlers test against. The handlers
 * share state_ with the drawing code: 2 while dragging, 1 with the thumb under the pointer, 0
 * otherwise. Presses and drags turn the pointer's x into a value through MoveThumbPos, which sends
 * kNotifyScroll when the value changes.
 */
#include "MSlider.h"

#include <algorithm>

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

// Lets the control factory build the class by name; a.a and a.b arrive as the visible and enabled
// flags.
TESSELUI_REGISTER_CONTROL(L"MSlider", [](const ControlFactory::Args& a) -> MControl* {
    return new MSlider(a.parent, a.id, a.rect, a.a, a.b);
});

MSlider::MSlider(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    textColour_ = Gdiplus::Color(0xFF050505);
    SetTextColor(textColour_);
    hAlign_ = 1;
    vAlign_ = 4;
    // Gives thumbRect_ a valid value before any image is set; SetThumbImage places the thumb again
    // once the real thumb size is known.
    PlaceThumb();
}

BOOL MSlider::SetImage(const wchar_t* fileName, int) {
    if (!manager_) return FALSE;
    ImgResInfo* info = manager_->AddImgResInfo(fileName, 1);
    if (!info) return FALSE;
    track_ = info->GetImage();
    imagePath_ = fileName;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MSlider::SetThumbImage(const wchar_t* fileName) {
    if (!manager_) return FALSE;
    ImgResInfo* info = manager_->AddImgResInfo(fileName, 4);
    if (!info) return FALSE;
    thumb_ = info->GetImage();
    // The thumb image holds equal-width cells side by side, and DrawControl picks cell 0 or 1 from
    // state_, so one cell's width is the thumb's width.
    thumbSize_ = CSize(info->GetCellWidth(), info->GetHeight());
    PlaceThumb();
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void MSlider::PlaceThumb() {
    // room is the span of possible left edges. Example: width 200 and thumb 20 give room 180; with
    // range 0..100 and value 50, x = 180*50/100 = 90. The product is taken in long long so large
    // ranges cannot overflow, and an empty range (max_ == min_) leaves x at 0.
    const int room = rect_.Width() - thumbSize_.cx;
    int x = 0;
    if (max_ != min_) x = static_cast<int>(static_cast<long long>(room) * (value_ - min_) / (max_ - min_));
    // Keeps the thumb inside the control when the value lies outside the range, and pins it at 0
    // when the thumb is wider than the control.
    x = std::clamp(x, 0, std::max(room, 0));
    thumbRect_ = CRect(x, 0, x + thumbSize_.cx, thumbSize_.cy);
}

CRect MSlider::GetThumbRect() const {
    CRect r = thumbRect_;
    r.OffsetRect(rect_.left, rect_.top);
    return r;
}

// The width decides where the thumb sits, so it is placed again; no redraw is requested here.
void MSlider::SetControlRect(CRect rect) {
    rect_ = rect;
    PlaceThumb();
}

void MSlider::SetMinProgress(int v) {
    if (v == min_) return;
    min_ = v;
    PlaceThumb();
    UpdateControl(TRUE, FALSE);
}

void MSlider::SetMaxProgress(int v) {
    if (v == max_) return;
    max_ = v;
    // Lowering the maximum below the value pulls the value down with it, but only while the range
    // is not inverted.
    if (value_ > max_ && max_ >= min_) value_ = max_;
    PlaceThumb();
    UpdateControl(TRUE, FALSE);
}

int MSlider::SetProgress(int value) {
    // The upper bound is applied first, so with max_ below min_ every value fails the check that
    // follows and the old value stays.
    value = std::min(value, max_);
    // Below the range there is no sensible place for the thumb: keep the old value.
    if (value < min_ || value < 0 || value == value_) return value_;
    value_ = value;
    PlaceThumb();
    UpdateControl(TRUE, FALSE);
    return value_;
}

int MSlider::MoveThumbPos(CPoint point) {
    const int room = rect_.Width() - thumbSize_.cx;
    int value = min_;
    if (room > 0)
        value = min_ + static_cast<int>(static_cast<long long>(point.x - rect_.left) * (max_ - min_ + 1) / room);
    // The bounds are sorted because std::clamp needs lo <= hi; points left or right of the control
    // end at the range's ends.
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (value != value_) {
        value_ = value;
        PlaceThumb();
        UpdateControl(TRUE, FALSE);
        // Sent only on a real change, with the new value in WPARAM.
        SendMessageW(kNotifyScroll, static_cast<WPARAM>(value_), 0);
    }
    return 0;
}

BOOL MSlider::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // A press on the thumb starts a drag at once; a press elsewhere first jumps the thumb to the
    // point and starts a drag only if the moved thumb now lies under the pointer.
    if (GetThumbRect().PtInRect(point)) {
        state_ = 2;
        MoveThumbPos(point);
    } else {
        MoveThumbPos(point);
        if (GetThumbRect().PtInRect(point)) state_ = 2;
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MSlider::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // While dragging, every move sets the value, even outside the control.
    if (state_ == 2) {
        MoveThumbPos(point);
        return TRUE;
    }
    const int state = GetThumbRect().PtInRect(point) ? 1 : 0;
    if (state != state_) {
        state_ = state;
        UpdateControl(TRUE, FALSE);
    }
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

BOOL MSlider::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // Releasing ends any drag; kNotifyClick goes out on each release handled while enabled.
    state_ = GetThumbRect().PtInRect(point) ? 1 : 0;
    UpdateControl(TRUE, FALSE);
    SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

void MSlider::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            const int w = rect_.Width(), h = rect_.Height();
            if (track_ && !track_->IsNull()) {
                const int tw = track_->Width(), half = track_->Height() / 2;
                if (half > 0 && w > 20) {
                    // The track image holds two strips stacked: its lower half is drawn stretched
                    // as the empty track from x 12, y 15, over w - 20 pixels.
                    g.DrawImage(*track_, D::Rect::FromXYWH(cell.left + 12, cell.top + 15, w - 20, half),
                                D::Rect::FromXYWH(0, half, tw, half));
                    // The filled part ends under the thumb; its source is cut in the same
                    // proportion as the track is stretched.
                    const int filled = thumbRect_.left + 10;
                    // Example: w 200, thumbRect_.left 90 gives filled 100; with a 300-wide image
                    // srcW = 100*300/180 = 166, never more than the image width.
                    const int srcW = std::min(tw, static_cast<int>(static_cast<long long>(filled) * tw / (w - 20)));
                    if (srcW > 0)
                        g.DrawImage(*track_, D::Rect::FromXYWH(cell.left + 10, cell.top + 15, filled, half),
                                    D::Rect::FromXYWH(0, 0, srcW, half));
                }
            }
            // The thumb takes cell 1 while hovered or dragged and cell 0 at rest.
            if (thumb_ && !thumb_->IsNull())
                MRender::DrawSkinCell(g, thumb_, thumbSize_.cx, thumbSize_.cy, state_ != 0 ? 1 : 0,
                                      CRect(cell.left + thumbRect_.left, cell.top, 0, 0), -1);
            if (showText_) {
                // The label is title_ followed by the value, centred in the bottom 20 pixels.
                const CString text = title_ + std::to_wstring(value_);
                MRender::DrawControlText(g, manager_, text, CRect(cell.left, cell.top + h - 20, cell.left + w, cell.top + h),
                                         fontSize_, fontStyle_, renderingHint_, hAlign_, vAlign_, false, textColour_);
            }
        });
    }
    // The state cells are rebuilt only when update_ is clear; each draw copies cell 0 to the
    // target.
    MRender::CopyStateCell(*this, hdc, 0);
}

}  // namespace TesselUI
