/*
 * Draws two display controls, both registered with the control factory so they can be built by
 * name. MProgress is a horizontal bar that fills in proportion to value_ out of max_, with an
 * optional percentage label. SetRun starts a timer, and the bar then animates by cycling its
 * value. MLevelCtrl is a row of clickable segments: every segment up to the current level is
 * filled, and clicking a segment sets the level and notifies the parent. Both controls draw into a
 * single cached state cell, which is rebuilt only when update_ is clear and is then copied to the
 * target DC.
 */
#include "MProgress.h"

#include <algorithm>

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

TESSELUI_REGISTER_CONTROL(L"MProgress", [](const ControlFactory::Args& a) -> MControl* {
    return new MProgress(a.parent, a.id, a.rect, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"MLevelCtrl", [](const ControlFactory::Args& a) -> MControl* {
    return new MLevelCtrl(a.parent, a.id, a.rect, a.a, a.b);
});

namespace {

constexpr int kSide = 12;
constexpr int kBarHeight = 14;

// An image stretched over `dest` as three slices with fixed sides of `side` pixels.
void ThreeSlices(Gdiplus::Graphics& g, Gdiplus::Image* image, CRect dest, int side) {
    // Draws the left cap, the stretched middle and the right cap. The cap width s is capped by
    // half the image width and half the destination width, so a narrow destination never gets
    // overlapping caps. Example: a 40-px image with side 12 on a 100-px destination gives s=12;
    // the middle 16 source pixels are stretched across 76 destination pixels.
    if (!image || image->IsNull() || dest.IsRectEmpty()) return;
    const int w = image->Width(), h = image->Height();
    const int s = std::min({side, w / 2, dest.Width() / 2});
    g.DrawImage(*image, D::Rect::FromXYWH(dest.left, dest.top, s, dest.Height()), D::Rect::FromXYWH(0, 0, s, h));
    g.DrawImage(*image, D::Rect::FromXYWH(dest.left + s, dest.top, dest.Width() - 2 * s, dest.Height()),
                D::Rect::FromXYWH(s, 0, w - 2 * s, h));
    g.DrawImage(*image, D::Rect::FromXYWH(dest.right - s, dest.top, s, dest.Height()), D::Rect::FromXYWH(w - s, 0, s, h));
}

}  // namespace

// --- MProgress -----------------------------------------------------------------------------

MProgress::MProgress(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    // The label is grey by default.
    SetTextColor(Gdiplus::Color(0xFF808080));
    hAlign_ = 1;
}

MProgress::~MProgress() = default;

void MProgress::SetProgress(int value) {
    if (!enabled_) return;
    // A negative max_ collapses the range to [0,0].
    value = std::clamp(value, 0, std::max(max_, 0));
    // An unchanged value skips the redraw.
    if (value == value_) return;
    value_ = value;
    UpdateControl(TRUE, FALSE);
}

void MProgress::SetRun(BOOL run, int value) {
    // The run flag counts as changed only when its truth value flips, so passing 1 and then 2 is
    // not a change.
    bool changed = (run != 0) != (run_ != 0);
    run_ = run ? TRUE : FALSE;
    SetRunning(run_);
    // A negative or out-of-range value leaves the current value untouched, so SetRun(run, -1) only
    // toggles running.
    if (value >= 0 && value <= max_ && value != value_) {
        value_ = value;
        changed = true;
    }
    // The timer is armed on every call that sets run, not only on the transition into running.
    if (run_) {
        SetRunTimer(TRUE);
        AddMTimer();
    }
    if (changed) UpdateControl(TRUE, FALSE);
}

BOOL MProgress::OnControlTimer() {
    if (!run_) return FALSE;
    // The bar advances only on every third timer tick, and it reports TRUE only on the ticks that
    // redraw.
    if (++ticks_ % 3 != 0) return FALSE;
    // The value wraps to 0 before it reaches max_. With max_=100 it runs 0..99, and 99 goes back
    // to 0, so a running bar never shows full.
    value_ = value_ + 1 >= max_ ? 0 : value_ + 1;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

// The four image setters share the skin cache; a name or resource that is not
// there leaves the image as it was.
BOOL MProgress::TakeImage(ImgResInfo* info, Gdiplus::Image*& slot) {
    // A null manager or a failed lookup gives a null info, which returns FALSE with the slot
    // unchanged.
    if (!info) return FALSE;
    slot = info->GetImage();
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MProgress::SetBackGroundImage(const CString& name) {
    return TakeImage(manager_ ? manager_->AddImgResInfo(name.c_str(), 1) : nullptr, back_);
}

BOOL MProgress::SetBackGroundImage(UINT resourceId) {
    return TakeImage(manager_ ? manager_->AddImgResInfo(resourceId, L"PNG", 1, TRUE) : nullptr, back_);
}

BOOL MProgress::SetForeGroundImage(const CString& name) {
    return TakeImage(manager_ ? manager_->AddImgResInfo(name.c_str(), 1) : nullptr, fore_);
}

BOOL MProgress::SetForeGroundImage(UINT resourceId) {
    return TakeImage(manager_ ? manager_->AddImgResInfo(resourceId, L"PNG", 1, TRUE) : nullptr, fore_);
}

int MProgress::FillWidth() const {
    if (max_ <= 0 || value_ <= 0) return 0;
    // The product is taken in 64 bits so that wide rects times large values do not overflow.
    // Example: a 200-px width with value 30 of max 100 gives 60 px. Values above max_ fill the
    // whole width.
    return static_cast<int>(static_cast<long long>(rect_.Width()) * std::min(value_, max_) / max_);
}

CString MProgress::GetShownText() const {
    // The "%" suffix appears only when max_ is exactly 100.
    return title_ + std::to_wstring(value_) + (max_ == 100 ? L"%" : L"");
}

void MProgress::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // One of three styles is chosen: a foreground image takes precedence, then a two-frame
        // strip image, then plain colour lines.
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            const int w = rect_.Width(), h = rect_.Height();
            const int fill = FillWidth();
            if (fore_) {
                // back_ may be null, and ThreeSlices then draws nothing, leaving only the
                // foreground.
                ThreeSlices(g, back_, cell, kSide);
                if (fill > 0) {
                    // A fill narrower than one cap would squeeze ThreeSlices' caps. Instead, the
                    // same fraction of the foreground's width is scaled into the fill. Example: a
                    // 40-px image in a 200-px bar with fill 8 gives srcW 1.6, so 1.
                    if (fill < kSide) {
                        const int srcW = std::max(1, static_cast<int>(static_cast<long long>(fore_->Width()) * fill / w));
                        g.DrawImage(*fore_, D::Rect::FromXYWH(cell.left, cell.top, fill, h),
                                    D::Rect::FromXYWH(0, 0, srcW, fore_->Height()));
                    } else {
                        ThreeSlices(g, fore_, CRect(cell.left, cell.top, cell.left + fill, cell.bottom), kSide);
                    }
                }
            } else if (image_ && imageCellWidth_ > 0) {
                // The strip is kBarHeight (14) pixels tall, centred vertically. Frame 0 is drawn
                // across the full track, and frame 1 (offset imageCellWidth_) up to the fill.
                const int top = cell.top + (h - kBarHeight) / 2;
                MRender::DrawImageFrame(g, image_, CRect(cell.left, top, cell.right, top + kBarHeight), 0, 0,
                                        imageCellWidth_, imageHeight_, 2);
                if (fill > 0)
                    MRender::DrawImageFrame(g, image_, CRect(cell.left, top, cell.left + fill, top + kBarHeight),
                                            imageCellWidth_, 0, imageCellWidth_, imageHeight_, 2);
            } else {
                // Without images, a 1-px translucent dark line sits 2 px above the bottom. The
                // fill is a 3-px yellow band along the very bottom that covers that line.
                MRender::DrawColor(cellDC, CRect(cell.left + 1, cell.top + h - 2, cell.right, cell.top + h - 1), 0x64050505);
                if (fill > 0)
                    MRender::DrawColor(cellDC, CRect(cell.left, cell.top + h - 3, cell.left + fill, cell.top + h), 0xFFFFE100);
            }
            if (showText_)
                MRender::DrawControlText(g, manager_, GetShownText(), cell, fontSize_, fontStyle_, renderingHint_, 1, 4,
                                         false, textColour_);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

// --- MLevelCtrl ---------------------------------------------------------------------------

MLevelCtrl::MLevelCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {}

void MLevelCtrl::SetLevelValue(int level) {
    // Levels are clamped to the current range, and setting the same level skips the redraw.
    level = std::clamp(level, min_, max_);
    if (level == level_) return;
    level_ = level;
    UpdateControl(TRUE, FALSE);
}

void MLevelCtrl::SetRangeValue(int min, int max) {
    // A reversed pair is swapped, and the existing level is pulled into the new range.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    level_ = std::clamp(level_, min_, max_);
    UpdateControl(TRUE, FALSE);
}

CRect MLevelCtrl::GetSegmentRect(int index) const {
    const int n = Segments();
    // Each segment is 12 px tall, with a 5-px gap after it. Example: a 100-px width with 5
    // segments gives (100-25)/5 = 15 px each, so segment 2 starts 40 px in.
    const int w = (rect_.Width() - n * 5) / n;
    const int left = rect_.left + index * (w + 5);
    return CRect(left, rect_.top, left + w, rect_.top + 12);
}

CString MLevelCtrl::GetShownText() const {
    // The level counts from the bottom of the range, so the text shows it offset.
    return title_ + std::to_wstring(level_ + min_) + (max_ == 100 ? L"%" : L"");
}

BOOL MLevelCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    for (int i = 0; i < Segments(); ++i) {
        if (!GetSegmentRect(i).PtInRect(point)) continue;
        // Segment i stands for level min_+i.
        const int level = min_ + i;
        if (level != level_) {
            level_ = level;
            UpdateControl(TRUE, FALSE);
        }
        // The click notification is sent even when the level did not change, carrying the level in
        // wParam.
        SendMessageW(kNotifyClick, static_cast<WPARAM>(level_), 0);
        return TRUE;
    }
    // A click that misses every segment is not consumed.
    return FALSE;
}

void MLevelCtrl::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            for (int i = 0; i < Segments(); ++i) {
                CRect s = GetSegmentRect(i);
                // Segment rects are in control coordinates, so they are shifted into the cell
                // being built.
                s.OffsetRect(cell.left - rect_.left, cell.top - rect_.top);
                MRender::DrawColor(cellDC, s, 0xFEA0A0A0);
                // A segment is filled when its level is at or below the current one; the fill is
                // inset 1 px so the grey border shows.
                if (min_ + i <= level_) {
                    CRect inner = s;
                    inner.DeflateRect(1, 1);
                    MRender::DrawColor(cellDC, inner, 0xFEFFE100);
                }
            }
            if (showText_) {
                // The label starts below the 12-px segment row.
                CRect text(cell.left, cell.top + 12, cell.right, cell.bottom);
                MRender::DrawControlText(g, manager_, GetShownText(), text, fontSize_, fontStyle_, renderingHint_, 1, 4,
                                         false, textColour_);
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

}  // namespace TesselUI
