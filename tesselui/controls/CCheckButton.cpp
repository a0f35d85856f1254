// CCheckButton and CRadioButton: the check state machine, groups and the
// eight-cell drawing.
#include "CCheckButton.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "platform/window/WinTypes.h"

namespace TesselUI {

namespace D = platform::draw;

// Sets up the control to draw from eight state cells, matching the eight cells DrawControl builds,
// and takes a place in the tab order.
CCheckButton::CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    tabStop_ = TRUE;
    vAlign_ = 4;
    imageCount_ = 8;
    handCursor_ = false;
}

// Returns the resulting check state. A disabled button is left as it is. Any other call resets the
// look to the resting cell, 4 when checked and 0 when not, dropping hover or press, and repaints
// only when the check actually changed.
BOOL CCheckButton::SetCheck(BOOL check) {
    { BOOL r = FALSE; if (CarriedOver([&] { r = SetCheck(check); })) return r; }
    if (!enabled_) return check_;
    // Normalising lets a nonzero value such as 2 compare equal to a stored TRUE.
    check = check ? TRUE : FALSE;
    const bool changed = check != check_;
    check_ = check;
    state_ = check ? 4 : 0;
    if (changed) UpdateControl(FALSE);
    return check_;
}

// Unlike SetCheck, this also works on a disabled button, which gets the disabled cells: for
// example, disabled and checked gives 7, disabled and unchecked gives 3.
void CCheckButton::SetControlCheck(BOOL check) {
    if (CarriedOver([&] { SetControlCheck(check); })) return;
    check = check ? TRUE : FALSE;
    const int state = enabled_ ? (check ? 4 : 0) : (check ? 7 : 3);
    // Repaints only when the check or the cell differs.
    if (check == check_ && state == state_) return;
    check_ = check;
    state_ = state;
    UpdateControl(FALSE);
}

// Toggles the check; CRadioButton overrides this so that a click can only check.
void CCheckButton::OnClickCheck() { check_ = check_ ? FALSE : TRUE; }

bool CCheckButton::OnKeyCheck() {
    check_ = check_ ? FALSE : TRUE;
    return true;
}

// Cells are redrawn only while update_ is false; otherwise the cached cell for state_ is copied as
// it is.
void CCheckButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // Cell index i is the state number: 0 and 4 rest, 1 and 5 hover, 2 and 6 press, 3 and 7
        // disabled.
        MRender::RebuildStateCells(*this, hdc, 8, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            int boxW = 0;
            int boxTop = cell.top, boxH = cell.Height();
            // With a skin strip the box is one image cell, centred vertically: a 24-pixel cell
            // with a 16-pixel image puts the box 4 pixels down. Without a skin the box has no
            // width.
            if (image_ && imageCellWidth_ > 0) {
                boxW = imageCellWidth_;
                boxH = imageHeight_;
                boxTop = cell.top + (cell.Height() - imageHeight_) / 2;
                MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, i, CRect(cell.left, boxTop,
                                      cell.left + boxW, boxTop + boxH), -1);
            }
            if (title_.IsEmpty()) return;
            // The title starts 8 pixels right of the box and shares its height.
            const CRect text(cell.left + boxW + 8, boxTop, cell.right, boxTop + boxH);
            const Gdiplus::Color colour = (i == 3 || i == 7) ? Gdiplus::Color(0xFE808080) : textColour_;
            MRender::DrawControlText(g, manager_, title_, text, fontSize_, fontStyle_, renderingHint_, 0, 4, false,
                                     colour);
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

// Ignored while pressed, so the pressed cell stays until the button is released; reports TRUE only
// while the pointer is inside.
BOOL CCheckButton::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    SetState(RestingState(inside));
    return inside ? TRUE : FALSE;
}

BOOL CCheckButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    // The checked press cell 6 is used only when the button also has focus; every other press
    // shows cell 2.
    SetState(check_ && focused_ ? 6 : 2);
    return TRUE;
}

// A click needs both press and release inside the rect; pressed_ is cleared whether or not it
// counts.
BOOL CCheckButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    const bool click = inside && pressed_;
    pressed_ = FALSE;
    // Toggling before SetState lets the resting cell reflect the new check.
    if (click) OnClickCheck();
    SetState(RestingState(inside));
    // The look is settled before the handler runs: it may open a modal loop or
    // remove this button.
    if (click) SendMessageW(kNotifyClick, 0, 0);
    return inside ? TRUE : FALSE;
}

// Reacts to the base class's accelerator, or to a bare Space while focused.
BOOL CCheckButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    const bool accelerator = MControl::OnControlKeyDown(key, repeat, modifiers) != FALSE;
    const bool space = key == platform::VK_SPACE && modifiers == 0 && focused_;
    if (!accelerator && !space) return FALSE;
    // A disabled button is not changed from the keyboard either.
    if (!enabled_) return TRUE;
    OnKeyCheck();
    // Keeps the hover look if the pointer was over the button (hover cells 1 or 5).
    const bool hover = state_ == 1 || state_ == 5;
    SetState(RestingState(hover));
    // The new check state travels in the last argument.
    SendMessageW(kNotifyKeyCheck, 0, check_);
    return TRUE;
}

void CCheckButton::SetControlEnabled(BOOL enabled) {
    // Both sides are reduced to TRUE or FALSE, so differing nonzero values count as the same.
    if ((enabled ? TRUE : FALSE) == (enabled_ ? TRUE : FALSE)) return;
    enabled_ = enabled;
    pressed_ = FALSE;
    // Re-enabling or disabling also cancels a press in progress and picks the matching resting or
    // disabled cell.
    state_ = enabled ? (check_ ? 4 : 0) : (check_ ? 7 : 3);
    UpdateControl(FALSE);
}

void CCheckButton::SetControlFocus(BOOL focus) {
    MControl::SetControlFocus(focus);
    UpdateControl(TRUE);
}

// --- CRadioButton ------------------------------------------------------------------------------

CRadioButton::CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : CCheckButton(parent, id, rect, title, visible, enabled) {}

// Delegates to the base SetCheck, then clears the rest of the group whenever this button's check
// changed, in either direction.
BOOL CRadioButton::SetCheck(BOOL check) {
    { BOOL r = FALSE; if (CarriedOver([&] { r = SetCheck(check); })) return r; }
    if (!enabled_) return check_;
    const BOOL before = check_;
    CCheckButton::SetCheck(check);
    if (check_ != before) UncheckGroup();
    return check_;
}

// Siblings count as group members only when they are radio buttons with the same class name and
// the same group_.
void CRadioButton::UncheckGroup() {
    const std::wstring cls = GetClassNameW();
    MButton::ForEachSibling(this, [&](MControl* c) {
        auto* radio = dynamic_cast<CRadioButton*>(c);
        if (!radio || cls != radio->GetClassNameW() || radio->group_ != group_) return;
        // A disabled member keeps its disabled look.
        const int state = radio->enabled_ ? 0 : 3;
        // Members already unchecked and showing the right cell are not repainted.
        if (!radio->check_ && radio->state_ == state) return;
        radio->check_ = FALSE;
        radio->state_ = state;
        radio->UpdateControl(FALSE);
    });
}

// A click only ever checks a radio button; unchecking happens through another member of the group.
void CRadioButton::OnClickCheck() {
    check_ = TRUE;
    UncheckGroup();
}

// Pressing the key on an already checked button changes nothing and returns false.
bool CRadioButton::OnKeyCheck() {
    if (check_) return false;
    check_ = TRUE;
    UncheckGroup();
    return true;
}

TESSELUI_REGISTER_CONTROL(L"CCheckButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CCheckButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"CRadioButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CRadioButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
