/*
 * Implements skinned scroll bars and, at static initialisation, installs the factory that gives
 * every panel a CScrollVertical and a CScrollHorizontal. The model is range_, position_, page_ and
 * step_. LayoutThumb turns them into a thumb rect along the bar's axis, and MoveRange turns thumb
 * movement in pixels back into a position. Each setter changes the model and then calls SetRangeEx
 * before redrawing. Any move that alters the position ends in Notify, which sends kNotifyScroll to
 * the parent and repaints a panel that owns the bar. Drawing uses a four-cell image, with cell 0
 * as the track and cells 1 and 2 as the thumb's hot and normal looks.
 */
#include "MScroll.h"

#include <algorithm>

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {

// Every panel made from now on gets its two bars from here.
const bool kPanelBars = [] {
    // The flag picks the class, and the bars are created with the default visible and enabled
    // arguments.
    MPanel::SetScrollBarFactory([](MObject* parent, UINT id, CRect rect, bool vertical) -> MScrollBarBase* {
        if (vertical) return new CScrollVertical(parent, id, rect);
        return new CScrollHorizontal(parent, id, rect);
    });
    return true;
}();

constexpr int kCap = 6;  // the fixed ends of the track and thumb slices

}  // namespace

MScroll::MScroll(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MScrollBarBase(parent, id, rect, L"", visible, enabled) {}

CScrollVertical::CScrollVertical(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MScroll(parent, id, rect, visible, enabled) {
    // The axis is set before SetRangeEx because Length, Start and End depend on it.
    vertical_ = true;
    SetRangeEx();
}

CScrollHorizontal::CScrollHorizontal(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MScroll(parent, id, rect, visible, enabled) {
    vertical_ = false;
    SetRangeEx();
}

int MScroll::Travel() const {
    const int travel = (Length() - 2 * arrow_) - ThumbLength();
    // This is the distance in pixels the thumb can move, never below 1, so it can safely be
    // divided by. Example: a 200-px bar with 16-px arrows and a 100-px thumb gives 68.
    return travel > 0 ? travel : 1;
}

void MScroll::PlaceThumb(int start, int length) {
    if (vertical_) thumb_ = CRect(rect_.left, start, rect_.right, start + length);
    else thumb_ = CRect(start, rect_.top, start + length, rect_.bottom);
}

int MScroll::LayoutThumb() {
    const int length = Length();
    if (range_ < 0) range_ = 0;
    if (page_ == 0 || pageComputed_) {
        // An automatic page is one tenth of the range when the range exceeds ten times the bar
        // length, and otherwise the bar length. Example: a 300-px bar with range 5000 gets page
        // 500. A page computed this way is computed again on every layout.
        page_ = (static_cast<long long>(length) * 10 < range_) ? range_ / 10 : length;
        pageComputed_ = TRUE;
    }
    const int track = length - 2 * arrow_;
    int thumb = arrow_ / 2;
    // The proportional thumb is page/range of the track, but never below arrow_/2.
    if (range_ > 0) thumb = std::max(thumb, static_cast<int>(static_cast<double>(page_) / range_ * track));
    // A thumb under 100 px becomes 100 px. If the track minus 50 is not above 100, it becomes that
    // smaller value instead. Example: track 268 with page 500 of 5000 gives 26, raised to 100.
    if (thumb < 100) thumb = track - 50 > 100 ? 100 : track - 50;
    // A bar shorter than 50 pixels would get no thumb at all: half the track then.
    if (thumb <= 0) thumb = std::max(1, track / 2);
    thumb = std::min(thumb, std::max(track, 1));
    position_ = std::clamp(position_, 0, std::max(range_, 0));
    const int travel = std::max(track - thumb, 1);
    const int lowest = Start() + arrow_;
    int start = lowest;
    // The start is position scaled over the free track. Example: position 2500 of 5000 with 168
    // free px gives lowest+84.
    if (range_ > 0) start += static_cast<int>(static_cast<long long>(position_) * (track - thumb) / range_);
    start = std::min(std::max(lowest, start), End() - arrow_ / 2 - arrow_);
    // A thumb that would run past the track end is pulled back, and position_ is recomputed from
    // where it now sits.
    if (start + thumb > End() - arrow_) {
        start = std::max(lowest, End() - arrow_ - thumb);
        position_ = static_cast<int>(static_cast<long long>(start - lowest) * range_ / travel);
    }
    PlaceThumb(start, thumb);
    // Only a range larger than one page makes the bar scrollable; otherwise it ignores the mouse
    // and draws nothing.
    scrollable_ = page_ < range_ ? TRUE : FALSE;
    return position_;
}

void MScroll::SetScrollInfo(int range, int position, int page, int step) {
    // A negative range becomes 0. A zero page or step keeps the old one, and an explicit page
    // turns off automatic page sizing. The position is clamped later, by the layout.
    range_ = std::max(range, 0);
    position_ = position;
    if (page != 0) {
        page_ = page;
        pageComputed_ = FALSE;
    }
    if (step != 0) step_ = step;
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
}

void MScroll::SetScrollMaxRange(int range) {
    range_ = std::max(range, 0);
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
}

void MScroll::SetScrollSize(int page, int step) {
    if (page != 0) {
        page_ = page;
        pageComputed_ = FALSE;
    }
    if (step != 0) step_ = step;
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
}

void MScroll::SetArrowSize(int size) {
    arrow_ = std::max(size, 0);
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
}

void MScroll::SetScrollCurrentPos(int position) {
    // Clamped to [0, range_], and no notification is sent.
    position_ = std::clamp(position, 0, range_);
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
}

void MScroll::SetScrollCurrentPosEx(int position) {
    const int old = position_;
    SetScrollCurrentPos(position);
    // This variant notifies only when the clamped position actually changed.
    if (position_ != old) Notify();
}

void MScroll::SetScrollFinalPos() {
    if (!scrollable_) return;
    // Moving the thumb to the end of its track leaves the position at the range.
    MoveRange(End() - arrow_ - (ThumbStart() + ThumbLength()));
}

BOOL MScroll::ScrollRow(int rows) {
    if (!scrollable_) return FALSE;
    const int old = position_;
    // The target is taken in 64 bits so that large row counts times step cannot overflow. Example:
    // position 90, 3 rows, step 20 and range 100 gives 150, clamped to 100.
    const long long target = static_cast<long long>(position_) + static_cast<long long>(rows) * step_;
    position_ = static_cast<int>(std::clamp<long long>(target, 0, range_));
    // Returns FALSE without notifying when clamping left the position where it was.
    if (position_ == old) return FALSE;
    SetRangeEx();
    UpdateControl(TRUE, FALSE);
    Notify();
    return TRUE;
}

int MScroll::MoveRange(int d) {
    const int lowest = Start() + arrow_;
    const int highest = End() - arrow_ - ThumbLength();
    const int start = ThumbStart();
    // The thumb is kept between the track start and its last start. When the thumb fills the
    // track, both bounds are the track start.
    const int next = std::clamp(start + d, lowest, std::max(lowest, highest));
    const int moved = next - start;
    if (moved == 0) return 0;
    PlaceThumb(next, ThumbLength());
    // The end of the track is the end of the range, whatever rounding did on the way.
    position_ = next >= highest ? range_ : static_cast<int>(static_cast<long long>(next - lowest) * range_ / Travel());
    UpdateControl(TRUE, FALSE);
    Notify();
    // Returns the pixels actually moved, so a drag can advance its anchor by the same amount.
    return moved;
}

void MScroll::Notify() {
    // changing_ is TRUE only for the length of the send.
    changing_ = TRUE;
    SendMessageW(kNotifyScroll, static_cast<WPARAM>(position_), 0);
    changing_ = FALSE;
    // A panel's own bar moves the panel's content: the panel draws it anew.
    if (auto* panel = dynamic_cast<MPanel*>(parent_)) {
        if (panel->GetScrollVertical() == this || panel->GetScrollHorizontal() == this)
            panel->UpdateControl(TRUE, FALSE);
    }
}

void MScroll::SetControlRect(CRect rect) {
    // The rect is stored directly and relaid out, without calling the base class or redrawing.
    rect_ = rect;
    SetRangeEx();
}

// Only a scrollable bar takes mouse input.
BOOL MScroll::OnCheckMouseResponse(UINT, CPoint) { return scrollable_; }

BOOL MScroll::OnControlLButtonDown(UINT, CPoint point) {
    if (!scrollable_ || !enabled_) return FALSE;
    if (thumb_.PtInRect(point)) {
        // Pressing on the thumb starts a drag (state 2) anchored at the press point.
        state_ = 2;
        anchor_ = point;
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    if (!rect_.PtInRect(point)) return FALSE;
    // One page towards the point.
    const int pageStep = range_ > 0 ? static_cast<int>(static_cast<long long>(Length() - 2 * arrow_) * page_ / range_) : 0;
    MoveRange(Along(point) < ThumbStart() ? -pageStep : pageStep);
    return TRUE;
}

BOOL MScroll::OnControlMouseMove(UINT, CPoint point) {
    if (!scrollable_) return FALSE;
    if (state_ == 2) {
        // Moving by the offset from the anchor and then advancing the anchor by the clamped amount
        // stops the thumb drifting from the pointer after it hits an end.
        const int moved = MoveRange(Along(point) - Along(anchor_));
        if (vertical_) anchor_.y += moved;
        else anchor_.x += moved;
        return TRUE;
    }
    mouseInside_ = rect_.PtInRect(point) ? TRUE : FALSE;
    // Hovering over the thumb gives state 1, and anywhere else 0.
    const int state = thumb_.PtInRect(point) ? 1 : 0;
    if (state != state_) {
        state_ = state;
        UpdateControl(TRUE, FALSE);
    }
    return mouseInside_;
}

BOOL MScroll::OnControlLButtonUp(UINT, CPoint point) {
    const int state = thumb_.PtInRect(point) ? 1 : 0;
    // TRUE is returned only when the release ends a thumb drag.
    const BOOL was = state_ == 2;
    if (state != state_) {
        state_ = state;
        UpdateControl(TRUE, FALSE);
    }
    return was;
}

BOOL MScroll::SetImage(const wchar_t* fileName, int count) {
    const BOOL ok = MControlFont::SetImage(fileName, count);
    // ownImage_ stops LoadDefaultImage from replacing an image the caller chose.
    if (ok) ownImage_ = TRUE;
    return ok;
}

BOOL MScroll::SetImage(UINT resourceId, const CString& resourceType, int count) {
    const BOOL ok = MControlFont::SetImage(resourceId, resourceType, count);
    if (ok) ownImage_ = TRUE;
    return ok;
}

void MScroll::LoadDefaultImage() {
    if (!manager_ || ownImage_) return;
    const UINT id = vertical_ ? manager_->GetScrollVID() : manager_->GetScrollHID();
    // The manager's resource id for this axis is tried first, then the named skin file. If both
    // fail, the image is left as it was.
    ImgResInfo* info = id ? manager_->AddImgResInfo(id, L"PNG", 4, FALSE) : nullptr;
    if (!info) info = manager_->AddImgResInfo(vertical_ ? L"img_scroll_v.png" : L"img_scroll_h.png", 4);
    if (!info) return;
    image_ = info->GetImage();
    imageCount_ = 4;
    imageCellWidth_ = info->GetCellWidth();
    imageHeight_ = info->GetHeight();
}

void MScroll::InitControl(PaintManager* manager) {
    // The default image is loaded before layout, then the thumb is placed.
    LoadDefaultImage();
    SetRangeEx();
}

void MScroll::DrawSlices(Gdiplus::Graphics& g, int cell, CRect dest) {
    if (!image_ || image_->IsNull()) return;
    // Cells lie side by side for the vertical bar and stacked for the horizontal one.
    const int cw = vertical_ ? image_->Width() / 4 : image_->Width();
    const int ch = vertical_ ? image_->Height() : image_->Height() / 4;
    if (cw <= 0 || ch <= 0) return;
    const int sx = vertical_ ? cell * cw : 0;
    const int sy = vertical_ ? 0 : cell * ch;
    const int srcLen = vertical_ ? ch : cw;
    const int dstLen = vertical_ ? dest.Height() : dest.Width();
    // The caps are kCap, but never more than half the source or destination length, so short
    // thumbs do not overlap their caps.
    const int cap = std::min({kCap, srcLen / 2, dstLen / 2});
    auto part = [&](int srcOff, int srcSize, int dstOff, int dstSize) {
        if (srcSize <= 0 || dstSize <= 0) return;
        if (vertical_)
            g.DrawImage(*image_, D::Rect::FromXYWH(dest.left, dest.top + dstOff, dest.Width(), dstSize),
                        D::Rect::FromXYWH(sx, sy + srcOff, cw, srcSize));
        else
            g.DrawImage(*image_, D::Rect::FromXYWH(dest.left + dstOff, dest.top, dstSize, dest.Height()),
                        D::Rect::FromXYWH(sx + srcOff, sy, srcSize, ch));
    };
    part(0, cap, 0, cap);
    part(cap, srcLen - 2 * cap, cap, dstLen - 2 * cap);
    part(srcLen - cap, cap, dstLen - cap, cap);
}

void MScroll::DrawControl(HDC& hdc, CRect update) {
    // A panel makes its bars before it has a window; they join its window here.
    if (!manager_) {
        if (auto* owner = dynamic_cast<MControl*>(parent_); owner && owner->GetManager()) SetManager(owner->GetManager());
    }
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            // A bar that cannot scroll builds an empty cell.
            if (!scrollable_) return;
            DrawSlices(g, 0, cell);
            CRect t = thumb_;
            t.OffsetRect(cell.left - rect_.left, cell.top - rect_.top);
            // The thumb rect is moved from control to cell coordinates. Cell 2 is used when idle
            // and cell 1 when hovered or dragged.
            DrawSlices(g, state_ == 0 ? 2 : 1, t);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

}  // namespace TesselUI
