/*
 * MEdit draws a text field from four state cells: normal, hover, pressed or editing, and disabled.
 * It shows the tip text in grey when empty, masks passwords, and can carry an icon button at its
 * right. Typing happens in a separate CEditWnd that is created on first use, kept in editor_ and
 * placed over the CalcTextRect area by ShowEditor. HideEditor copies the editor's text back into
 * title_ and sends kNotifyEditClosed. It runs on focus loss, on button presses and releases, on
 * disable, on editor kill-focus and in GetControlTitle, so title_ holds the edits whenever the
 * editor is closed.
 */
#include "MEdit.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;
namespace W = platform;

// --- CEditWnd ------------------------------------------------------------------------

CEditWnd::CEditWnd(MEdit* box, CEditWindow** slot) : CEditWindow(box, slot), box_(box) {}

void CEditWnd::OnKillFocus() {
    // Leaving the field ends the edit: the box takes the text and says so (29).
    if (box_ && active_) box_->HideEditor();
}

// With no box, every character is allowed; otherwise the box's charMessages_ decides.
bool CEditWnd::AllowChar(WPARAM) { return !box_ || box_->charMessages_; }

// In multi-line mode Enter never reaches CEditWindow::OnEnter.
void CEditWnd::OnEnter() {
    if (box_ && box_->multiLine_) return;
    CEditWindow::OnEnter();
}

// --- MEdit ---------------------------------------------------------------------------

MEdit::MEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {
    // Default font is Arial at 14. The field takes tab focus and starts in the disabled state 3
    // when created disabled.
    fontFace_ = L"Arial";
    fontSize_ = 14;
    tabStop_ = TRUE;
    state_ = enabled ? 0 : 3;
}

// editor_ is cleared before the delete, so the box no longer points at an editor while it is torn
// down.
MEdit::~MEdit() {
    if (CEditWindow* e = editor_) {
        editor_ = nullptr;
        delete e;
    }
}

void MEdit::SetTipInfo(const wchar_t* text) {
    tip_ = text;
    UpdateControl(TRUE, FALSE);
}

// A failed load keeps the old icon. A count of 0 or less is treated as one cell, and the text rect
// shrinks to leave room unless it was set explicitly.
void MEdit::SetIconImage(const wchar_t* name, int count) {
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromFile(MRender::SkinPath(name)));
    if (!img) return;
    icon_ = std::move(img);
    iconCount_ = count > 0 ? count : 1;
    if (!hasTextRect_) CalcTextRect(TRUE);
    UpdateControl(TRUE, FALSE);
}

// One icon cell, vertically centred and 9 px in from the right edge. A 60x20 strip of 3 cells in a
// 30-high control ending at x=200 gives (171,5,191,25). With no icon the rect is empty, so hit
// tests on it fail.
CRect MEdit::GetButtonRect() const {
    if (!icon_ || icon_->IsNull()) return CRect();
    const int cw = icon_->Width() / iconCount_;
    const int ch = icon_->Height();
    const int top = rect_.top + (rect_.Height() - ch) / 2;
    return CRect(rect_.right - cw - 9, top, rect_.right - 9, top + ch);
}

// Relative to the control. A single line is centred at a height of 14 for size 10, 18 for size 12,
// and otherwise the font size itself. For a 30-high field at size 12, top = 6, giving
// (8,6,w-8,24). An icon takes one cell width plus 6 px off the right.
CRect MEdit::CalcTextRect(BOOL force) {
    if (hasTextRect_ && !force) return textRect_;
    const int w = rect_.Width(), h = rect_.Height();
    CRect r;
    if (multiLine_) {
        r = CRect(6, 5, w - 6, h - 5);
    } else {
        const int lineH = fontSize_ == 10 ? 14 : fontSize_ == 12 ? 18 : fontSize_;
        const int top = (h - lineH) / 2;
        r = CRect(8, top, w - 8, top + lineH);
    }
    if (icon_ && !icon_->IsNull()) r.right -= icon_->Width() / iconCount_ + 6;
    textRect_ = r;
    return r;
}

void MEdit::SetControlRect(CRect rect) {
    rect_ = rect;
    if (!hasTextRect_) CalcTextRect(TRUE);
}

// Style bits are read back as 1 bold, 4 underline and 2 italic, and fed through the full setter so
// the font and layout are rebuilt.
void MEdit::SetEditFont() { SetEditFont(fontFace_.c_str(), fontSize_, fontStyle_ & 1, fontStyle_ & 4, fontStyle_ & 2); }

// Drops the cached font and rebuilds it at once from the new face, size and style.
void MEdit::SetEditFont(const wchar_t* face, int size, BOOL bold, BOOL underline, BOOL italic) {
    fontFace_ = face;
    fontSize_ = size;
    fontStyle_ = (bold ? D::kFontBold : 0) | (italic ? D::kFontItalic : 0) | (underline ? D::kFontUnderline : 0);
    editFont_.reset();
    GetDefaultFont();
    if (!hasTextRect_) CalcTextRect(TRUE);
    UpdateControl(TRUE, FALSE);
}

// Built on first use from the current face, size and low three style bits; SetEditFont discards it
// so the next call rebuilds it.
HFONT MEdit::GetDefaultFont() {
    if (!editFont_)
        editFont_ = std::make_unique<D::Font>(std::wstring(fontFace_), static_cast<float>(fontSize_), fontStyle_ & 7);
    return editFont_.get();
}

// Alpha is dropped because the GDI-style text calls take a plain RGB value.
COLORREF MEdit::GetEditTextColor() const {
    return W::RGB(textColour_.GetR(), textColour_.GetG(), textColour_.GetB());
}

BOOL MEdit::IsEditorShown() const { return editor_ && editor_->IsShown(); }

void MEdit::SetEditText(const wchar_t* text) {
    title_ = text;
    if (IsEditorShown()) editor_->ReplaceText(title_);
}

// While the editor is open this reads its live text without closing it; GetControlTitle closes it
// first so that title_ includes the edits.
CString MEdit::GetEditText() { return IsEditorShown() ? editor_->GetEditText() : title_; }

CString MEdit::GetControlTitle() {
    HideEditor();
    return title_;
}

// Nothing happens when the field is read-only, disabled or has no manager. The text area is
// shifted from control to parent coordinates. On first use the editor is configured and opened,
// and if opening fails it is deleted and editor_ cleared. Afterwards the existing editor is only
// reopened at the new place.
void MEdit::ShowEditor() {
    if (readOnly_ || !enabled_ || !manager_) return;
    CRect place = CalcTextRect(FALSE);
    place.OffsetRect(rect_.left, rect_.top);
    if (!editor_) {
        auto* e = new CEditWnd(this, &editor_);
        e->SetLimit(limit_);
        e->SetPassword(password_, passwordChar_);
        e->SetReadOnly(readOnly_);
        e->SetNumberOnly(numberOnly_);
        e->SetMultiLine(multiLine_);
        e->SetBackColor(editBack_);
        e->SetTextColorRef(GetEditTextColor());
        e->SetFontOverride(GetDefaultFont());
        editor_ = e;
        if (!e->Open(place)) {
            editor_ = nullptr;
            delete e;
            return;
        }
    } else {
        editor_->Open(place);
    }
    editor_->ShowEditor(title_);
    editFocused_ = TRUE;
    SendMessageW(kNotifyEditOpened, 0, 0);
}

// hiding_ blocks re-entry, for example CEditWnd::OnKillFocus calling back while the editor hides.
// The field repaints only when the text changed, but the closed notice is sent whenever the editor
// was shown.
void MEdit::HideEditor() {
    if (hiding_) return;
    hiding_ = true;
    editFocused_ = FALSE;
    if (IsEditorShown()) {
        const CString text = editor_->GetEditText();
        editor_->HideEditor();
        if (text != title_) {
            title_ = text;
            UpdateControl(TRUE, FALSE);
        }
        SendMessageW(kNotifyEditClosed, 0, 0);
    }
    hiding_ = false;
}

bool MEdit::SetStates(int state, int button) {
    if (state == state_ && button == buttonState_) return false;
    state_ = state;
    buttonState_ = button;
    UpdateControl(FALSE, FALSE);
    return true;
}

// The pressed or editing state (2) is not replaced by hover; the icon shows its hover cell (1)
// only while the pointer is over it.
BOOL MEdit::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_ || state_ == 2) return FALSE;
    if (rect_.PtInRect(point)) SetStates(1, GetButtonRect().PtInRect(point) ? 1 : 0);
    else SetStates(0, 0);
    return FALSE;
}

// A press on the icon closes the editor and reports kNotifyButtonPart. A press elsewhere marks the
// field pressed, opens the editor and reports kNotifyPress.
BOOL MEdit::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    if (GetButtonRect().PtInRect(point)) {
        buttonState_ = 2;
        HideEditor();
        UpdateControl(FALSE, FALSE);
        SendMessageW(kNotifyButtonPart, 0, 0);
        return TRUE;
    }
    state_ = 2;
    if (!IsEditorShown()) ShowEditor();
    UpdateControl(FALSE, FALSE);
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

// A release outside keeps the editing look only while the editor has focus. kNotifyClick is sent
// only when state_ was 2 before the release.
BOOL MEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    if (!rect_.PtInRect(point)) {
        SetStates(editFocused_ ? 2 : 0, 0);
        return TRUE;
    }
    if (GetButtonRect().PtInRect(point)) {
        buttonState_ = 1;
        HideEditor();
        SendMessageW(kNotifyEditButtonUp, 0, 0);
    } else {
        buttonState_ = 0;
    }
    const bool wasPressed = state_ == 2;
    // The editor, when open, keeps the editing look.
    state_ = editFocused_ ? 2 : 1;
    UpdateControl(FALSE, FALSE);
    if (wasPressed) SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

// Space acts as a press followed by a click, but only while focused with the editor closed, so a
// space typed into the editor is not taken as a click.
BOOL MEdit::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (enabled_ && key == W::VK_SPACE && modifiers == 0 && focused_ && !IsEditorShown()) {
        SendMessageW(kNotifyPress, 0, 0);
        SendMessageW(kNotifyClick, 0, 0);
        return TRUE;
    }
    return MControl::OnControlKeyDown(key, repeat, modifiers);
}

// Base focus is set even when disabled. Gaining focus opens the editor and losing it commits the
// text, with a repaint only when state_ actually changed.
void MEdit::SetControlFocus(BOOL focus) {
    MControl::SetControlFocus(focus);
    if (!enabled_) return;
    const int next = focus ? 2 : 0;
    const bool changed = next != state_;
    state_ = next;
    if (focus) {
        if (!IsEditorShown()) ShowEditor();
    } else {
        HideEditor();
    }
    if (changed) UpdateControl(TRUE, FALSE);
}

// The editor is hidden first, so its text is committed into title_ before the field turns
// disabled.
void MEdit::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    if (!enabled) HideEditor();
    state_ = enabled ? 0 : 3;
    UpdateControl(TRUE, FALSE);
}

// Text is drawn in grey for the tip and for the disabled cell 3, and a password is shown as one
// mask character per character. The icon is drawn over the copied cell on every pass, so
// buttonState_ changes show without rebuilding the cells.
void MEdit::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_ && imageCellWidth_ > 0)
                MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, std::min(i, imageCount_ - 1), cell,
                                      corner_);
            if (title_.IsEmpty() && tip_.IsEmpty()) return;
            CRect t = CalcTextRect(FALSE);
            t.OffsetRect(cell.left, cell.top);
            CString text = title_;
            COLORREF colour = GetEditTextColor();
            if (title_.IsEmpty()) {
                text = tip_;
                colour = 0x808080;
            } else if (password_) {
                text = CString(std::wstring(title_.size(), passwordChar_));
            }
            if (i == 3) colour = 0x808080;
            UINT format = hAlign_ == 1 ? D::kDtCenter : D::kDtLeft;
            format |= multiLine_ ? D::kDtWordBreak : (D::kDtSingleLine | D::kDtVCenter | D::kDtEndEllipsis);
            MRender::DrawTextW(cellDC, t, text.c_str(), colour, GetDefaultFont(), format);
        });
    }
    MRender::CopyStateCell(*this, hdc, std::clamp(state_, 0, 3));
    if (icon_ && !icon_->IsNull() && hdc) {
        const CRect b = GetButtonRect();
        D::Graphics g(*hdc);
        MRender::DrawSkinCell(g, icon_.get(), icon_->Width() / iconCount_, icon_->Height(),
                              std::min(buttonState_, iconCount_ - 1), b, -1);
    }
}

TESSELUI_REGISTER_CONTROL(L"MEdit", [](const ControlFactory::Args& a) -> MControl* {
    return new MEdit(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
