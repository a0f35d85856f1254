// MenuWnd: the popup menu window, its rows, layout and choice.
#include "MenuWnd.h"

#include <algorithm>
#include <cwctype>

#include "MRender.h"
#include "Manager.h"
#include "MenuItem.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;

namespace {
// Posted to itself after a deactivation: close unless activation came back.
constexpr UINT kCheckActive = W::WM_USER + 0x3A1;
}  // namespace

MenuWnd::MenuWnd(MObject* parent)
    : parent_(parent), fontFace_(Manager::GetFontName()), fontSize_(Manager::GetFontWidth()) {
    // Without a background image the menu is a dark panel with a faint frame.
    paintManager_.SetBackColor(W::RGB(0x1C, 0x21, 0x2B), W::RGB(0x3A, 0x42, 0x52));
}

MenuWnd::~MenuWnd() {
    // Deleted by its user while the window lives: the window's last messages must
    // not delete the object a second time.
    autoDelete_ = false;
}

BOOL MenuWnd::CreateMenuWindow(HWND owner, CPoint point, UINT messageId, int width) {
    owner_ = owner;
    messageId_ = messageId;
    origin_ = point;
    if (width > 0) width_ = width;
    const CRect rect(point.x, point.y, point.x + width_, point.y + width_);
    return MWindow::Create(owner, L"Menu Window", 0x0000080B, W::WS_EX_TOOLWINDOW, rect) ? TRUE : FALSE;
}

BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId, const CString& backImage, int backParam, int width,
                     enumBackMode mode) {
    if (!backImage.IsEmpty()) paintManager_.LoadBKImage(backImage);
    SetBackMode(mode, backParam);
    return CreateMenuWindow(owner, point, messageId, width);
}

BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId, UINT backResourceId, int backParam, int width,
                     enumBackMode mode) {
    paintManager_.LoadBKImage(backResourceId, L"PNG");
    SetBackMode(mode, backParam);
    return CreateMenuWindow(owner, point, messageId, width);
}

BOOL MenuWnd::Create(HWND owner, CPoint point, UINT messageId) {
    return CreateMenuWindow(owner, point, messageId, 0);
}

void MenuWnd::SetBackMode(enumBackMode mode, int param) {
    backMode_ = mode;
    backParam_ = param;
    paintManager_.SetBackMode(mode, param);
}

void MenuWnd::SetupBackTranslucent() { MDialog::SetupBackTranslucent(); }

void MenuWnd::SetMenuFont(const CString& face, int size, Gdiplus::FontStyle style) {
    fontFace_ = face;
    fontSize_ = size;
    fontStyle_ = style;
}

LRESULT MenuWnd::OnCreate(CREATESTRUCTW* cs) {
    MDialog::OnCreate(cs);
    ModifyExStyle(0, W::WS_EX_TOOLWINDOW);
    return 0;
}

void MenuWnd::InitUI(CRect) {
    EnableWndDrag(FALSE);
    ApplyPending();
    SetMenuPoint();
}

int MenuWnd::MeasureTitle(const CString& title) {
    if (title.IsEmpty()) return 0;
    const Gdiplus::Font font = MRender::MakeFont(&paintManager_, fontSize_, fontStyle_);
    return MRender::GetTextBounds(font, MRender::MakeStringFormat(0, 0, false), title).cx;
}

MenuItem* MenuWnd::NewRow(const CString& title, UINT id) {
    const int w = MeasureTitle(title);
    if (w > width_ - textOffset_ - 4) width_ = w + textOffset_ + 4;
    auto* row = dynamic_cast<MenuItem*>(paintManager_.CreateControl(this, L"MenuItem", id, CRect(), title.c_str(), 1, 1));
    if (!row) return nullptr;
    row->SetFont(fontFace_, fontSize_, fontStyle_);
    row->SetTextOffset(textOffset_);
    row->SetHoverColor(hoverColour_);
    return row;
}

int MenuWnd::AddMenu(const CString& title, UINT id, int iconResourceId, int, int) {
    if (MenuItem* row = NewRow(title, id)) {
        if (iconResourceId != -1)
            row->SetIcon(MRender::LoadImageFromIDResource(static_cast<UINT>(iconResourceId), L"PNG",
                                                          Manager::GetInstance()), 4);
    }
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddMenu(const CString& title, UINT id, const CString& iconName, int, int) {
    if (MenuItem* row = NewRow(title, id)) {
        if (!iconName.IsEmpty()) row->SetIcon(MRender::LoadImageFromFile(MRender::SkinPath(iconName)), 4);
    }
    SetMenuPoint();
    return -1;
}

int MenuWnd::AddSeparator(UINT id, const CString& image) {
    auto* row = dynamic_cast<MenuItem*>(paintManager_.CreateControl(this, L"MenuItem", id, CRect(), L"", 1, 1));
    if (row) {
        row->SetSeparator(TRUE);
        if (!image.IsEmpty()) row->SetSeparatorImage(MRender::LoadImageFromFile(MRender::SkinPath(image)));
    }
    SetMenuPoint();
    return -1;
}

MenuItem* MenuWnd::GetItem(UINT id) { return dynamic_cast<MenuItem*>(paintManager_.GetControl(id)); }

// --- Pending row changes ------------------------------------------------------------------------

void MenuWnd::SetItemTitle(const CString& row, const CString& title) {
    pending_.push_back(Pending{Pending::Title, row, title, 0});
}
void MenuWnd::SetItemVisible(const CString& row, int visible) {
    pending_.push_back(Pending{Pending::Visible, row, CString(), visible});
}
void MenuWnd::SetItemEnable(const CString& row, int enable) {
    pending_.push_back(Pending{Pending::Enable, row, CString(), enable});
}
void MenuWnd::SetItemCheck(const CString& row, int check) {
    pending_.push_back(Pending{Pending::Check, row, CString(), check});
}

MenuItem* MenuWnd::FindRow(const CString& key) {
    std::vector<MControl*> rows;
    {
        std::lock_guard lock(paintManager_.ControlLock());
        rows = paintManager_.GetControls();
    }
    for (MControl* c : rows) {
        auto* row = dynamic_cast<MenuItem*>(c);
        if (row && !row->IsSeparator() && row->GetTitle() == key) return row;
    }
    const bool numeric = !key.IsEmpty() && std::all_of(key.begin(), key.end(), [](wchar_t ch) {
        return std::iswdigit(static_cast<wint_t>(ch)) != 0;
    });
    if (!numeric || key.size() > 9) return nullptr;
    const UINT id = static_cast<UINT>(std::stoul(key));
    for (MControl* c : rows) {
        auto* row = dynamic_cast<MenuItem*>(c);
        if (row && row->GetControlID() == id) return row;
    }
    return nullptr;
}

void MenuWnd::ApplyPending() {
    // Changes for rows that do not exist yet stay pending for a later show.
    std::vector<Pending> left;
    for (const Pending& p : pending_) {
        MenuItem* row = FindRow(p.row);
        if (!row) {
            left.push_back(p);
            continue;
        }
        switch (p.kind) {
        case Pending::Title: row->SetTitle(p.title.c_str()); break;
        case Pending::Visible: row->SetVisible(p.value ? TRUE : FALSE); break;
        case Pending::Enable: row->SetEnabled(p.value ? TRUE : FALSE); break;
        case Pending::Check:
            if (row->IsCheckable()) row->SetCheck(p.value ? TRUE : FALSE);
            break;
        }
    }
    pending_ = std::move(left);
}

// --- Layout ----------------------------------------------------------------------------------------

void MenuWnd::SetMenuPoint() {
    int y = topPad_ ? topPad_ : 2;
    std::vector<MControl*> rows;
    {
        std::lock_guard lock(paintManager_.ControlLock());
        rows = paintManager_.GetControls();
    }
    for (MControl* c : rows) {
        auto* row = dynamic_cast<MenuItem*>(c);
        CRect r;
        if (row) {
            if (!row->IsVisible()) {
                r = CRect();
            } else if (row->IsSeparator()) {
                r = CRect(textOffset_ + 1, y + 1, width_ - 1, y + 2);
                y += 4;
            } else {
                r = CRect(2, y, width_ - 2, y + rowHeight_);
                y += rowHeight_;
                row->SetTextOffset(textOffset_);
                row->SetHoverColor(hoverColour_);
            }
        } else if (c->GetControlID() == static_cast<UINT>(-1)) {
            r = CRect(textOffset_ + 4, y + 1, width_ - 9, y + 2);
            y += 4;
        } else {
            continue;
        }
        if (!(r == c->GetRect())) {
            c->SetRect(r);
            c->SetUpdate(FALSE);
        }
    }
    const int height = y + (bottomPad_ ? bottomPad_ : 2);
    if (GetSafeHwnd()) {
        KeepInWorkArea();
        RECT now;
        GetWindowRect(&now);
        SetWindowPos(nullptr, now.left, now.top, width_, height, W::SWP_NOZORDER | W::SWP_NOACTIVATE);
        KeepInWorkArea();
        InvalidateRect(nullptr, FALSE);
    }
}

void MenuWnd::KeepInWorkArea() {
    RECT now;
    if (!GetWindowRect(&now)) return;
    const int w = width_;
    int h = now.bottom - now.top;
    const RECT work = W::GetWorkAreaNear(origin_);
    h = std::min<int>(h, work.bottom - work.top);
    int x = origin_.x, y = origin_.y;
    // Near the right or bottom edge the menu opens to the other side of its point,
    // as menus do; where neither side fits it is pushed inside the work area.
    if (x + w > work.right) x = origin_.x - w >= work.left ? origin_.x - w : work.right - w;
    if (y + h > work.bottom) y = origin_.y - h >= work.top ? origin_.y - h : work.bottom - h;
    x = std::max<int>(x, work.left);
    y = std::max<int>(y, work.top);
    if (x != now.left || y != now.top)
        SetWindowPos(nullptr, x, y, 0, 0, W::SWP_NOSIZE | W::SWP_NOZORDER | W::SWP_NOACTIVATE);
}

// --- Showing, choosing and closing -------------------------------------------------------------------

BOOL MenuWnd::ShowWindow(int cmd) {
    if (!GetSafeHwnd()) return FALSE;
    if (cmd != W::SW_HIDE) {
        ApplyPending();
        SetMenuPoint();
    }
    // Shown with activation (SW_SHOW, the modal loop's show), the menu is the
    // active window, so that losing activation closes it.
    return MDialog::ShowWindow(cmd);
}

LRESULT MenuWnd::OnMessage(UINT id, UINT code, WPARAM w, LPARAM) {
    // Only a choice reaches the owner: a press or any other report of a row (or of
    // another control in the menu) would run the command twice.
    if (code != kNotifyClick || closing_) return 0;
    if (owner_) W::PostMessageW(owner_, messageId_, w, static_cast<LPARAM>(id));
    CloseWindow();
    return 0;
}

LRESULT MenuWnd::SendMessageToParent(UINT code, WPARAM w, LPARAM l) {
    return parent_ ? parent_->OnBaseMessage(0, code, w, l) : 0;
}

void MenuWnd::CloseWindow() {
    if (closing_ || !GetSafeHwnd()) return;
    closing_ = true;
    PostMessageW(W::WM_CLOSE, 0, 0);
}

LRESULT MenuWnd::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case W::WM_ACTIVATE:
        // Another window took activation (a click outside the menu): close,
        // choosing nothing. The check waits for the messages already queued, as
        // the display server may hand activation to a window and straight back.
        if (W::LOWORD(w) == 0) PostMessageW(kCheckActive, 0, 0);
        break;
    case kCheckActive:
        if (W::GetActiveWindow() != hwnd_) CloseWindow();
        return 0;
    case W::WM_KEYDOWN:
        if (w == W::VK_ESCAPE) CloseWindow();
        break;
    case W::WM_CLOSE: closing_ = true; break;
    default: break;
    }
    // May destroy the window and with it this object (WM_CLOSE): nothing after it.
    return MDialog::OnWindowMessage(msg, w, l);
}

void MenuWnd::OnDestroyMessage(HWND hwnd) {
    MDialog::OnDestroyMessage(hwnd);
    if (autoDelete_) delete this;
}

}  // namespace TesselUI
