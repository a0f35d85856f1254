#include "CEditWindow.h"

#include <cmath>
#include <vector>

#include "Manager.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;
namespace E = EditMsg;

CEditWindow::CEditWindow(MControlFont* owner, CEditWindow** ownerSlot) : owner_(owner), ownerSlot_(ownerSlot) {}

CEditWindow::~CEditWindow() {
    // The owner deletes its editor: the window goes with MWindow's destructor, which
    // detaches this object first, so OnDestroyMessage does not run for it.
    destroying_ = true;
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
}

BOOL CEditWindow::OwnerLayered() const {
    PaintManager* pm = owner_ ? owner_->GetManager() : nullptr;
    return pm && pm->IsLayered();
}

CRect CEditWindow::PlaceRect(CRect rect) const {
    if (rect.IsRectEmpty() && owner_) {
        // Over the owner's text: inset by 6, one line of the owner's font high.
        const CRect o = owner_->GetRect();
        const int h = owner_->GetFontWidth() + 2;
        const int top = o.top + (o.Height() - h) / 2;
        rect = CRect(o.left + 6, top, o.right - 6, top + h);
    }
    if (OwnerLayered()) {
        PaintManager* pm = owner_->GetManager();
        POINT tl{rect.left, rect.top};
        W::ClientToScreen(pm->GetPaintWnd(), &tl);
        rect.OffsetRect(tl.x - rect.left, tl.y - rect.top);
    }
    return rect;
}

BOOL CEditWindow::Open(CRect rect) {
    const CRect place = PlaceRect(rect);
    if (GetSafeHwnd()) {
        MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
        return TRUE;
    }
    PaintManager* pm = owner_ ? owner_->GetManager() : nullptr;
    if (!pm || !pm->GetPaintWnd()) return FALSE;
    const bool layered = OwnerLayered() != 0;
    DWORD style = layered ? (W::WS_POPUP | W::WS_VISIBLE | W::ES_AUTOHSCROLL) : (W::WS_CHILD | W::ES_AUTOHSCROLL);
    if (owner_->GetAlignment() == 1) style |= W::ES_CENTER;
    else if (owner_->GetAlignment() == 2) style |= W::ES_RIGHT;
    if (password_) style |= W::ES_PASSWORD;
    if (multiLine_) style |= W::ES_MULTILINE;
    if (numberOnly_) style |= W::ES_NUMBER;
    if (!Create(pm->GetPaintWnd(), L"", style, 0, place)) return FALSE;

    // The owner's face and style; the classic cell height (size + 6) holds an em of
    // about four fifths of it.
    if (!font_) {
        const int cell = owner_->GetFontWidth() + 6;
        const float em = std::round(cell * 0.8f);
        font_ = std::make_unique<platform::draw::Font>(std::wstring(owner_->GetTextFont()), em,
                                                       owner_->GetFontStyle() & 7);
    }
    SendMessageW(W::WM_SETFONT, reinterpret_cast<WPARAM>(fontOverride_ ? fontOverride_ : font_.get()), 0);
    SendMessageW(W::EM_SETLIMITTEXT, static_cast<WPARAM>(limit_), 0);
    if (password_) SendMessageW(W::EM_SETPASSWORDCHAR, passwordChar_, 0);
    lastText_ = owner_->GetTitle();
    SetWindowTextW(lastText_.c_str());
    SendMessageW(W::EM_SETMODIFY, 0, 0);
    SendMessageW(W::EM_SETMARGINS, W::EC_LEFTMARGIN | W::EC_RIGHTMARGIN, W::MAKELPARAM(3, 3));
    EnableWindow(owner_->IsEnabled());
    SendMessageW(W::EM_SETREADONLY, readOnly_ ? 1 : 0, 0);
    if (numberOnly_) ModifyStyle(0, W::ES_NUMBER);
    return TRUE;
}

void CEditWindow::ShowEditor(const CString& text) {
    if (!GetSafeHwnd()) return;
    // Set the text before the editor is active, so it reads as no change.
    active_ = FALSE;
    lastText_ = text;
    SetWindowTextW(text.c_str());
    ShowWindow(W::SW_SHOWNA);
    // All of the old text selected, caret after it: typing replaces the text,
    // an arrow key keeps it to be amended.
    const int n = GetWindowTextLengthW();
    SendMessageW(W::EM_SETSEL, 0, n);
    if (W::GetFocus() != hwnd_) SetFocus();
    active_ = TRUE;
}

void CEditWindow::ReplaceText(const CString& text) {
    if (!GetSafeHwnd() || GetEditText() == text) return;
    SetWindowTextW(text.c_str());
    const int n = GetWindowTextLengthW();
    SendMessageW(W::EM_SETSEL, static_cast<WPARAM>(n), n);
}

void CEditWindow::HideEditor() {
    active_ = FALSE;
    if (GetSafeHwnd()) ShowWindow(W::SW_HIDE);
}

BOOL CEditWindow::IsShown() const { return IsWindowVisible(); }

CString CEditWindow::GetEditText() const {
    if (!GetSafeHwnd()) return CString();
    const int n = GetWindowTextLengthW();
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, 0);
    GetWindowTextW(buf.data(), n + 1);
    return CString(buf.data());
}

void CEditWindow::OnTextChanged() {
    if (!active_ || !owner_) return;
    const CString text = GetEditText();
    if (text == owner_->GetTitle()) return;
    owner_->SetControlTitle(text.c_str());
    owner_->SendMessageW(kNotifyEditChanged, 0, 0);
    owner_->UpdateControl(TRUE, FALSE);
}

void CEditWindow::CancelEdit() {
    if (!owner_) return;
    // Back to the text from before the edit (the owner's title follows it as with
    // any change), then closed as Enter closes, so the owner finds nothing new.
    if (GetEditText() != lastText_) SetWindowTextW(lastText_.c_str());
    CEditWindow::OnEnter();
}

void CEditWindow::OnEnter() {
    if (!owner_) return;
    PaintManager* pm = owner_->GetManager();
    if (pm && pm->GetFocusControl() == owner_) pm->SetFocusControl(nullptr);
    else owner_->SetControlFocus(FALSE);
}

LRESULT CEditWindow::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case W::WM_KEYDOWN:
        if (w == W::VK_RETURN && !multiLine_) {
            OnEnter();
            return 0;
        }
        if (w == W::VK_ESCAPE) {
            CancelEdit();
            return 0;
        }
        break;
    case W::WM_CHAR:
        if ((w == '\r' && !multiLine_) || w == 0x1B) return 0;
        if (!AllowChar(w)) return 0;
        break;
    case E::kReflectedCommand:
        if (W::HIWORD(w) == W::EN_CHANGE) {
            OnTextChanged();
            return 0;
        }
        if (W::HIWORD(w) == W::EN_KILLFOCUS) {
            OnKillFocus();
            return 0;
        }
        break;
    case E::kReflectedColorEdit:
    case E::kReflectedColorStatic:
        // The field asks for its colours before it paints: ours, unless told to
        // leave the system's.
        if (back_ != static_cast<COLORREF>(-1) && w) {
            auto* dc = reinterpret_cast<platform::draw::Dc*>(w);
            dc->SetTextColour(text_);
            dc->SetBackColour(back_);
        }
        return 1;
    case W::WM_KILLFOCUS: {
        const LRESULT r = CallPrevProc(msg, w, l);
        OnKillFocus();
        return r;
    }
    case W::WM_TIMER:
        if (w == PaintManager::kCaretTimer) {
            caretPhase_ = !caretPhase_;
            InvalidateRect(nullptr, FALSE);
            return 0;
        }
        break;
    case E::kPrint:
        if (OwnerLayered()) return 0;
        break;
    default:
        break;
    }
    return CallPrevProc(msg, w, l);
}

void CEditWindow::OnDestroyMessage(HWND) {
    if (destroying_) return;
    active_ = FALSE;
    MControlFont* owner = owner_;
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    if (owner && owner->GetManager() && W::IsWindow(owner->GetManager()->GetPaintWnd()))
        owner->UpdateControl(TRUE, FALSE);
    delete this;
}

}  // namespace TesselUI
