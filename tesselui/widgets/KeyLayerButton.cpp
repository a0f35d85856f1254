/*
 * A tab-like button drawn from eight pre-rendered state cells, where checking one button unchecks
 * every sibling of the same class that shares its group_. Mouse, keyboard and programmatic paths
 * all set check_ and state_, the index of the cell DrawControl copies: 0 plain, 1 hovered, 2
 * pressed, 3 disabled, and 4 to 7 the checked counterparts. ForEachSibling finds the siblings in
 * the parent control's list or the dialog's top-level list, holding that list's lock while each
 * one is reset.
 */
#include "KeyLayerButton.h"

#include "ControlFactory.h"
#include "MDialog.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace TesselUI {

namespace {

constexpr UINT kVkSpace = 0x20;
constexpr Gdiplus::ARGB kPlainText = 0xFFFFFFFF;
// White at partial alpha, used for every text cell except 0, 4 and 5.
constexpr Gdiplus::ARGB kDimText = 0xC8FFFFFF;

// The list the button lives in: its parent control's control list, or the
// window's top-level list when the parent is a dialog.
template <typename Fn>
void ForEachSibling(MObject* parent, Fn fn) {
    // A parent that is neither a control nor a dialog gives no siblings, so fn is never called and
    // group resets do nothing.
    if (auto* control = dynamic_cast<MControl*>(parent)) {
        std::lock_guard lock(control->ControlLock());
        for (MControl* c : control->GetControls()) fn(c);
    } else if (auto* dialog = dynamic_cast<MDialog*>(parent)) {
        PaintManager& pm = dialog->GetPaintManager();
        std::lock_guard lock(pm.ControlLock());
        for (MControl* c : pm.GetControls()) fn(c);
    }
}

}  // namespace

// A disabled button starts on cell 3, an enabled one on cell 0; imageCount_ matches the eight
// cells DrawControl builds.
KeyLayerButton::KeyLayerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {
    tabStop_ = TRUE;
    vAlign_ = 4;
    imageCount_ = 8;
    state_ = enabled ? 0 : 3;
}

// Cell 0 gets plain white, the checked cells 4 and 5 the manager's select colour, and every other
// cell the dim white.
Gdiplus::Color KeyLayerButton::CellTextColour(int index) {
    if (index == 0) return Gdiplus::Color(kPlainText);
    if (index == 4 || index == 5) return Manager::GetSelectColor();
    return Gdiplus::Color(kDimText);
}

// Skips the repaint when the cell does not change, so repeated mouse moves over the same spot cost
// nothing.
void KeyLayerButton::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    UpdateControl(FALSE, FALSE);
}

// IsClass is checked before the static_cast, so only buttons of this class are touched; siblings
// are forced to the unchecked cell 0 without notifying anyone.
void KeyLayerButton::ResetGroupCheck() {
    ForEachSibling(parent_, [this](MControl* c) {
        if (c == this || !c->IsClass(L"KeyLayerButton")) return;
        auto* other = static_cast<KeyLayerButton*>(c);
        if (other->group_ != group_) return;
        other->check_ = FALSE;
        other->state_ = 0;
        other->UpdateControl(TRUE, FALSE);
    });
}

// Any non-zero value counts as TRUE, so SetCheck(5) on a checked button finds no change and
// repaints nothing; a disabled button keeps its check and returns it.
BOOL KeyLayerButton::SetCheck(BOOL check) {
    if (!enabled_) return check_;
    check = check ? TRUE : FALSE;
    state_ = check ? 4 : 0;
    if (check != check_) {
        check_ = check;
        // Unchecking the one checked tab leaves the others as they are.
        if (check_) ResetGroupCheck();
        UpdateControl(TRUE, FALSE);
    }
    return check_;
}

// Unlike SetCheck, this works when disabled (choosing 7 or 3) and leaves the group's other buttons
// alone.
void KeyLayerButton::SetControlCheck(BOOL check) {
    check_ = check ? TRUE : FALSE;
    state_ = enabled_ ? (check_ ? 4 : 0) : (check_ ? 7 : 3);
    UpdateControl(TRUE, FALSE);
}

BOOL KeyLayerButton::OnControlMouseMove(UINT, CPoint point) {
    // While a press is held, moves do not change the cell, so the pressed look stays until
    // button-up.
    if (!enabled_ || pressed_) return FALSE;
    const bool inside = rect_.PtInRect(point) != 0;
    SetState(check_ ? (inside ? 5 : 4) : (inside ? 1 : 0));
    return inside ? TRUE : FALSE;
}

BOOL KeyLayerButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = TRUE;
    if (check_) {
        // Pressing an already checked button marks it as focused, which lets the space bar act on
        // it later.
        focusFlag_ = TRUE;
        SetState(6);
    } else {
        SetState(2);
    }
    return TRUE;
}

BOOL KeyLayerButton::OnControlLButtonUp(UINT, CPoint point) {
    const BOOL wasPressed = pressed_;
    // pressed_ is cleared before the enabled test, so a release always ends a press even if the
    // button was disabled meanwhile.
    pressed_ = FALSE;
    if (!enabled_) return FALSE;
    const bool inside = rect_.PtInRect(point) != 0;
    // Only a press and release both inside count as a click; clicking an already checked button
    // still resets the group and notifies, but skips its own repaint.
    if (inside && wasPressed) {
        const BOOL changed = !check_;
        check_ = TRUE;
        ResetGroupCheck();
        if (changed) UpdateControl(TRUE, FALSE);
        SendMessageW(kNotifyClick, 0, 0);
    }
    SetState(check_ ? (inside ? 5 : 4) : (inside ? 1 : 0));
    return inside ? TRUE : FALSE;
}

BOOL KeyLayerButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    // The base class decides whether the key is an accelerator; space counts only with no
    // modifiers and the focus flag set.
    const bool accelerator = MControlFont::OnControlKeyDown(key, repeat, modifiers) != FALSE;
    const bool space = key == kVkSpace && modifiers == 0 && focusFlag_;
    if (!accelerator && !space) return FALSE;
    if (!enabled_) return FALSE;
    const BOOL changed = !check_;
    check_ = TRUE;
    state_ = 4;
    if (changed) {
        ResetGroupCheck();
        UpdateControl(TRUE, FALSE);
    }
    // Sent even when the button was already checked, always with lParam TRUE.
    SendMessageW(kNotifyKeyCheck, 0, check_);
    return TRUE;
}

void KeyLayerButton::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    state_ = enabled ? (check_ ? 4 : 0) : (check_ ? 7 : 3);
    UpdateControl(TRUE, FALSE);
}

void KeyLayerButton::SetControlFocus(BOOL focus) {
    MControlFont::SetControlFocus(focus);
    if (visible_ && enabled_) {
        // Focus changes on a hidden or disabled button pass to the base class but leave the focus
        // flag and the look unchanged.
        focusFlag_ = focus;
        UpdateControl(TRUE, FALSE);
    }
}

void KeyLayerButton::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    // update_ is false after an invalidation: all eight cells are drawn again, each with its own
    // text colour; a state outside 0 to 7 shows cell 0.
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 8, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            MRender::DrawControlText(g, manager_, title_, cell, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                                     CellTextColour(i));
        });
    }
    MRender::CopyStateCell(*this, hdc, state_ >= 0 && state_ < 8 ? state_ : 0);
}

// The factory's a and b arguments become the visible and enabled flags.
TESSELUI_REGISTER_CONTROL(L"KeyLayerButton", [](const ControlFactory::Args& a) -> MControl* {
    return new KeyLayerButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
