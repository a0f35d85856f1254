// CIconButton: chosen and checked tiles of a group, with the key tip.
#include "CIconButton.h"

#include "CKeyboardTips.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

// Constructed unchecked and unchosen; the tile's look comes from the four cells that DrawControl
// builds.
CIconButton::CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    frameSize_ = 4;
}

CIconButton::~CIconButton() = default;

void CIconButton::SetCheck(BOOL check) {
    // When CarriedOver returns true, the same call has been handed over as the lambda and this
    // pass does nothing more. Checking also drops the chosen mark and the hover or pressed state,
    // and clearing update_ makes the next DrawControl rebuild all four cells.
    if (CarriedOver([&] { SetCheck(check); })) return;
    check_ = check ? TRUE : FALSE;
    chosen_ = FALSE;
    state_ = 0;
    update_ = FALSE;
    UpdateControl(TRUE);
}

// The argument is ignored: every call returns the tile to the unchosen, normal look and rebuilds
// its cells.
void CIconButton::SetDownState(BOOL) {
    chosen_ = FALSE;
    state_ = 0;
    update_ = FALSE;
    UpdateControl(TRUE);
}

void CIconButton::SetControlCheck(BOOL chosen) {
    if (CarriedOver([&] { SetControlCheck(chosen); })) return;
    chosen_ = chosen ? TRUE : FALSE;
    // Chosen maps to the pressed state 2, but DrawControl shows cell 1 for a chosen tile, so
    // state_ only matters again once chosen_ is cleared. update_ is left alone because the cells
    // do not change.
    state_ = chosen_ ? 2 : 0;
    UpdateControl(FALSE);
}

// Only stored here; ShowTips hands these three strings to the tip window each time it is shown.
void CIconButton::SetTips(const wchar_t* name, const wchar_t* line2, const wchar_t* line3) {
    tipName_ = name;
    tipLine2_ = line2;
    tipLine3_ = line3;
}

// Records the name and count only and always reports success; nothing is loaded or checked here.
BOOL CIconButton::SetIconImage(const wchar_t* name, int count) {
    iconName_ = name;
    iconCount_ = count;
    return TRUE;
}

// The tip window is made on the first show. The anchor is the middle of the tile's top edge, 10 px
// down, in screen coordinates; CKeyboardTips puts its own bottom edge at that y and centres itself
// on that x.
void CIconButton::ShowTips(bool show) {
    if (!manager_) return;
    if (!show) {
        if (tips_) tips_->ShowTips(FALSE);
        return;
    }
    if (!tips_) {
        tips_ = std::make_unique<CKeyboardTips>();
        tips_->LoadBKImage(L"img_tip_bk.png");
        if (!tips_->Create(manager_->GetPaintWnd())) return;
    }
    POINT p{(rect_.left + rect_.right) / 2, rect_.top + 10};
    platform::ClientToScreen(manager_->GetPaintWnd(), &p);
    tips_->SetAirBladderMsg(tipName_.c_str(), tipLine2_.c_str(), tipLine3_.c_str(), p);
    tips_->ShowTips(TRUE);
}

void CIconButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // Cells 0 to 3 are normal, hover, pressed and checked. With textRect_ set, the title sits
        // in TitleRect, moves 1 px right and down in the pressed cell, and keeps textColour_ only
        // in the hover cell; every other cell uses a fixed colour.
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_) MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, i, cell, 20);
            if (title_.IsEmpty()) return;
            if (textRect_.IsRectEmpty()) {
                MRender::DrawControlText(g, manager_, title_, cell, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                                         textColour_);
                return;
            }
            CRect r = TitleRect(cell);
            if (i == 2) r.OffsetRect(1, 1);
            const Gdiplus::Color colour = i == 1 ? textColour_ : Gdiplus::Color(0xFEC8C8C8);
            MRender::DrawControlText(g, manager_, title_, r, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                                     colour);
        });
    }
    // Checked wins over chosen, and chosen over the mouse state: a chosen tile under a pressed
    // mouse still shows cell 1, and a checked one always shows cell 3.
    MRender::CopyStateCell(*this, hdc, check_ ? 3 : chosen_ ? 1 : state_);
}

BOOL CIconButton::OnControlMouseMove(UINT, CPoint point) {
    // While the button is held, moves change neither the state nor the tip.
    if (!enabled_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    const bool was = state_ == 1;
    SetState(inside ? 1 : 0);
    // The cursor is only touched on entry and on leaving from hover, not on every move outside.
    if (inside || was) ShowHandCursor(inside);
    if (inside && showTips_) ShowTips(true);
    else if (!inside && tips_) ShowTips(false);
    return inside ? TRUE : FALSE;
}

BOOL CIconButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    chosen_ = TRUE;
    SetState(2);
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

// A release outside undoes the press look and sends no click. A release inside makes this tile the
// group's only chosen one: visible, enabled tiles of the same group_ that are chosen or not in
// state 0 are reset and redrawn.
BOOL CIconButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    pressed_ = FALSE;
    if (!rect_.PtInRect(point)) {
        SetState(0);
        return FALSE;
    }
    chosen_ = TRUE;
    MButton::ForEachSibling(this, [this](MControl* c) {
        auto* tile = dynamic_cast<CIconButton*>(c);
        if (!tile || tile->group_ != group_ || !tile->IsVisible() || !tile->IsEnabled()) return;
        if (!tile->chosen_ && tile->state_ == 0) return;
        tile->chosen_ = FALSE;
        tile->state_ = 0;
        tile->UpdateControl(FALSE);
    });
    state_ = 2;
    UpdateControl(FALSE);
    SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

TESSELUI_REGISTER_CONTROL(L"CIconButton", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a and b arguments become visible and enabled.
    return new CIconButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
