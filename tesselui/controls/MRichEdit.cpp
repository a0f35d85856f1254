/*
 * Wraps a RichText object (held in text_, owned for the control's lifetime) as a skinned edit
 * control. Most methods forward to it directly. Calls that may alter the text finish in Changed(),
 * which keeps the caret in view for non-wrapping text, mirrors the text into title_ and redraws.
 * The text lays out against the inner area left by the four margins, so every change to margins,
 * rect or wrapping resets the layout width. Mouse coordinates are converted to that area's origin
 * before they are passed on. state_ uses 0 idle, 1 hover, 2 focused and 3 disabled to pick one of
 * four skin cells. MEditEx and CLogonEdit are single-line, non-wrapping variants.
 */
#include "MRichEdit.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "MenuWnd.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;
namespace W = platform;
namespace RT = platform::richtext;

MRichEdit::MRichEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled), text_(std::make_unique<RT::RichText>()) {
    // The title is copied into title_ and loaded into the text, with null read as empty.
    title_ = title;
    text_->SetText(title ? title : L"");
    // A disabled control starts in state 3 (the disabled skin cell).
    state_ = enabled ? 0 : 3;
    tabStop_ = TRUE;
    RT::CharFormat f;
    f.mask = RT::kCfmSize | RT::kCfmFace;
    // Size and face are set as defaults; a font size that is not positive falls back to 14 px.
    f.sizePx = fontSize_ > 0 ? fontSize_ : 14;
    f.face = fontFace_;
    text_->SetDefaultCharFormat(f);
    // The layout width must be set after the margins are known, because it is taken from
    // GetTextArea.
    text_->SetLayoutWidth(GetTextArea().Width());
}

MRichEdit::~MRichEdit() = default;

CRect MRichEdit::GetTextArea() const {
    // This inner area is the origin for all coordinates exchanged with text_.
    return CRect(rect_.left + marginL_, rect_.top + marginT_, rect_.right - marginR_, rect_.bottom - marginB_);
}

void MRichEdit::SetMargins(int l, int t, int r, int b) {
    marginL_ = l;
    marginT_ = t;
    marginR_ = r;
    marginB_ = b;
    // Margins change the text width, so the text is laid out again before the redraw.
    text_->SetLayoutWidth(GetTextArea().Width());
    UpdateControl(TRUE, FALSE);
}

void MRichEdit::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // Unlike SetMargins, this does not redraw here.
    text_->SetLayoutWidth(GetTextArea().Width());
}

void MRichEdit::Changed() {
    // Only non-wrapping text needs horizontal scrolling to follow the caret.
    if (!text_->IsWordWrap()) text_->KeepCaretVisible(GetTextArea().Width());
    // title_ is refreshed only on paths that go through Changed, so format-only calls leave it as
    // it was.
    title_ = text_->GetText();
    UpdateControl(TRUE, FALSE);
}

// --- Text and selection ------------------------------------------------------------------

void MRichEdit::GetSel(long& start, long& end) const {
    // RichText reports selection bounds as int; they are widened to long for the caller.
    int s = 0, e = 0;
    text_->GetSel(&s, &e);
    start = s;
    end = e;
}
void MRichEdit::SetSel(long start, long end) {
    text_->SetSel(static_cast<int>(start), static_cast<int>(end));
    UpdateControl(TRUE, FALSE);
}
void MRichEdit::ReplaceSel(const wchar_t* text, BOOL canUndo) {
    // Null text is read as empty. Changed runs only when RichText reports that the replacement
    // happened.
    if (text_->ReplaceSel(text ? text : L"", canUndo != 0)) Changed();
}
CString MRichEdit::GetSelText() const { return text_->GetSelText(); }
// Both helpers go through SetSel and so redraw. The -1 values are passed to RichText as they are.
void MRichEdit::SetSelAll() { SetSel(0, -1); }
void MRichEdit::SetSelNone() { SetSel(-1, 0); }
BOOL MRichEdit::InsertText(long position, const wchar_t* text) {
    // A failed insert returns FALSE without touching title_ or redrawing.
    if (!text_->InsertText(static_cast<int>(position), text ? text : L"")) return FALSE;
    Changed();
    return TRUE;
}
BOOL MRichEdit::AppendText(const wchar_t* text) {
    if (!text_->AppendText(text ? text : L"")) return FALSE;
    Changed();
    return TRUE;
}
CString MRichEdit::GetTextRange(long start, long end) const {
    return text_->GetTextRange(static_cast<int>(start), static_cast<int>(end));
}
long MRichEdit::GetTextLength() const { return text_->GetTextLength(); }
CString MRichEdit::GetText() const { return text_->GetText(); }
void MRichEdit::SetText(const wchar_t* text) {
    text_->SetText(text ? text : L"");
    Changed();
}

// --- Formats -------------------------------------------------------------------------------

MRichEdit::CharFormat MRichEdit::GetDefaultCharFormat() const { return text_->GetDefaultCharFormat(); }
BOOL MRichEdit::SetDefaultCharFormat(const CharFormat& f) {
    // Format setters redraw even when RichText rejects the format, and pass its result through.
    const bool ok = text_->SetDefaultCharFormat(f);
    UpdateControl(TRUE, FALSE);
    return ok;
}
MRichEdit::CharFormat MRichEdit::GetSelectionCharFormat() const { return text_->GetSelectionCharFormat(); }
BOOL MRichEdit::SetSelectionCharFormat(const CharFormat& f) {
    const bool ok = text_->SetSelectionCharFormat(f);
    UpdateControl(TRUE, FALSE);
    return ok;
}
BOOL MRichEdit::SetWordCharFormat(const CharFormat& f) {
    const bool ok = text_->SetWordCharFormat(f);
    UpdateControl(TRUE, FALSE);
    return ok;
}
MRichEdit::ParaFormat MRichEdit::GetParaFormat() const { return text_->GetParaFormat(); }
BOOL MRichEdit::SetParaFormat(const ParaFormat& f) {
    const bool ok = text_->SetParaFormat(f);
    UpdateControl(TRUE, FALSE);
    return ok;
}

// --- Lines -----------------------------------------------------------------------------------

int MRichEdit::GetLineCount() const { return text_->GetLineCount(); }
CString MRichEdit::GetLine(int line) const { return text_->GetLine(line); }
int MRichEdit::LineIndex(int line) const { return text_->LineIndex(line); }
int MRichEdit::LineLength(int position) const { return text_->LineLength(position); }
// Always reports success, whatever RichText did with the scroll.
BOOL MRichEdit::LineScroll(int lines) {
    text_->LineScroll(lines);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}
long MRichEdit::LineFromChar(long position) const { return text_->LineFromChar(static_cast<int>(position)); }
CPoint MRichEdit::PosFromChar(long position) const {
    int x = 0, y = 0;
    // (-1,-1) means RichText could not place the character. Otherwise the point is moved from
    // text-area to control coordinates. Example: a left margin of 50 and x=10 gives 60.
    if (!text_->PosFromChar(static_cast<int>(position), &x, &y)) return CPoint(-1, -1);
    const CRect a = GetTextArea();
    return CPoint(a.left + x, a.top + y);
}

// --- History and clipboard --------------------------------------------------------------------

BOOL MRichEdit::CanUndo() const { return text_->CanUndo(); }
BOOL MRichEdit::CanRedo() const { return text_->CanRedo(); }
BOOL MRichEdit::CanPaste() const { return text_->CanPaste(); }
BOOL MRichEdit::Undo() {
    if (!text_->Undo()) return FALSE;
    Changed();
    return TRUE;
}
BOOL MRichEdit::Redo() {
    if (!text_->Redo()) return FALSE;
    Changed();
    return TRUE;
}
void MRichEdit::Clear() {
    if (text_->Clear()) Changed();
}
// Copy leaves the content alone, so no Changed or redraw.
void MRichEdit::Copy() { text_->Copy(); }
void MRichEdit::Cut() {
    if (text_->Cut()) Changed();
}
void MRichEdit::Paste() {
    if (text_->Paste()) Changed();
}

// --- Misc --------------------------------------------------------------------------------------

BOOL MRichEdit::SetZoom(int numerator, int denominator) {
    // Success is judged by reading the zoom back: if RichText holds a different pair afterwards,
    // FALSE is returned, even though the redraw still happens.
    text_->SetZoom(numerator, denominator);
    int n = 0, d = 0;
    text_->GetZoom(&n, &d);
    UpdateControl(TRUE, FALSE);
    return n == numerator && d == denominator;
}
BOOL MRichEdit::GetZoom(int& numerator, int& denominator) const {
    text_->GetZoom(&numerator, &denominator);
    // Always TRUE; the outputs are whatever RichText writes.
    return TRUE;
}
BOOL MRichEdit::SetAutoURLDetect(BOOL on) {
    // No redraw, since nothing visible changes at once.
    text_->SetAutoUrlDetect(on != 0);
    return TRUE;
}
DWORD MRichEdit::GetEventMask() const { return text_->GetEventMask(); }
DWORD MRichEdit::SetEventMask(DWORD mask) {
    // The previous mask is returned, so a caller can restore it.
    const DWORD old = text_->GetEventMask();
    text_->SetEventMask(mask);
    return old;
}
void MRichEdit::HideSelection(BOOL hide) {
    text_->HideSelection(hide != 0);
    UpdateControl(TRUE, FALSE);
}
void MRichEdit::ScrollCaret() {
    text_->ScrollCaret();
    UpdateControl(TRUE, FALSE);
}
BOOL MRichEdit::GetModify() const { return text_->GetModify(); }
// Setting the flag does not redraw.
void MRichEdit::SetModify(BOOL modified) { text_->SetModify(modified != 0); }
// The int format is cast straight to RT::StreamFormat, so callers must pass that enum's values.
std::string MRichEdit::StreamOut(int format) const { return text_->StreamOut(static_cast<RT::StreamFormat>(format)); }
BOOL MRichEdit::StreamIn(int format, const std::string& data) {
    // Only a successful load replaces title_ and redraws.
    if (!text_->StreamIn(static_cast<RT::StreamFormat>(format), data)) return FALSE;
    Changed();
    return TRUE;
}
BOOL MRichEdit::LoadRtf(const wchar_t* path) {
    // A null path fails before RichText is asked.
    if (!path || !text_->LoadRtf(path)) return FALSE;
    Changed();
    return TRUE;
}
// A null path short-circuits to FALSE without calling SaveRtf.
BOOL MRichEdit::SaveRtf(const wchar_t* path) const { return path && text_->SaveRtf(path); }

// --- Flags -----------------------------------------------------------------------------------------

void MRichEdit::SetMultiLine(BOOL on) {
    // A local copy is kept because the Return handling and the tip alignment both read multiLine_.
    multiLine_ = on;
    text_->SetMultiLine(on != 0);
}
void MRichEdit::SetReadOnly(BOOL on) { text_->SetReadOnly(on != 0); }
BOOL MRichEdit::IsReadOnly() const { return text_->IsReadOnly(); }
void MRichEdit::SetWordWrap(BOOL on) {
    text_->SetWordWrap(on != 0);
    // Turning wrapping on or off changes how width is used, so the layout width is applied again.
    // No redraw is issued here.
    text_->SetLayoutWidth(GetTextArea().Width());
}
BOOL MRichEdit::GetWordWrap() const { return text_->IsWordWrap(); }
void MRichEdit::SetPassword(BOOL on, wchar_t ch) {
    // A changed mask character shows at once, so this redraws.
    text_->SetPassword(on != 0, ch);
    UpdateControl(TRUE, FALSE);
}
BOOL MRichEdit::IsPassword() const { return text_->IsPassword(); }
void MRichEdit::SetLimitText(int limit) { text_->SetLimitText(limit); }
int MRichEdit::GetLimitText() const { return text_->GetLimitText(); }
void MRichEdit::SetTextColor(Gdiplus::Color colour) {
    MControlFont::SetTextColor(colour);
    UpdateControl(TRUE, FALSE);
}
void MRichEdit::SetTipInfo(const wchar_t* text) {
    // The tip is drawn only while the text is empty.
    tip_ = text;
    UpdateControl(TRUE, FALSE);
}
void MRichEdit::SetIconImage(const wchar_t* name, int count) {
    // A load failure keeps any previous icon and count.
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromFile(MRender::SkinPath(name)));
    if (!img) return;
    icon_ = std::move(img);
    // The icon is a horizontal strip of count cells; a count that is not positive becomes 1.
    iconCount_ = count > 0 ? count : 1;
    UpdateControl(TRUE, FALSE);
}

// --- Menu ----------------------------------------------------------------------------------------

BOOL MRichEdit::DoMenuCommand(int command) {
    // Menu commands apply only to the focused control. The int is cast to RT::Command, so it must
    // be one of that enum's values.
    if (!focused_) return FALSE;
    if (!text_->Execute(static_cast<RT::Command>(command))) return FALSE;
    Changed();
    return TRUE;
}

void MRichEdit::ShowContextMenu(CPoint point) {
    // The menu needs the paint window both for placement and as its parent.
    if (!manager_ || !manager_->GetPaintWnd()) return;
    POINT screen{point.x, point.y};
    // The point arrives in the paint window's client coordinates and the menu is placed in screen
    // coordinates.
    W::ClientToScreen(manager_->GetPaintWnd(), &screen);
    auto* menu = new MenuWnd(this);
    // The menu reports the chosen command id back through kMenuMessage, which OnWindowMessage
    // routes to DoMenuCommand.
    if (!menu->Create(manager_->GetPaintWnd(), CPoint(screen), kMenuMessage)) {
        delete menu;
        return;
    }
    struct Row {
        const wchar_t* title;
        int id;
    } rows[] = {{L"Undo(&U)", RT::kUndo}, {L"Redo(&R)", RT::kRedo}, {nullptr, 0},        {L"Cut(&X)", RT::kCut},
                {L"Copy(&C)", RT::kCopy}, {L"Paste(&V)", RT::kPaste}, {L"Clear(&L)", RT::kClear}, {nullptr, 1},
                {L"SelectAll(&A)", RT::kSelectAll}};
    for (const Row& r : rows) {
        if (!r.title) {
            // Null-title rows are separators. Their ids are 900 plus the row id (900 and 901), so
            // the two stay distinct from each other and from the command ids.
            menu->AddSeparator(static_cast<UINT>(900 + r.id));
            continue;
        }
        menu->AddMenu(r.title, static_cast<UINT>(r.id), -1);
        // Items are looked up by their numeric id as a string, and each is enabled only if
        // RichText can run that command now.
        menu->SetItemEnable(std::to_wstring(r.id), text_->CanExecute(static_cast<RT::Command>(r.id)) ? 1 : 0);
    }
    menu->ShowModal(1);
}

// --- Input -------------------------------------------------------------------------------------------

LRESULT MRichEdit::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    // Menu replies are handled before the focus check; DoMenuCommand applies its own.
    if (msg == kMenuMessage) return DoMenuCommand(static_cast<int>(l));
    // Keyboard input reaches the text only when the control is focused, enabled and visible.
    if (!focused_ || !enabled_ || !visible_) return MPanel::OnWindowMessage(msg, w, l);
    if (msg == W::WM_CHAR) {
        const wchar_t ch = static_cast<wchar_t>(w);
        // Tab is dropped unless wantTab_ is set. Return is dropped unless the control is both
        // multi-line and wantReturn_. Either way 0 is returned.
        if (ch == '\t' && !wantTab_) return 0;
        if (ch == '\r' && !(multiLine_ && wantReturn_)) return 0;
        // A typed character returns 1 even when RichText ignored it.
        if (text_->Char(ch)) Changed();
        return 1;
    }
    if (msg == W::WM_KEYDOWN) {
        // Tab and Escape key-downs are never passed to the text and are reported as unhandled.
        if (w == W::VK_TAB || w == W::VK_ESCAPE) return 0;
        // A negative GetKeyState value means the key is held down.
        const bool shift = W::GetKeyState(W::VK_SHIFT) < 0;
        const bool control = W::GetKeyState(W::VK_CONTROL) < 0;
        // Length and selection are recorded first, so Changed runs only when a handled key moved
        // either one, such as a plain arrow key that moves the caret.
        const int before = text_->GetTextLength();
        int s0 = 0, e0 = 0;
        text_->GetSel(&s0, &e0);
        if (text_->KeyDown(static_cast<unsigned>(w), shift, control)) {
            int s1 = 0, e1 = 0;
            text_->GetSel(&s1, &e1);
            if (text_->GetTextLength() != before || s1 != s0 || e1 != e0) Changed();
            return 1;
        }
        return 0;
    }
    return MPanel::OnWindowMessage(msg, w, l);
}

BOOL MRichEdit::OnControlMouseMove(UINT flags, CPoint point) {
    if (!enabled_) return FALSE;
    const CRect a = GetTextArea();
    // With the left button held, a focused control passes the move to the text as a selection
    // drag.
    if ((flags & W::MK_LBUTTON) && focused_) {
        text_->MouseMove(point.x - a.left, point.y - a.top);
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    // Hover only changes state when the control is unfocused, so focus keeps state 2 under the
    // pointer.
    const int next = focused_ ? 2 : (rect_.PtInRect(point) ? 1 : 0);
    if (next != state_) {
        state_ = next;
        UpdateControl(FALSE, FALSE);
    }
    if (rect_.PtInRect(point)) SetCursorEx(L"arrow");
    // Non-drag moves are not consumed, so other controls still see them.
    return FALSE;
}

BOOL MRichEdit::OnControlLButtonDown(UINT flags, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    const CRect a = GetTextArea();
    // Shift held during the press is passed along, so RichText can extend the selection.
    text_->MouseDown(point.x - a.left, point.y - a.top, (flags & W::MK_SHIFT) != 0);
    SendMessageW(kNotifyPress, 0, 0);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MRichEdit::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // MouseUp is always passed on, so a drag released outside the control still ends. A click is
    // reported only inside it.
    text_->MouseUp();
    if (rect_.PtInRect(point)) SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

BOOL MRichEdit::OnControlRButtonUp(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    ShowContextMenu(point);
    return TRUE;
}

BOOL MRichEdit::OnControlScroll(int, UINT direction, CPoint) {
    // Only text taller than the control scrolls, a line per notch.
    if (text_->GetContentHeight() <= GetTextArea().Height()) return FALSE;
    // Direction 1 scrolls by +1 line and any other value by -1.
    text_->LineScroll(direction == 1 ? 1 : -1);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void MRichEdit::SetControlFocus(BOOL focus) {
    MPanel::SetControlFocus(focus);
    // A disabled control keeps state 3 whatever focus does.
    if (enabled_) state_ = focus ? 2 : 0;
    UpdateControl(TRUE, FALSE);
}

void MRichEdit::SetControlEnabled(BOOL enabled) {
    MPanel::SetControlEnabled(enabled);
    state_ = enabled ? 0 : 3;
    UpdateControl(TRUE, FALSE);
}

// --- Drawing -------------------------------------------------------------------------------------

void MRichEdit::DrawControl(HDC& hdc, CRect) {
    if (!hdc) return;
    if (!update_) {
        // Four cells are built, one per state. A skin with fewer frames repeats its last frame for
        // the higher states.
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_ && imageCellWidth_ > 0)
                MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, std::min(i, imageCount_ - 1), cell,
                                      corner_);
            if (icon_ && !icon_->IsNull()) {
                const int cw = icon_->Width() / iconCount_, ch = icon_->Height();
                // The icon is centred within the left margin and vertically within the cell.
                // Example: a 50-px margin with a 24-px icon cell puts it 13 px in.
                const int x = cell.left + std::max(0, (marginL_ - cw) / 2), y = cell.top + (cell.Height() - ch) / 2;
                MRender::DrawSkinCell(g, icon_.get(), cw, ch, std::min(i, iconCount_ - 1), CRect(x, y, x + cw, y + ch),
                                      -1);
            }
        });
    }
    // The skin cell is copied first, so the text and caret are painted over it directly.
    MRender::CopyStateCell(*this, hdc, std::clamp(state_, 0, 3));
    D::Image* target = hdc->GetImage();
    if (!target) return;
    const CRect area = GetTextArea();
    // With no text, the grey tip is drawn instead. The tip is vertically aligned only when
    // single-line.
    if (text_->GetTextLength() == 0) {
        if (!tip_.IsEmpty()) {
            D::Graphics g(*hdc);
            MRender::DrawControlText(g, manager_, tip_, area, fontSize_, fontStyle_, renderingHint_, 0,
                                     multiLine_ ? 0 : 4, false, Gdiplus::Color(0xFF808080));
        }
        // An empty control still draws when focused, so the caret shows.
        if (!focused_) return;
    }
    // Disabled text is drawn grey. The two focus flags are passed to RichText's draw.
    text_->Draw(*target, area.ToDraw(), state_ == 3 ? 0xFF808080 : textColour_.GetValue(), focused_ != 0,
                focused_ != 0);
}

// --- The one-line variants -------------------------------------------------------------------------

MEditEx::MEditEx(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MRichEdit(parent, id, rect, title, visible, enabled) {
    // Automatic horizontal scrolling with a horizontal bar: one line that does not wrap.
    winStyle_ = 0x100080;
    // Single-line and no-wrap are applied after the base constructor, so the layout width is set
    // again for unwrapped text.
    SetMultiLine(FALSE);
    SetWordWrap(FALSE);
}

// A single-line field with a 16-px font, 50 px of left margin for an icon, and 16 px on the right.
CLogonEdit::CLogonEdit(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MRichEdit(parent, id, rect, title, visible, enabled) {
    winStyle_ = 0x100080;
    SetMultiLine(FALSE);
    SetWordWrap(FALSE);
    fontSize_ = 16;
    RT::CharFormat f;
    // Only the size is masked, so the face set by the base constructor stays.
    f.mask = RT::kCfmSize;
    f.sizePx = 16;
    text_->SetDefaultCharFormat(f);
    // The icon takes the first 50 pixels; the text sits between margins 5 and 16.
    SetMargins(50, 5, 16, 5);
}

// Only MRichEdit and MEditEx are built by name here; both take the title from the factory
// arguments.
TESSELUI_REGISTER_CONTROL(L"MRichEdit", [](const ControlFactory::Args& a) -> MControl* {
    return new MRichEdit(a.parent, a.id, a.rect, a.title, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"MEditEx", [](const ControlFactory::Args& a) -> MControl* {
    return new MEditEx(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
