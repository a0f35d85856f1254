/*
 * StatusButtonBase keeps a shared push-button state: 0 normal, 1 hover, 2 pressed and 3 disabled,
 * which also index the four cached cells that DrawPushCell paints. The mouse handlers move between
 * these states, sending kNotifyPress on a press and kNotifyClick only on a release inside after a
 * press. UpgradeButton adds a red badge when status_ is non-zero, and DownloadButton switches to a
 * single progress cell once progress_ is above 0.
 */
#include "UpgradeButton.h"

#include <algorithm>
#include <string>

#include "ControlFactory.h"
#include "MRender.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {

constexpr Gdiplus::ARGB kDisabledText = 0xFF808080;
constexpr Gdiplus::ARGB kBadge = 0xFFFF0000;
constexpr int kBadgeSize = 16;
constexpr int kBadgeFont = 8;

}  // namespace

// --- Shared push-button rules -------------------------------------------------------

StatusButtonBase::StatusButtonBase(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                                   int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {
    hAlign_ = 1;
    // A button created disabled starts in state 3, the disabled cell.
    state_ = enabled ? 0 : 3;
}

void StatusButtonBase::SetState(int state) {
    // Repaints only on a real change, so mouse moves that keep the same state don't redraw.
    if (state == state_) return;
    state_ = state;
    UpdateControl(FALSE, FALSE);
}

BOOL StatusButtonBase::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so the pressed look holds until the button comes up.
    if (!enabled_ || state_ == 2) return FALSE;
    const bool inside = rect_.PtInRect(point) != 0;
    SetState(inside ? 1 : 0);
    return inside ? TRUE : FALSE;
}

BOOL StatusButtonBase::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    SetState(2);
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

BOOL StatusButtonBase::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // Read before SetState overwrites state_, since a click needs both the press and the release
    // inside.
    const bool wasPressed = state_ == 2;
    if (rect_.PtInRect(point)) {
        SetState(1);
        if (wasPressed) SendMessageW(kNotifyClick, 0, 0);
        return TRUE;
    }
    SetState(0);
    return FALSE;
}

void StatusButtonBase::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    // Enabling always returns to state 0, even when the pointer is over the button.
    state_ = enabled ? 0 : 3;
    UpdateControl(FALSE, FALSE);
}

void StatusButtonBase::DrawPushCell(Gdiplus::Graphics& g, const CRect& cell, int index, int corner, bool exactFits) {
    if (image_ && imageCellWidth_ > 0 && imageHeight_ > 0) {
        // When exactFits is set and the image cell matches the cell exactly, -1 is passed instead
        // of corner.
        const bool ownSize = exactFits && imageCellWidth_ == cell.Width() && imageHeight_ == cell.Height();
        MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, index, cell, ownSize ? -1 : corner);
    }
    if (title_.IsEmpty()) return;
    CRect text = cell;
    // Pressed text shifts one pixel down and right, and disabled text is drawn grey.
    if (index == 2) text.OffsetRect(1, 1);
    MRender::DrawControlText(g, manager_, title_, text, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                             index == 3 ? Gdiplus::Color(kDisabledText) : textColour_);
}

// --- UpgradeButton --------------------------------------------------------------------

UpgradeButton::UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : StatusButtonBase(parent, id, rect, title, visible, enabled) {}

void UpgradeButton::SetUpgradeStatus(int status) {
    if (status == status_) return;
    status_ = status;
    UpdateControl(TRUE, FALSE);
}

void UpgradeButton::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            DrawPushCell(g, cell, i, corner_, true);
            // Every state cell gets the same badge: a 16-pixel circle in the top-right corner,
            // with "1" in a box one pixel right and down of it, whatever non-zero value status_
            // holds.
            if (status_ == 0) return;
            g.SetSmoothingMode(D::SmoothingMode::HighQuality);
            g.FillEllipse(D::Brush::Solid(kBadge),
                          D::RectF(float(cell.right - kBadgeSize), float(cell.top), float(kBadgeSize), float(kBadgeSize)));
            const CRect digit(cell.right - 15, cell.top + 1, cell.right - 15 + kBadgeSize, cell.top + 1 + kBadgeSize);
            MRender::DrawControlText(g, manager_, L"1", digit, kBadgeFont, fontStyle_, renderingHint_, 1, 4, false,
                                     textColour_);
        });
    }
    // The state is clamped so that an out-of-range value still picks one of the four cells.
    MRender::CopyStateCell(*this, hdc, std::clamp(state_, 0, 3));
}

// --- DownloadButton ---------------------------------------------------------------------

DownloadButton::DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : StatusButtonBase(parent, id, rect, title, visible, enabled) {}

DownloadButton::~DownloadButton() = default;

void DownloadButton::SetDownloadProcess(int percent) {
    if (percent == progress_) return;
    progress_ = percent;
    UpdateControl(TRUE, FALSE);
}

BOOL DownloadButton::SetIconImage(const wchar_t* name, int count) {
    // A null or empty name clears the icon and returns FALSE. A count below 1 is taken as 1, and
    // the cell width is the image width divided by that count.
    icon_.reset(name && *name ? MRender::LoadImageFromFile(MRender::SkinPath(name)) : nullptr);
    if (!icon_) return FALSE;
    iconCount_ = count > 0 ? count : 1;
    iconCellWidth_ = icon_->Width() / iconCount_;
    iconHeight_ = icon_->Height();
    return TRUE;
}

// For example, width 120 at 25 percent fills 30 pixels, and negative progress fills none.
int DownloadButton::FilledWidth() const {
    // A progress above 100 would paint past the button's edge.
    return rect_.Width() * std::clamp(progress_, 0, 100) / 100;
}

void DownloadButton::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    // At 0 or below it behaves as a plain four-state push button, always drawn with corner_.
    if (progress_ <= 0) {
        if (!update_)
            MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
                DrawPushCell(g, cell, i, corner_, false);
            });
        MRender::CopyStateCell(*this, hdc, std::clamp(state_, 0, 3));
        return;
    }
    if (!update_) {
        // Otherwise there is one cell: image cell 0 as the track, cell 1 clipped to the filled
        // width, and the percentage as text. Hover and press no longer change the picture.
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (image_ && imageCellWidth_ > 0 && imageHeight_ > 0) {
                MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, 0, cell, corner_);
                const int filled = FilledWidth();
                if (filled > 0)
                    MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, 1,
                                          CRect(cell.left, cell.top, cell.left + filled, cell.bottom), corner_);
            }
            const std::wstring text = std::to_wstring(progress_) + L"%";
            MRender::DrawControlText(g, manager_, text, cell, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                                     textColour_);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

// a.a and a.b become the visible and enabled flags.
TESSELUI_REGISTER_CONTROL(L"UpgradeButton", [](const ControlFactory::Args& a) -> MControl* {
    return new UpgradeButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"DownloadButton", [](const ControlFactory::Args& a) -> MControl* {
    return new DownloadButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
