/*
 * A numeric spin box: MSpinButton is a panel with two image-button children as up and down arrows,
 * and CSpinButton adds a rich edit child that shows the value and lets the user type it. Arrow
 * clicks and the up, down, plus and minus keys call Step, which reads the value through ReadValue
 * and passes the sum to TakeUserValue. TakeUserValue wraps a value that leaves [min_, max_] to the
 * opposite end, calls ShowValue and sends kNotifySpin. Typed digits also go through TakeUserValue,
 * while Backspace edits value_ directly. InitControl must run with a manager before the arrows
 * exist, and SetControlRect keeps them on the right edge.
 */
#include "MSpinButton.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "ControlFactory.h"
#include "MRender.h"
#include "MRichEdit.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

// Both variants are registered; the CSpinButton name builds the one with the edit field.
TESSELUI_REGISTER_CONTROL(L"MSpinButton", [](const ControlFactory::Args& a) -> MControl* {
    return new MSpinButton(a.parent, a.id, a.rect, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"CSpinButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CSpinButton(a.parent, a.id, a.rect, a.a, a.b);
});

namespace {

constexpr UINT kVkBack = 0x08;
constexpr UINT kVkAdd = 0x6B;
constexpr UINT kVkSubtract = 0x6D;

// Counts decimal digits of the magnitude: 0 gives 1, 1234 gives 4, -56 gives 2.
int Digits(int v) {
    int n = 1;
    for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
    return n;
}

}  // namespace

MSpinButton::MSpinButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled) {
    SetTextColor(Gdiplus::Color(0xFE050505));
    SetTabStop(TRUE);
}

void MSpinButton::InitControl(PaintManager* manager) {
    // Needs a manager, and the set up_ pointer turns a second call into a no-op, so the arrows are
    // created only once.
    if (!manager || up_) return;
    // The arrows are the toolkit's image buttons; their code 2 steps the value.
    auto make = [&](UINT id, const wchar_t* image) -> MControlFont* {
        // Created with an empty rect; LayoutArrows gives it its place.
        MControl* c = CreateControl(L"CImageButton", id, CRect(), L"", 1, enabled_);
        auto* button = dynamic_cast<MControlFont*>(c);
        if (button) button->SetImage(image, 4);
        return button;
    };
    up_ = make(kUpId, L"img_spin_up.png");
    down_ = make(kDownId, L"img_spin_down.png");
    LayoutArrows();
}

void MSpinButton::LayoutArrows() {
    // The arrows meet at the vertical middle, 4 px in from the right edge. Example: top 0, height
    // 30 and a 12x10 image put the up arrow at y 5..15 and the down arrow at y 15..25.
    const int mid = rect_.top + rect_.Height() / 2;
    if (up_) {
        const CSize s = up_->GetImageSize();
        up_->SetRect(CRect(rect_.right - 4 - s.cx, mid - s.cy, rect_.right - 4, mid));
    }
    if (down_) {
        const CSize s = down_->GetImageSize();
        down_->SetRect(CRect(rect_.right - 4 - s.cx, mid, rect_.right - 4, mid + s.cy));
    }
}

void MSpinButton::SetControlRect(CRect rect) {
    // The base call comes first so the arrows are placed from the new rect_.
    MPanel::SetControlRect(rect);
    LayoutArrows();
}

// A programmatic set: no range check, no wrap and no kNotifySpin.
void MSpinButton::SetCurValue(int value) {
    if (value == value_) return;
    value_ = value;
    ShowValue();
    UpdateControl(TRUE, FALSE);
}

// Takes the bounds in either order; the current value is left as it is.
void MSpinButton::SetRange(int min, int max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
}

void MSpinButton::TakeUserValue(int value) {
    // Wraps instead of clamping: with range 0..100, 101 becomes 0 and -1 becomes 100, and values
    // far outside land on the opposite end too.
    if (value > max_) value = min_;
    else if (value < min_) value = max_;
    value_ = value;
    ShowValue();
    UpdateControl(TRUE, FALSE);
    // Sent for every user change, even one that leaves the value as it was.
    SendMessageW(kNotifySpin, 0, 0);
}

void MSpinButton::Step(int delta) { TakeUserValue(ReadValue() + delta); }

LRESULT MSpinButton::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // A click on either arrow steps by one; any other notice from the arrows goes no further, and
    // the rest reach the panel.
    if ((id == kUpId || id == kDownId) && code == kNotifyClick) {
        Step(id == kUpId ? 1 : -1);
        return 1;
    }
    if (id == kUpId || id == kDownId) return 0;  // presses of the arrows stay inside
    return MPanel::OnMessage(id, code, w, l);
}

BOOL MSpinButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!focused_ || !enabled_) return MControl::OnControlKeyDown(key, repeat, modifiers);
    if (key == platform::VK_UP || key == kVkAdd) {
        Step(1);
        return TRUE;
    }
    if (key == platform::VK_DOWN || key == kVkSubtract) {
        Step(-1);
        return TRUE;
    }
    // Left and right are consumed so they have no effect here.
    if (key == platform::VK_LEFT || key == platform::VK_RIGHT) return TRUE;
    if (key == kVkBack) {
        // Drops the last decimal digit: 123 becomes 12 and 7 becomes 0, as does any negative
        // value. It bypasses TakeUserValue, so there is no wrap, and kNotifySpin goes out only on
        // a real change.
        const int next = value_ < 10 ? 0 : value_ / 10;
        if (next != value_) {
            value_ = next;
            ShowValue();
            UpdateControl(TRUE, FALSE);
            SendMessageW(kNotifySpin, 0, 0);
        }
        return TRUE;
    }
    int digit = -1;
    if (key >= '0' && key <= '9') digit = static_cast<int>(key - '0');
    else if (key >= 0x60 && key <= 0x69) digit = static_cast<int>(key - 0x60);
    if (digit < 0) return MControl::OnControlKeyDown(key, repeat, modifiers);
    // A digit that would push the value past limit_ digits starts a new number. Example with
    // limit_ 3: value 12 plus 4 gives 124, while value 123 plus 4 gives 4. The result still wraps
    // in TakeUserValue.
    const int next = Digits(value_) + 1 > limit_ ? digit : value_ * 10 + digit;
    TakeUserValue(next);
    return TRUE;
}

void MSpinButton::SetControlFocus(BOOL focus) {
    MControl::SetControlFocus(focus);
    // Redraws so the focus band appears or disappears.
    UpdateControl(TRUE, FALSE);
}

void MSpinButton::SetControlEnabled(BOOL enabled) {
    MPanel::SetControlEnabled(enabled);
    // State 3 selects the disabled cell in DrawControl.
    state_ = enabled ? 0 : 3;
}

BOOL MSpinButton::OnControlMouseMove(UINT flags, CPoint point) {
    if (!enabled_) return FALSE;
    const bool inside = rect_.PtInRect(point);
    // While pressedInside_ is set, a pointer inside shows the pressed cell and one outside the
    // normal cell; otherwise inside means hover.
    const int state = pressedInside_ ? (inside ? 2 : 0) : (inside ? 1 : 0);
    if (state != state_) {
        state_ = state;
        UpdateControl(FALSE, FALSE);
    }
    return inside ? TRUE : FALSE;
}

BOOL MSpinButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    state_ = 2;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

BOOL MSpinButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    state_ = rect_.PtInRect(point) ? 1 : 0;
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

void MSpinButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // Four cells are built: 0 to 2 follow state_ and 3 is the disabled look. A skin with fewer
        // cells repeats its last one.
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            const int w = rect_.Width(), h = rect_.Height();
            if (image_) MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, std::min(i, imageCount_ - 1), cell, 6);
            // The focus band is 14 px tall, centred, and w - 28 wide so it stays clear of the
            // arrows.
            if (focused_)
                MRender::DrawColor(cellDC, CRect(cell.left + 5, cell.top + h / 2 - 7, cell.left + 5 + (w - 28), cell.top + h / 2 + 7),
                                   0xFE3399FF);
            // title_ is refreshed with the value on each rebuild, whether or not the number is
            // drawn.
            title_ = std::to_wstring(value_);
            if (DrawsNumber())
                MRender::DrawControlText(g, manager_, title_, CRect(cell.left + 4, cell.top, cell.left + 4 + (w - 18), cell.bottom),
                                     fontSize_, fontStyle_, renderingHint_, 0, 4, false,
                                     i == 3 ? Gdiplus::Color(0xFF808080) : textColour_);
        });
    }
    // A disabled control always shows cell 3; an enabled one has state_ held within 0..2.
    MRender::CopyStateCell(*this, hdc, enabled_ ? std::clamp(state_, 0, 2) : 3);
}

// --- CSpinButton -----------------------------------------------------------------------------

CSpinButton::CSpinButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MSpinButton(parent, id, rect, visible, enabled) {
    // Default range 0..100.
    min_ = 0;
    max_ = 100;
}

void CSpinButton::InitControl(PaintManager* manager) {
    // Runs once, and only with a manager.
    if (!manager || edit_) return;
    // The value lives in a rich edit field left of the arrows.
    const CRect field(rect_.left + 2, rect_.top + 2, rect_.right - 22, rect_.bottom - 2);
    edit_ = dynamic_cast<MRichEdit*>(CreateControl(L"MRichEdit", 32, field, L"0", 1, enabled_));
    MSpinButton::InitControl(manager);
    // Replaces the field's initial "0" with the current value.
    ShowValue();
}

void CSpinButton::ShowValue() {
    if (edit_) edit_->SetText(std::to_wstring(value_).c_str());
}

int CSpinButton::ReadValue() const {
    if (!edit_) return value_;
    // The user may have typed into the field; a text that is no number keeps the value.
    const CString text = edit_->GetText();
    wchar_t* end = nullptr;
    // The whole text must be a number: "42" gives 42, while "42a" stops at 'a' and keeps the old
    // value, as does an empty field.
    const long typed = std::wcstol(text.c_str(), &end, 10);
    if (text.IsEmpty() || !end || *end != L'\0') return value_;
    // Bounded to plus or minus one million before TakeUserValue wraps it into the range.
    return static_cast<int>(std::clamp<long>(typed, -1000000, 1000000));
}

void CSpinButton::SetCurValue(int value) {
    // Unlike the base, it always rewrites the field, so text the user typed is replaced even when
    // the value is unchanged.
    value_ = value;
    ShowValue();
    UpdateControl(TRUE, FALSE);
}

}  // namespace TesselUI
