/*
 * MComboBox draws a closed box that shows the selected item's text. When a click is released
 * inside it, it opens a popup CComboBoxWnd that holds a CComboBoxList filled from a copy of the
 * box's items. The list tracks its hover and chosen rows and scrolls through a vertical bar. On
 * button release it sends the chosen row to the popup, which passes it to MComboBox::OnBaseMessage
 * and then posts itself a close. The box then takes that row as its selection, reports a click to
 * its own parent and drops its open look. A popup destroyed other than through its destructor
 * reports kDropDownClosed back, so the open look is dropped there too.
 */
#include "MComboBox.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "MText.h"
#include "Manager.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;
namespace W = platform;

namespace {

// The drop-down shows at most this many rows before it scrolls.
constexpr int kVisibleRows = 5;
// Each wheel notch moves the bar's position by kWheelSteps * 10, so 20 units, clamped to the bar's
// range in OnControlScroll.
constexpr int kWheelSteps = 2;
// A drop-down without a background image is an opaque raised panel with a
// visible edge: over the page's own dark surface a frameless fill of nearly the
// same colour read as if the labels and boxes behind showed through it.
constexpr COLORREF kDropFill = 0x2D1A10;            // navy, a step above the page
constexpr Gdiplus::ARGB kDropEdge = 0xFF455C84;     // the skin's highlighted border
// Control id of the fill-and-edge panel that InitUI creates, only when the popup has no background
// image.
constexpr UINT kDropPanelId = 87;

// Single-line format shared by the list rows and the closed box: left-aligned, vertically centred,
// never wrapped, with trailing spaces counted when measuring.
D::StringFormat NearCentred() {
    D::StringFormat f(D::kStringFormatNoWrap | D::kStringFormatMeasureTrailingSpaces);
    f.alignment = D::StringAlignment::Near;
    f.lineAlignment = D::StringAlignment::Center;
    return f;
}

}  // namespace

// --- CComboBoxList -------------------------------------------------------------------

CComboBoxList::CComboBoxList(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled),
      hoverFill_(Manager::GetHoverColor()),
      chosenFill_(Manager::GetSelectColor()) {
    // Runs the same layout as a later resize, so the bars are placed and the bar's range matches
    // the items from the start.
    SetControlRect(rect);
}

// The colour is also kept as normalText_, because DrawControl paints rows that are neither hovered
// nor chosen with normalText_.
void CComboBoxList::SetTextColor(Gdiplus::Color colour) {
    MControlFont::SetTextColor(colour);
    normalText_ = colour;
}

// Appends under the lock and returns the new row's index, which is the size after the push minus
// one; the bar is updated only after the lock scope has ended.
int CComboBoxList::AddItem(const wchar_t* text, long data, const wchar_t* text2, Gdiplus::Color colour) {
    int n;
    {
        std::lock_guard lock(itemLock_);
        ComboItem item;
        item.text = text;
        item.text2 = text2;
        item.colour = colour;
        item.data = data;
        items_.push_back(item);
        n = static_cast<int>(items_.size());
    }
    UpdateBar();
    return n - 1;
}

// Hover and chosen are reset with the items, so no row index outlives the rows it pointed at.
void CComboBoxList::DelAllItems() {
    {
        std::lock_guard lock(itemLock_);
        items_.clear();
        hover_ = chosen_ = -1;
    }
    UpdateBar();
    UpdateControl(TRUE, FALSE);
}

int CComboBoxList::GetItemCount() {
    std::lock_guard lock(itemLock_);
    return static_cast<int>(items_.size());
}

// The range is the full content height in pixels. The bar shows only when there are more than
// kVisibleRows rows and they are taller than the list, and the old position is clamped into the
// new range.
void CComboBoxList::UpdateBar() {
    const int total = GetItemCount() * kItemHeight;
    if (vscroll_) {
        vscroll_->SetVisible(GetItemCount() > kVisibleRows && total > rect_.Height() ? TRUE : FALSE);
        vscroll_->SetScrollRange(total);
        vscroll_->SetScrollPos(std::clamp(vscroll_->GetScrollPos(), 0, total));
    }
}

// The vertical bar runs along the right edge, kScrollThickness wide; the horizontal bar is placed
// along the bottom but always hidden.
void CComboBoxList::SetControlRect(CRect rect) {
    rect_ = rect;
    if (vscroll_) vscroll_->SetRect(CRect(rect.right - kScrollThickness, rect.top, rect.right, rect.bottom));
    if (hscroll_) {
        hscroll_->SetRect(CRect(rect.left, rect.bottom - kScrollThickness, rect.right, rect.bottom));
        hscroll_->SetVisible(FALSE);
    }
    UpdateBar();
}

// Maps the bar position (0..range, where range is the content height) linearly onto the pixels
// that overflow. For example, content of 300, a list 100 high and position 150 give
// (300-100)*150/300 = 100. Content shorter than the list gives a negative value, which is clamped
// to 0.
int CComboBoxList::GetScrollOffset() {
    if (!vscroll_) return 0;
    const int range = vscroll_->GetScrollRange();
    if (range <= 0) return 0;
    const int s = (GetItemCount() * kItemHeight - rect_.Height()) * vscroll_->GetScrollPos() / range;
    return std::max(0, s);
}

// Returns the row rectangle recorded by the last DrawControl, or an empty rectangle for an index
// out of range.
CRect CComboBoxList::GetItemRect(int index) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return CRect();
    return items_[index].rect;
}

// Rows are laid out from the top of rect_ shifted up by the scroll offset. Text is clipped to the
// width left of a visible bar. A row both chosen and hovered is filled with the chosen colour, and
// either kind is written in hotText_.
void CComboBoxList::DrawControl(HDC& hdc, CRect) {
    if (!hdc) return;
    const bool bar = vscroll_ && vscroll_->IsVisible();
    const int width = rect_.Width() - (bar ? kScrollThickness : 0);
    const int s = GetScrollOffset();
    std::lock_guard lock(itemLock_);
    const int n = static_cast<int>(items_.size());
    hdc->SetClip(D::Rect(rect_.left, rect_.top, rect_.left + width, rect_.bottom));
    {
        D::Graphics g(*hdc);
        g.SetTextRenderingHint(renderingHint_);
        const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
        const D::StringFormat format = NearCentred();
        // Integer division rounds down, so a row that is partly scrolled off the top is still
        // drawn.
        const int first = std::max(0, s / kItemHeight);
        for (int i = 0; i < n; ++i) {
            const int top = rect_.top + i * kItemHeight - s;
            // The rect is stored for every row, even one skipped below, so GetItemRect and hit
            // tests stay in step with the current scroll.
            items_[i].rect = CRect(rect_.left, top, rect_.left + width, top + kItemHeight);
            if (i < first || top >= rect_.bottom) continue;
            bool hot = false;
            if (i == chosen_ || i == hover_) {
                const Gdiplus::Color fill = i == chosen_ ? chosenFill_ : hoverFill_;
                g.FillRectangle(D::Brush::Solid(fill.GetValue()),
                                D::RectF(float(rect_.left + 2), float(top), float(width - 4), float(kItemHeight)));
                hot = true;
            }
            // A little inset keeps the text off the frame's edge.
            g.DrawString(items_[i].text, font,
                         D::RectF(float(rect_.left + 8), float(top), float(width - 8), float(kItemHeight)), format,
                         D::Brush::Solid((hot ? hotText_ : normalText_).GetValue()));
        }
    }
    hdc->ClearClip();
}

// Converts the point to content coordinates by adding the scroll offset, then divides by the row
// height; it returns -1 outside the list or below the last row.
int CComboBoxList::RowAt(CPoint point) {
    std::lock_guard lock(itemLock_);
    if (!rect_.PtInRect(point)) return -1;
    const int row = (point.y - rect_.top + GetScrollOffset()) / kItemHeight;
    return row >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
}

// Repaints only when the row under the pointer changes, not on every move.
BOOL CComboBoxList::OnControlMouseMove(UINT, CPoint point) {
    const int next = RowAt(point);
    if (next != hover_) {
        hover_ = next;
        UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

// The chosen row follows the press, including to -1 when the press lands below the last row.
BOOL CComboBoxList::OnControlLButtonDown(UINT, CPoint point) {
    hover_ = RowAt(point);
    if (hover_ != chosen_) {
        chosen_ = hover_;
        UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

// The chosen index goes in WPARAM, and kChoiceParam in LPARAM lets MComboBox::OnBaseMessage tell a
// list choice apart from other clicks. Nothing is sent when no row is chosen.
BOOL CComboBoxList::OnControlLButtonUp(UINT, CPoint) {
    if (chosen_ >= 0) SendMessageW(kNotifyClick, static_cast<WPARAM>(chosen_), kChoiceParam);
    return TRUE;
}

// Direction 1 increases the position (scrolls down). It returns FALSE when the bar is hidden or
// already at the end, so the wheel is reported as unused. Hover is cleared because a different row
// now sits under the pointer.
BOOL CComboBoxList::OnControlScroll(int, UINT direction, CPoint) {
    if (!vscroll_ || !vscroll_->IsVisible()) return FALSE;
    const int old = vscroll_->GetScrollPos();
    const int next = std::clamp(direction == 1 ? old + kWheelSteps * 10 : old - kWheelSteps * 10, 0,
                                vscroll_->GetScrollRange());
    if (next == old) return FALSE;
    vscroll_->SetScrollPos(next);
    hover_ = -1;
    UpdateControl(TRUE, FALSE);
    vscroll_->UpdateControl(TRUE, FALSE);
    return TRUE;
}

LRESULT CComboBoxList::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    // The bar's moves redraw the rows; nothing goes further up.
    if ((id == 1 || id == 2) && code == kNotifyScroll) UpdateControl(TRUE, FALSE);
    return 0;
}

// --- CComboBoxWnd --------------------------------------------------------------------

CComboBoxWnd::CComboBoxWnd(MComboBox* box) : box_(box) {
    // Fixes the popup's background colour, makes it fully opaque and stops it from being dragged
    // before it is created.
    SetBackColor(0x130D09, 0x130D09);
    SetWindowAlpha(255);
    EnableWndDrag(FALSE);
}

// Setting closing_ here keeps OnDestroyMessage from reporting kDropDownClosed when the destruction
// starts from the owning box, in its destructor or in OpenDropDown replacing an older popup.
CComboBoxWnd::~CComboBoxWnd() { closing_ = true; }

// Owned by the given window and created as a tool window; painting is unpaused only when creation
// succeeded.
HWND CComboBoxWnd::CreatePopup(HWND owner, CRect screenRect) {
    HWND h = Create(owner, L"ComboWnd", 0x96020000, W::WS_EX_TOOLWINDOW, screenRect);
    if (h) GetPaintManager().SetPaintPause(0);
    return h;
}

// Without a background image, an opaque panel with an edge is created first. The list is inset by
// 3 px at the sides and 6 px at the top and bottom, which is the 12 px that DropDownRect adds to
// the height.
void CComboBoxWnd::InitUI(CRect client) {
    if (!GetPaintManager().GetBKImage())
        if (auto* panel = dynamic_cast<CArea*>(CreateArea(L"CArea", kDropPanelId, client, L"", 1, 0))) {
            panel->SetTransparent(0, 0, kDropFill);
            panel->SetFrame(TRUE, Gdiplus::Color(kDropEdge), 0);
        }
    list_ = new CComboBoxList(this, kListId,
                              CRect(client.left + 3, client.top + 6, client.right - 3, client.bottom - 6));
    GetPaintManager().AddControl(list_, 1);
    SetLayeredWindow(TRUE);
}

// The choice reaches the box synchronously. WM_CLOSE is posted rather than handled at once, so the
// window is not destroyed while the list's SendMessageW call is still running.
LRESULT CComboBoxWnd::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    if (id == kListId && code == kNotifyClick) {
        if (box_) box_->OnBaseMessage(kListId, kNotifyClick, w, l);
        // Close after the list's handler has returned.
        PostMessageW(W::WM_CLOSE, 0, 0);
    }
    return 0;
}

// Deactivation only posts a close, so it is handled after the current message. WM_CLOSE destroys
// the window directly and is not passed on to the base.
LRESULT CComboBoxWnd::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    if (msg == W::WM_ACTIVATE && W::LOWORD(w) == 0 && GetSafeHwnd()) {
        PostMessageW(W::WM_CLOSE, 0, 0);
        return 0;
    }
    if (msg == W::WM_CLOSE) {
        DestroyWindow();
        return 0;
    }
    return MDialog::OnWindowMessage(msg, w, l);
}

// Runs the base teardown first, then tells the box that the list is gone so it can redraw without
// the open look.
void CComboBoxWnd::OnDestroyMessage(HWND hwnd) {
    MDialog::OnDestroyMessage(hwnd);
    if (box_ && !closing_) box_->OnBaseMessage(0, MComboBox::kDropDownClosed, 0, 0);
}

// --- MComboBox -----------------------------------------------------------------------

MComboBox::MComboBox(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    ResetTextRect();
}

MComboBox::~MComboBox() {
    // The drop-down must not report to a box that is going away.
    dropDown_.reset();
}

// The rectangle is relative to the control: a 6 px inset with 30 px kept clear at the right. A
// 120x30 box gives (6,6,90,24).
void MComboBox::ResetTextRect() {
    textRect_ = CRect(6, 6, rect_.Width() - 30, rect_.Height() - 6);
}

void MComboBox::SetControlRect(CRect rect) {
    rect_ = rect;
    ResetTextRect();
}

void MComboBox::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    UpdateControl(TRUE, FALSE);
}

// -1 appends; any other index must name an existing row, so inserting at the count is rejected
// with -1. A selection at or after the insert point moves down one, so with selected_ 2, an insert
// at 1 gives 3.
int MComboBox::InsertItem(int index, const wchar_t* text, long data, const wchar_t* text2, Gdiplus::Color colour) {
    std::lock_guard lock(itemLock_);
    const int n = static_cast<int>(items_.size());
    if (index != -1 && (index < 0 || index >= n)) return -1;
    ComboItem item;
    item.text = text;
    item.text2 = text2;
    item.colour = colour;
    item.data = data;
    if (index == -1) {
        items_.push_back(item);
    } else {
        items_.insert(items_.begin() + index, item);
        if (selected_ >= index) ++selected_;
    }
    return static_cast<int>(items_.size()) - 1;
}

int MComboBox::GetItemCount() {
    std::lock_guard lock(itemLock_);
    return static_cast<int>(items_.size());
}

// -1 clears both the selection and the title. An out-of-range index returns 0 and changes nothing.
// title_ is a copy of the item text, which is why SetItemText updates it for the selected row.
int MComboBox::SetCurSel(int index) {
    {
        std::lock_guard lock(itemLock_);
        if (index < -1 || index >= static_cast<int>(items_.size())) return 0;
        selected_ = index;
        title_ = index >= 0 ? items_[index].text : CString();
    }
    UpdateControl(TRUE, FALSE);
    return 1;
}

// Returns 1 for any valid index, even when the text was unchanged and nothing was repainted.
int MComboBox::SetItemText(int index, const CString& text) {
    bool changed = false;
    {
        std::lock_guard lock(itemLock_);
        if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
        if (items_[index].text != text) {
            items_[index].text = text;
            if (index == selected_) title_ = text;
            changed = true;
        }
    }
    if (changed) UpdateControl(TRUE, FALSE);
    return 1;
}

CString MComboBox::GetItemText(int index) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return CString();
    return items_[index].text;
}

BOOL MComboBox::SetItemData(int index, long data) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return FALSE;
    items_[index].data = data;
    return TRUE;
}

long MComboBox::GetItemData(int index) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
    return items_[index].data;
}

// With no selection (-1), the range check in GetItemData makes this return 0, the same value as an
// item whose data is 0.
long MComboBox::GetCurData() { return GetItemData(selected_); }

// Linear search that returns the first row holding the data, or -1; SelectData relies on this for
// the row it selects.
int MComboBox::FindData(long data) {
    std::lock_guard lock(itemLock_);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].data == data) return static_cast<int>(i);
    return -1;
}

int MComboBox::SelectData(long data) {
    const int index = FindData(data);
    if (index < 0) return 0;
    SetCurSel(index);
    return 1;
}

// Returns FALSE for an index out of range. For example, with selected_ 4, deleting row 2 leaves
// selected_ at 3. No repaint is requested here.
BOOL MComboBox::DeleteItem(int index) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return FALSE;
    items_.erase(items_.begin() + index);
    // The selection keeps pointing at the same row, or at none when that row went.
    if (selected_ == index) selected_ = -1;
    else if (selected_ > index) --selected_;
    return TRUE;
}

void MComboBox::DelAllItems() {
    {
        std::lock_guard lock(itemLock_);
        items_.clear();
        selected_ = -1;
        title_.Empty();
    }
    UpdateControl(TRUE, FALSE);
}

// The two image sources replace each other; OpenDropDown loads the named one when set, otherwise
// the resource id when it is non-zero.
void MComboBox::SetBackImage(const wchar_t* name) {
    backName_ = name;
    backId_ = 0;
}

void MComboBox::SetBackImage(UINT resourceId, const CString& resourceType) {
    backName_.Empty();
    backId_ = resourceId;
    backType_ = resourceType;
}

void MComboBox::SetShowModeMID(int l, int t, int r, int b) {
    midL_ = l;
    midT_ = t;
    midR_ = r;
    midB_ = b;
    UpdateControl(TRUE, FALSE);
}

// Returns whether the state changed, and repaints only in that case.
bool MComboBox::SetState(int s) {
    if (s == state_) return false;
    state_ = s;
    UpdateControl(FALSE, FALSE);
    return true;
}

// When update_ is clear, four state cells are rebuilt. Cell 3 draws its text in grey, and an image
// strip with fewer cells reuses its last one. Then one cell is copied: 2 while the list is open, 3
// while disabled, otherwise state_.
void MComboBox::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_ && imageCellWidth_ > 0)
                MRender::DrawImageFrameMID(g, image_, cell, std::min(i, imageCount_ - 1) * imageCellWidth_, 0,
                                           imageCellWidth_, imageHeight_, 10, 10, 36, 10);
            if (title_.IsEmpty()) return;
            g.SetTextRenderingHint(renderingHint_);
            const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
            const CRect t(cell.left + textRect_.left, cell.top, cell.left + textRect_.right, cell.bottom);
            const Gdiplus::Color colour = i == 3 ? Gdiplus::Color(0xFF808080) : textColour_;
            g.DrawString(title_, font, D::RectF(t.ToDraw()), NearCentred(), D::Brush::Solid(colour.GetValue()));
        });
    }
    MRender::CopyStateCell(*this, hdc, open_ ? 2 : (enabled_ ? state_ : 3));
}

// Ignored while the left button is held, so the pressed look set by OnControlLButtonDown stays
// until release.
BOOL MComboBox::OnControlMouseMove(UINT flags, CPoint point) {
    if (!enabled_ || (flags & W::MK_LBUTTON)) return FALSE;
    SetState(rect_.PtInRect(point) ? 1 : 0);
    return FALSE;
}

// open_ is cleared so that the pressed cell (2) is shown, not the open one.
BOOL MComboBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    open_ = FALSE;
    SetState(2);
    return TRUE;
}

// A release inside goes back to hover and opens the list; a release outside cancels the press with
// no list.
BOOL MComboBox::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    if (rect_.PtInRect(point)) {
        SetState(1);
        OpenDropDown();
    } else {
        SetState(0);
    }
    return TRUE;
}

BOOL MComboBox::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    return MControl::OnControlKeyDown(key, repeat, modifiers);
}

// The list is capped at kVisibleRows rows plus 12 px of insets, and the box is moved from client
// to screen coordinates. It normally hangs 2 px below, narrowed by 4 px on the left and 6 px on
// the right. If that would pass the bottom of the work area, it sits directly above the box at
// full width.
CRect MComboBox::DropDownRect(int rows) {
    const int listH = std::min(rows, kVisibleRows) * CComboBoxList::kItemHeight;
    CRect box = rect_;
    if (manager_ && manager_->GetPaintWnd()) {
        POINT tl{box.left, box.top};
        W::ClientToScreen(manager_->GetPaintWnd(), &tl);
        box.OffsetRect(tl.x - box.left, tl.y - box.top);
    }
    CRect below(box.left + 4, box.bottom + 2, box.right - 6, box.bottom + 2 + listH + 12);
    const RECT work = W::GetWorkAreaNear(POINT{box.left, box.bottom});
    if (below.bottom > work.bottom) return CRect(box.left, box.top - listH - 12, box.right, box.top);
    return below;
}

// Any earlier popup is dropped first. The items are copied under the lock so that the popup is
// filled without holding it. If creation fails, the new window is freed and open_ is left
// unchanged. Once created, the popup is kept in dropDown_ for as long as the box owns it.
void MComboBox::OpenDropDown() {
    if (!manager_ || !manager_->GetPaintWnd()) return;
    dropDown_.reset();
    std::vector<ComboItem> rows;
    {
        std::lock_guard lock(itemLock_);
        rows = items_;
    }
    auto wnd = std::make_unique<CComboBoxWnd>(this);
    wnd->SetScrollResID(scrollV_, scrollH_);
    wnd->SetBackMode(BACK_MODE_FRAME, 6);
    if (!backName_.IsEmpty()) wnd->LoadBKImage(backName_);
    else if (backId_) wnd->LoadBKImage(backId_, backType_);
    const CRect place = DropDownRect(static_cast<int>(rows.size()));
    if (!wnd->CreatePopup(manager_->GetPaintWnd(), place)) return;
    if (CComboBoxList* list = wnd->GetList()) {
        for (const ComboItem& r : rows) list->AddItem(r.text.c_str(), r.data, r.text2.c_str(), r.colour);
        list->SetTextColor(textColour_);
        list->UpdateControl(TRUE, FALSE);
    }
    // The popup is made visible; showing it again would only re-activate it.
    if (!wnd->IsWindowVisible()) wnd->ShowWindow(W::SW_SHOW);
    dropDown_ = std::move(wnd);
    open_ = TRUE;
    UpdateControl(TRUE, FALSE);
}

// A click carrying kChoiceParam is a choice from the list. It becomes the selection and is re-sent
// to this box's parent with the index and a zero LPARAM. A closed popup only drops the open look,
// and anything else goes to the base.
LRESULT MComboBox::OnBaseMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    if (code == kNotifyClick && l == static_cast<LPARAM>(CComboBoxList::kChoiceParam)) {
        SetCurSel(static_cast<int>(w));
        SendMessageW(kNotifyClick, w, 0);
        open_ = FALSE;
        UpdateControl(TRUE, FALSE);
        return 1;
    }
    if (code == kDropDownClosed) {
        open_ = FALSE;
        UpdateControl(TRUE, FALSE);
        return 1;
    }
    return MControlFont::OnBaseMessage(id, code, w, l);
}

// a.a and a.b become the visible and enabled flags.
TESSELUI_REGISTER_CONTROL(L"MComboBox", [](const ControlFactory::Args& a) -> MControl* {
    return new MComboBox(a.parent, a.id, a.rect, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"CComboBoxList", [](const ControlFactory::Args& a) -> MControl* {
    return new CComboBoxList(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
