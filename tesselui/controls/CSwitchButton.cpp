// CSwitchButton: on and off strips, toggled by a click.
#include "CSwitchButton.h"

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {

CSwitchButton::CSwitchButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, L"", visible, enabled) {
    // The switch keeps the normal cursor under the pointer.
    handCursor_ = false;
}

BOOL CSwitchButton::SetImage(const wchar_t* onName, const wchar_t* offName, int count) {
    // Both strips go through the manager's image table, so this fails until the control has a
    // manager.
    if (!manager_ || !onName || !offName) return FALSE;
    ImgResInfo* on = manager_->AddImgResInfo(onName, count);
    ImgResInfo* off = manager_->AddImgResInfo(offName, count);
    if (!on || !off) return FALSE;
    on_ = on->GetImage();
    off_ = off->GetImage();
    // The cell size is taken from the on strip only; the off strip is drawn with the same cells.
    cellW_ = on->GetCellWidth();
    cellH_ = on->GetHeight();
    imageCount_ = count;
    update_ = FALSE;
    // A hidden switch is only marked for a rebuild; its cells are made when it is next drawn.
    if (visible_) UpdateControl(TRUE);
    return TRUE;
}

BOOL CSwitchButton::SetCheck(BOOL check) {
    { BOOL r = FALSE; if (CarriedOver([&] { r = SetCheck(check); })) return r; }
    check = check ? TRUE : FALSE;
    // Setting the state it already has neither rebuilds nor redraws. The return value is the
    // resulting state.
    if (check == check_) return check_;
    check_ = check;
    update_ = FALSE;
    UpdateControl(TRUE);
    return check_;
}

void CSwitchButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            // Cells bake in the strip of the current check state, which is why every change of
            // check_ clears update_.
            Gdiplus::Image* strip = check_ ? on_ : off_;
            if (!strip) return;
            // Each strip cell keeps its own size, flush left and centred up and down in the
            // control.
            const int top = cell.top + (cell.Height() - cellH_) / 2;
            MRender::DrawSkinCell(g, strip, cellW_, cellH_, i, CRect(cell.left, top, cell.left + cellW_, top + cellH_),
                                  -1);
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

BOOL CSwitchButton::OnControlMouseMove(UINT, CPoint point) {
    // The state stays frozen while the button is held.
    if (!enabled_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    SetState(inside ? 1 : 0);
    return inside ? TRUE : FALSE;
}

BOOL CSwitchButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    // A press shows the hover cell; the switch has no separate pressed look.
    SetState(1);
    return TRUE;
}

BOOL CSwitchButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    // Toggling needs the press to have started on the switch and the release to land inside it.
    const bool click = inside && pressed_;
    pressed_ = FALSE;
    if (!inside) {
        SetState(0);
        return FALSE;
    }
    if (!click) return TRUE;
    check_ = check_ ? FALSE : TRUE;
    update_ = FALSE;
    UpdateControl(TRUE);
    // The notification carries the new check state in its LPARAM.
    SendMessageW(kNotifyClick, 0, check_);
    return TRUE;
}

TESSELUI_REGISTER_CONTROL(L"CSwitchButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CSwitchButton(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
