// MButton: the push-button state machine and its pre-rendered cells.
#include "MButton.h"

#include <vector>

#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;

MButton::MButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {
    // The base class's default hAlign_ is overridden for push buttons.
    hAlign_ = 1;
}

MButton::~MButton() = default;

BOOL MButton::SetIconImage(const wchar_t* name, int count) {
    // Null or empty names are rejected before any load; a count of 0 or less counts as one cell.
    if (!name || !*name) return FALSE;
    auto image = MRender::LoadImageFromFile(MRender::SkinPath(name));
    if (!image) return FALSE;
    icon_.reset(image);
    iconCount_ = count > 0 ? count : 1;
    // For example, an 80-pixel strip with count 4 gives 20-pixel cells; update_ FALSE makes the
    // next DrawControl rebuild the cached state cells.
    iconCellWidth_ = icon_->Width() / iconCount_;
    iconHeight_ = icon_->Height();
    update_ = FALSE;
    if (visible_) UpdateControl(TRUE);
    return TRUE;
}

void MButton::SetTextRect(CRect rect) {
    // An unchanged rectangle skips the rebuild and redraw.
    if (rect == textRect_) return;
    textRect_ = rect;
    update_ = FALSE;
    if (visible_) UpdateControl(TRUE);
}

void MButton::SetFrameSize(int size) {
    if (size == frameSize_) return;
    frameSize_ = size;
    update_ = FALSE;
    if (visible_) UpdateControl(TRUE);
}

bool MButton::SetState(int state) {
    if (state == state_) return false;
    state_ = state;
    // Only the state index changed, so UpdateControl(FALSE) reuses the cached cells; the return
    // value tells callers whether anything changed.
    UpdateControl(FALSE);
    return true;
}

void MButton::ShowHandCursor(bool inside) {
    platform::SetCursor(platform::LoadCursorW(nullptr, inside ? platform::IDC_HAND : platform::IDC_ARROW));
}

CRect MButton::TitleRect(const CRect& cell) const {
    // textRect_ is relative to the cell; an empty one means the title uses the whole cell.
    if (textRect_.IsRectEmpty()) return cell;
    CRect r = textRect_;
    r.OffsetRect(cell.left, cell.top);
    return r;
}

void MButton::DrawPushTitle(Gdiplus::Graphics& g, const CRect& cell, int index) {
    const CString text = DrawnTitle();
    if (text.IsEmpty()) return;
    CRect r = TitleRect(cell);
    // State 2 (pressed) shifts the title by one pixel and state 3 (disabled) draws it in grey.
    if (index == 2) r.OffsetRect(1, 1);
    const Gdiplus::Color colour = index == 3 ? Gdiplus::Color(0xFF808080) : textColour_;
    MRender::DrawControlText(g, manager_, text, r, fontSize_, fontStyle_, renderingHint_, hAlign_, vAlign_, false,
                             colour);
}

void MButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // The four state cells (normal, hover, pressed, disabled) are rendered only when update_
        // is FALSE; each draw then copies the cell of the current state.
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_) MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, i, cell, frameSize_);
            if (icon_ && iconCellWidth_ > 0) {
                // The icon sits at the left, inside the frame, in the cell of the same state.
                const int index = std::min(i, iconCount_ - 1);
                const int y = cell.top + (cell.Height() - iconHeight_) / 2;
                g.DrawImage(*icon_, D::Rect::FromXYWH(cell.left + frameSize_, y, iconCellWidth_, iconHeight_),
                            D::Rect::FromXYWH(index * iconCellWidth_, 0, iconCellWidth_, iconHeight_));
            }
            DrawPushTitle(g, cell, i);
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

BOOL MButton::BaseMouseMove(CPoint point) {
    // While a press is held, moves do not change the state, so the pressed look stays until
    // release.
    if (!enabled_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    const bool was = state_ == 1;
    SetState(inside ? 1 : 0);
    // Only the button under the mouse, or the one it just left, touches the
    // cursor: every button of the window hears every move.
    if (handCursor_ && (inside || was)) ShowHandCursor(inside);
    return inside ? TRUE : FALSE;
}

BOOL MButton::BaseButtonDown(CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    SetState(2);
    if (handCursor_) ShowHandCursor(true);
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

BOOL MButton::BaseButtonUp(CPoint point) {
    if (!enabled_) return FALSE;
    pressed_ = FALSE;
    // A release outside the button returns it to normal and sends no click.
    if (!rect_.PtInRect(point)) {
        SetState(0);
        return FALSE;
    }
    // The click needs the pressed state, so a press cancelled by disabling sends nothing.
    const bool clicked = state_ == 2;
    SetState(1);
    // The handler may run a modal loop or remove this button: nothing after it.
    if (clicked) SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

BOOL MButton::OnControlMouseMove(UINT, CPoint point) { return BaseMouseMove(point); }
BOOL MButton::OnControlLButtonDown(UINT, CPoint point) { return BaseButtonDown(point); }
BOOL MButton::OnControlLButtonUp(UINT, CPoint point) { return BaseButtonUp(point); }

void MButton::SetControlEnabled(BOOL enabled) {
    // Both values are reduced to TRUE or FALSE, so two different nonzero values count as no
    // change.
    if ((enabled ? TRUE : FALSE) == (enabled_ ? TRUE : FALSE)) return;
    enabled_ = enabled;
    pressed_ = FALSE;
    // Enabling or disabling also clears any held press; state 3 is the disabled cell.
    state_ = enabled ? 0 : 3;
    UpdateControl(FALSE);
}

void MButton::ForEachSibling(MControl* self, const std::function<void(MControl*)>& fn) {
    if (!self) return;
    std::vector<MControl*> list;
    // Siblings come from the parent control when the parent is an MControl, and otherwise from the
    // paint manager's top-level list; the list is copied while its lock is held.
    if (auto* parent = dynamic_cast<MControl*>(self->GetParantObject())) {
        std::lock_guard lock(parent->ControlLock());
        list = parent->GetControls();
    } else if (PaintManager* pm = self->GetManager()) {
        std::lock_guard lock(pm->ControlLock());
        list = pm->GetControls();
    }
    // Acted on outside the lock: a redraw request from here may take it again
    // on its way, and no handler runs while a list lock is held.
    for (MControl* c : list)
        if (c != self) fn(c);
}

TESSELUI_REGISTER_CONTROL(L"MButton", [](const ControlFactory::Args& a) -> MControl* {
    // Factory arguments a and b become the visible and enabled flags.
    return new MButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
