// MenuItem: one row of a menu.
#include "MenuItem.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"

namespace TesselUI {

namespace D = platform::draw;

MenuItem::MenuItem(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {
    // Rows default to vertical value 4, which is passed to DrawControlText when the text is drawn.
    vAlign_ = 4;
    imageCount_ = 3;
}

MenuItem::~MenuItem() = default;

BOOL MenuItem::SetCheck(BOOL check) {
    // A row that is not checkable returns FALSE and keeps its state; otherwise the new check value
    // is returned.
    if (!checkable_) return FALSE;
    SetControlCheck(check);
    return check_;
}

void MenuItem::SetControlCheck(BOOL check) {
    check_ = check ? TRUE : FALSE;
    // state_ selects the cached cell to show: 0 is normal, 1 is hover, 2 is pressed or checked,
    // and 3 is disabled.
    state_ = check_ ? 2 : 0;
    UpdateControl(FALSE);
}

BOOL MenuItem::SetIcon(Gdiplus::Image* image, int count) {
    // A null image returns FALSE and keeps the old icon. The row takes ownership of a non-null
    // image, and a count of 0 or less is treated as 1.
    if (!image) return FALSE;
    icon_.reset(image);
    iconCount_ = count > 0 ? count : 1;
    // Clearing update_ makes the next draw rebuild every cell without forcing a redraw now.
    update_ = FALSE;
    return TRUE;
}

void MenuItem::SetSeparatorImage(Gdiplus::Image* image) {
    separatorImage_.reset(image);
    update_ = FALSE;
}

bool MenuItem::SetState(int state) {
    // The return value says whether the state actually changed, which OnControlLButtonUp relies
    // on.
    if (state == state_) return false;
    state_ = state;
    UpdateControl(FALSE);
    return true;
}

void MenuItem::DrawControl(HDC& hdc, CRect) {
    // A separator has one cell; other rows have four, one for each state value.
    const int cells = separator_ ? 1 : 4;
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, cells, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (separator_) {
                if (separatorImage_ && !separatorImage_->IsNull()) {
                    const int h = separatorImage_->Height();
                    const int top = cell.top + (cell.Height() - h) / 2;
                    g.DrawImage(*separatorImage_, D::Rect(cell.left, top, cell.right, top + h),
                                D::Rect(0, 0, separatorImage_->Width(), h));
                } else {
                    // Without a picture the separator is a faint line across the row.
                    g.FillRectangle(D::Brush::Solid(0x40FFFFFF),
                                    D::RectF(float(cell.left), float(cell.top), float(cell.Width()), 1.0f));
                }
                return;
            }
            // Only the hover and pressed cells get a highlight, inset by frameWidth_ on both
            // sides, taken from the skin image's first cell or else filled with the hover colour.
            if (i == 1 || i == 2) {
                const D::RectF fill(float(cell.left + frameWidth_), float(cell.top),
                                    float(cell.Width() - 2 * frameWidth_), float(cell.Height()));
                if (image_ && imageCellWidth_ > 0) {
                    g.DrawImage(*image_, fill, D::RectF(0.0f, 0.0f, float(imageCellWidth_), float(imageHeight_)));
                } else {
                    g.FillRectangle(D::Brush::Solid(hoverColour_.GetValue()), fill);
                }
            }
            if (icon_ && !icon_->IsNull()) {
                // The icon strip is split into iconCount_ equal columns, and cell i uses column i
                // clamped to the last one: with a 2-column strip, the disabled cell 3 uses column
                // 1.
                const int cw = icon_->Width() / iconCount_, ch = icon_->Height();
                const int index = std::min(i, iconCount_ - 1);
                // The icon is centred in the textOffset_ gutter to the left of the text.
                const int x = cell.left + (textOffset_ - cw) / 2;
                const int y = cell.top + (cell.Height() - ch) / 2;
                g.DrawImage(*icon_, D::Rect::FromXYWH(x, y, cw, ch), D::Rect::FromXYWH(index * cw, 0, cw, ch));
            }
            const CRect text(cell.left + textOffset_, cell.top, cell.right, cell.bottom);
            // The disabled cell draws grey text and the other cells draw white.
            const Gdiplus::Color colour = i == 3 ? Gdiplus::Color(0xFE808080) : Gdiplus::Color(0xFFFFFFFF);
            MRender::DrawControlText(g, manager_, title_, text, fontSize_, fontStyle_, renderingHint_, 0, vAlign_,
                                     false, colour);
        });
    }
    MRender::CopyStateCell(*this, hdc, separator_ ? 0 : state_);
}

BOOL MenuItem::OnControlMouseMove(UINT, CPoint point) {
    // While a press is held, moving does not change the state, so the pressed look stays.
    if (!enabled_ || separator_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    // Leaving the row returns it to the checked cell if checked, or to the normal cell otherwise.
    SetState(inside ? 1 : (check_ ? 2 : 0));
    return inside ? TRUE : FALSE;
}

BOOL MenuItem::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || separator_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    SetState(2);
    return TRUE;
}

BOOL MenuItem::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_ || separator_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    const bool pressed = pressed_ != FALSE;
    pressed_ = FALSE;
    // A release outside the row ends the press and restores the resting state without choosing.
    if (!inside) {
        SetState(check_ ? 2 : 0);
        return FALSE;
    }
    // Only a press on this row makes a choice: the release of a press that began
    // elsewhere (or on another window) changes nothing.
    const bool changed = SetState(1);
    // After a press on this row the state is 2, so SetState(1) reports a change and the click goes
    // out.
    if (changed && pressed) SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

void MenuItem::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    pressed_ = FALSE;
    // A disabled row shows cell 3, and re-enabling it restores the checked or normal cell.
    state_ = enabled ? (check_ ? 2 : 0) : 3;
    update_ = FALSE;
    UpdateControl(TRUE);
}

TESSELUI_REGISTER_CONTROL(L"MenuItem", [](const ControlFactory::Args& a) -> MControl* {
    return new MenuItem(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
