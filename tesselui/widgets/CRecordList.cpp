/*
 * Shows a scrolling list of recorded actions, each a heap-owned RecordItem with text, action type
 * and delay, in three columns, and lets a row's delay be edited in place. Rows live in rows_ under
 * rowLock_; AddString, DeleteItem and the other list calls change them and refresh the vertical
 * bar through UpdateScrollBar. Drawing renders only the rows in the range ComputeRange derives
 * from the scroll position into a memory image and copies the visible part out, and RowAt uses the
 * same offset, so hit-tests match the screen. A press in the delay column opens a
 * RecordDelayEditor; HideEdit reads it back, stores the new delay and notifies the parent.
 */
#include "CRecordList.h"

#include <algorithm>
#include <string>

#include "CEditWindow.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {

constexpr Gdiplus::ARGB kHighlightText = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kImageFill = 0xFFFFFFFF;

// The leading decimal digits; 0 when the text does not start with one.
int LeadingNumber(const CString& text) {
    // Each step is clamped to the largest int, so a long digit run stays at 2147483647, and long
    // long holds n * 10 + 9 before the clamp; "250ms" gives 250.
    long long n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        n = std::min<long long>(n * 10 + (c - L'0'), 0x7FFFFFFF);
    }
    return static_cast<int>(n);
}

// The delay editor: Enter settles the edit itself before the focus leaves the
// list, since a focus loss while the pointer rests on the list is taken for a
// press on the list (which keeps an edit of the same row open).
class RecordDelayEditor final : public CEditWindow {
public:
    // slot is handed to the base editor; list_ is the list whose HideEdit settles the value.
    RecordDelayEditor(CRecordList* list, CEditWindow** slot) : CEditWindow(list, slot), list_(list) {}

protected:
    // HideEdit runs before the base handling, so the typed text is read and stored while the
    // editor still holds it.
    void OnEnter() override {
        list_->HideEdit(TRUE);
        CEditWindow::OnEnter();
    }

private:
    CRecordList* list_;
};

}  // namespace

// Both bars start hidden; UpdateScrollBar later shows the vertical one once the rows outgrow the
// control.
CRecordList::CRecordList(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible, 1),
      selectColour_(Manager::GetSelectColor()),
      hoverColour_(Manager::GetHoverColor()) {
    hAlign_ = 1;
    if (vscroll_) vscroll_->SetVisible(FALSE, FALSE);
    if (hscroll_) hscroll_->SetVisible(FALSE, FALSE);
}

CRecordList::~CRecordList() {
    // Deleting the editor destroys its window; its clean-up must not reach a list
    // that is half gone.
    if (CEditWindow* e = editor_) {
        editor_ = nullptr;
        delete e;
    }
    // Rows are owned by the list and freed under the row lock.
    std::lock_guard lock(rowLock_);
    for (RecordItem* row : rows_) delete row;
}

// Only types 2 and 3 have a label; any other type leaves the action column empty.
const wchar_t* CRecordList::ActionText(int type) {
    if (type == 2) return L"Key Down";
    if (type == 3) return L"Key Up";
    return L"";
}

// --- Rows -----------------------------------------------------------------------------

int CRecordList::GetItemCount() {
    std::lock_guard lock(rowLock_);
    return static_cast<int>(rows_.size());
}

std::vector<RecordItem*> CRecordList::GetRecordItems() {
    std::lock_guard lock(rowLock_);
    return rows_;
}

// True when all rows fit the control's height: 10 rows of 20 pixels fit in 200.
bool CRecordList::Fits() { return rect_.Height() >= GetItemCount() * rowHeight_; }

// The range is the full content height in pixels; the bar shows only when that exceeds the
// control, and the position is clamped back into [0, total] after rows are removed.
void CRecordList::UpdateScrollBar() {
    if (!vscroll_) return;
    const int total = GetItemCount() * rowHeight_;
    vscroll_->SetVisible(rect_.Height() < total ? TRUE : FALSE);
    vscroll_->SetScrollRange(total);
    vscroll_->SetScrollPos(std::clamp(vscroll_->GetScrollPos(), 0, std::max(0, total)));
}

// After the append the bar is moved to its range, which GetContentOffset maps to the full
// overflow, so the new row scrolls into view at the bottom; returns the new row's index.
int CRecordList::AddString(const CString& text, int type, int value, int delay) {
    auto* row = new RecordItem;
    row->text = text;
    row->type = type;
    row->value = value;
    row->delay = delay;
    int index;
    {
        std::lock_guard lock(rowLock_);
        rows_.push_back(row);
        index = static_cast<int>(rows_.size()) - 1;
    }
    UpdateScrollBar();
    if (vscroll_) vscroll_->SetScrollPos(vscroll_->GetScrollRange());
    UpdateControl(TRUE, FALSE);
    if (vscroll_ && vscroll_->IsVisible()) vscroll_->UpdateControl(TRUE, FALSE);
    return index;
}

// Only the last row's delay changes; an empty list returns false.
bool CRecordList::UpdateDelayTime(int delay) {
    RecordItem* last = nullptr;
    {
        std::lock_guard lock(rowLock_);
        if (rows_.empty()) return false;
        last = rows_.back();
    }
    last->delay = delay;
    UpdateControl(TRUE, FALSE);
    return true;
}

// -1 clears the selection, any other out-of-range index is rejected with FALSE, and a repaint
// happens only on a change.
BOOL CRecordList::SetCurSel(int index) {
    if (index < -1 || index >= GetItemCount()) return FALSE;
    if (index != selected_) {
        selected_ = index;
        UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

BOOL CRecordList::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    // An open edit is settled first, while its row index still means that row.
    if (edited_ >= 0) HideEdit(TRUE);
    {
        std::lock_guard lock(rowLock_);
        delete rows_[index];
        rows_.erase(rows_.begin() + index);
        // Indices above the erased row shift down, so selection and hover are cleared rather than
        // left pointing at a different row.
        selected_ = -1;
        hovered_ = -1;
    }
    UpdateScrollBar();
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void CRecordList::DeleteAllItems() {
    if (edited_ >= 0) HideEdit(TRUE);
    {
        std::lock_guard lock(rowLock_);
        for (RecordItem* row : rows_) delete row;
        rows_.clear();
        selected_ = -1;
        hovered_ = -1;
        // The visible range returns to its default until the next drawing recomputes it.
        visible_ = VisibleRange{};
    }
    UpdateScrollBar();
    UpdateControl(TRUE, FALSE);
}

// Equal or out-of-range indices leave the rows as they are; the list is not repainted here.
void CRecordList::SwapItem(int a, int b) {
    const int n = static_cast<int>(rows_.size());
    if (a == b || a < 0 || b < 0 || a >= n || b >= n) return;
    std::swap(rows_[a], rows_[b]);
}

// --- Scrolling --------------------------------------------------------------------------

int CRecordList::GetContentOffset() {
    // Maps the bar position onto the pixels by which the rows overflow the control, so a position
    // at the range end shows the last row at the bottom.
    if (!vscroll_) return 0;
    const int range = vscroll_->GetScrollRange();
    if (range < 1) return 0;
    // Rows that fit are not scrolled, wherever the bar's position was left.
    const long long span = std::max<long long>(
        0, static_cast<long long>(rect_.top) + GetItemCount() * rowHeight_ - rect_.bottom);
    // With top 0, bottom 100 and ten rows of 20, span is 100; UpdateScrollBar set range to 200, so
    // position 100 gives offset 50. The product is computed in long long to avoid overflow.
    return static_cast<int>(static_cast<long long>(vscroll_->GetScrollPos()) * span / range);
}

// first is the row cut by the top edge, last the row at the bottom edge clamped to the last index,
// offset how far first is scrolled above the top: offset 50, row height 20 and height 100 give
// first 2, last min(count - 1, 7), offset 10.
CRecordList::VisibleRange CRecordList::ComputeRange() {
    VisibleRange v;
    const int count = static_cast<int>(rows_.size());
    const int c = GetContentOffset();
    v.first = std::max(0, c / rowHeight_);
    v.last = std::max(0, std::min(count - 1, (rect_.Height() + c) / rowHeight_));
    v.offset = std::max(0, c - v.first * rowHeight_);
    return v;
}

// Does nothing when the rows fit; each notch moves kWheelSteps line steps, direction 1 increasing
// the position, clamped to [0, range]. Returns TRUE even at either end, so the wheel is consumed.
BOOL CRecordList::OnControlScroll(int, UINT direction, CPoint point) {
    if (Fits() || !vscroll_) return FALSE;
    const int range = vscroll_->GetScrollRange();
    const int old = vscroll_->GetScrollPos();
    const int distance = kWheelSteps * std::max(1, vscroll_->GetScrollLineStep());
    const int next = std::clamp(direction == 1 ? old + distance : old - distance, 0, range);
    if (next != old) {
        vscroll_->SetScrollPos(next);
        // The editor was placed from the row's old position, so after a scroll it would sit over
        // another row; it is settled and closed.
        HideEdit(TRUE);
        // The rows moved under a pointer that did not: a click that follows
        // without a move belongs to the row that is there now.
        {
            std::lock_guard lock(rowLock_);
            hovered_ = rect_.PtInRect(point) ? RowAt(point) : -1;
        }
        UpdateControl(TRUE, FALSE);
        vscroll_->UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

LRESULT CRecordList::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // Scroll notifications from children 1 or 2 repaint the rows at the new offset before the base
    // handles the message.
    if ((id == 1 || id == 2) && code == kNotifyScroll) UpdateControl(TRUE, FALSE);
    return MPanel::OnMessage(id, code, w, l);
}

// Hands the manager to both bars, then reruns the layout so bar visibility matches the current row
// count.
void CRecordList::InitControl(PaintManager* manager) {
    manager_ = manager;
    if (vscroll_) vscroll_->SetManager(manager);
    if (hscroll_) hscroll_->SetManager(manager);
    SetControlRect(rect_);
}

void CRecordList::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // The base layout may show the horizontal bar again, so it is hidden after every layout.
    if (hscroll_) hscroll_->SetVisible(FALSE, FALSE);
    UpdateScrollBar();
}

// --- Mouse --------------------------------------------------------------------------------

int CRecordList::RowAt(CPoint point) {
    // From the scroll position, not from the rows' last drawn places, which are
    // stale between a scroll and the next drawing.
    if (point.x < rect_.left || point.x >= rect_.left + RowWidth()) return -1;
    if (point.y < rect_.top || point.y >= rect_.bottom) return -1;
    // The row index comes from the pixel depth into the content: top 0, offset 50, row height 20
    // and y 35 give (35 + 50) / 20 = 4; points below the last row give -1.
    const int row = (point.y - rect_.top + GetContentOffset()) / rowHeight_;
    return row < static_cast<int>(rows_.size()) ? row : -1;
}

// Screen y of a row's top at the current scroll, above the top or past the bottom when the row is
// scrolled out.
int CRecordList::RowTop(int row) { return rect_.top + row * rowHeight_ - GetContentOffset(); }

BOOL CRecordList::OnControlMouseMove(UINT, CPoint point) {
    // Recorded before the early returns, so SetControlFocus knows where the pointer is even while
    // the list is disabled or undrawn.
    pointerInside_ = rect_.PtInRect(point);
    // Nothing is hovered until the list has been drawn once.
    if (!enabled_ || !drawn_) return FALSE;
    std::unique_lock lock(rowLock_);
    if (rows_.empty()) return FALSE;
    const int before = hovered_;
    hovered_ = rect_.PtInRect(point) ? RowAt(point) : -1;
    // The lock is dropped before UpdateControl, because drawing takes rowLock_ itself.
    lock.unlock();
    if (hovered_ != before) UpdateControl(TRUE, FALSE);
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

BOOL CRecordList::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    // Selection follows hovered_ from the last move; a press with no row under it selects -1, and
    // the parent is told in either case.
    const int before = selected_;
    selected_ = hovered_;
    // The delay column spans kDelayLeft to kDelayLeft + kDelayWidth from the list's left edge.
    const bool inDelay = point.x >= rect_.left + kDelayLeft && point.x < rect_.left + kDelayLeft + kDelayWidth;
    if (selected_ >= 0 && inDelay) {
        // Another row's open edit is settled first.
        if (edited_ >= 0 && edited_ != selected_) HideEdit(TRUE);
        ShowEdit();
    } else {
        // With force FALSE an edit of the newly selected row stays open; any other edit is
        // settled.
        HideEdit(FALSE);
    }
    SendMessageW(kNotifyPress, static_cast<WPARAM>(selected_), 0);
    if (selected_ != before) UpdateControl(TRUE, FALSE);
    return TRUE;
}

// The release selects the hovered row and reports it as a right click only when it lands inside
// the list on a row.
BOOL CRecordList::OnControlRButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const int before = selected_;
    selected_ = hovered_;
    if (rect_.PtInRect(point) && selected_ >= 0) SendMessageW(kNotifyRightClick, static_cast<WPARAM>(selected_), 0);
    if (selected_ != before) UpdateControl(TRUE, FALSE);
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

// --- In-place editor ------------------------------------------------------------------------

void CRecordList::ShowEdit() {
    // The value comes from the hovered row and the place from the selected one; on a press they
    // are the same row, since OnControlLButtonDown copies hovered_ into selected_.
    if (!editEnabled_ || !enabled_ || selected_ < 0 || hovered_ < 0) return;
    int delay;
    {
        std::lock_guard lock(rowLock_);
        if (hovered_ >= static_cast<int>(rows_.size()) || selected_ >= static_cast<int>(rows_.size())) return;
        delay = rows_[hovered_]->delay;
    }
    // Centres a box fontSize_ + 3 tall on the row: RowTop 40, row height 24 and font size 12 give
    // top 43 and bottom 58.
    const int top = RowTop(selected_) + (rowHeight_ - fontSize_) / 2 - 3;
    const CRect place(rect_.left + kDelayLeft, top, rect_.left + kDelayLeft + kDelayWidth, top + fontSize_ + 3);
    // Only over a row that is shown: an editor outside the list would take a
    // delay for a row the user cannot see.
    if (place.top < rect_.top || place.bottom > rect_.bottom) return;
    // edited_ is set before opening so HideEdit knows which row to write.
    edited_ = selected_;
    // The editor is created once and reused; if the first Open fails it is deleted and the edit
    // state undone.
    if (!editor_) {
        auto* e = new RecordDelayEditor(this, &editor_);
        e->SetNumberOnly(TRUE);
        e->SetLimit(kEditLimit);
        editor_ = e;
        if (!e->Open(place)) {
            editor_ = nullptr;
            delete e;
            edited_ = -1;
            return;
        }
    } else {
        editor_->Open(place);
    }
    editor_->ShowEditor(std::to_wstring(delay));
    focused_ = TRUE;
}

void CRecordList::HideEdit(BOOL force) {
    // With force FALSE an edit of the selected row stays open.
    if (!force && edited_ == selected_) return;
    const int row = edited_;
    // edited_ is cleared before the editor is touched, so a nested call finds no row to settle.
    edited_ = -1;
    if (!editor_) return;
    CString text = editor_->GetEditText();
    const bool shown = editor_->IsShown() != FALSE;
    editor_->HideEditor();
    // Text from an editor that was not shown, or with no row to write, is discarded.
    if (!shown || row < 0) return;
    // An emptied field stands for the shortest usual pause.
    if (text.IsEmpty()) text = L"10";
    // Digits after the first non-digit are ignored, and text that starts with a non-digit gives 0.
    const int delay = LeadingNumber(text);
    bool changed = false;
    {
        std::lock_guard lock(rowLock_);
        // The row is bounds-checked again since rows may have been removed; the parent hears of
        // it, with the row in LPARAM, only when the delay actually changed.
        if (row < static_cast<int>(rows_.size()) && rows_[row]->delay != delay) {
            rows_[row]->delay = delay;
            changed = true;
        }
    }
    if (changed) {
        SendMessageW(kNotifyEditClosed, 0, static_cast<LPARAM>(row));
        UpdateControl(TRUE, FALSE);
    }
}

void CRecordList::SetControlFocus(BOOL focus) {
    MPanel::SetControlFocus(focus);
    if (!focus) {
        // On a page the window takes the focus from the list before a press on
        // the list reaches it; that press decides itself whether the edit
        // stays open. Enter closes the editor on its own.
        if (!pointerInside_) HideEdit(TRUE);
        focused_ = FALSE;
        UpdateControl(TRUE, FALSE);
    }
}

// --- Drawing ----------------------------------------------------------------------------------

void CRecordList::DrawControl(HDC& hdc, CRect) {
    // Rows are drawn top-down into an image that starts at the first visible row and is at least
    // as tall as the control; visible_.offset then shifts the copy.
    const int rowWidth = RowWidth();
    if (!hdc || rowWidth <= 0 || rect_.Height() <= 0) return;
    std::lock_guard lock(rowLock_);
    const int count = static_cast<int>(rows_.size());
    // Rebuilds when update_ is clear or no bitmap exists yet; otherwise the last image is reused.
    if (!update_ || !memDC_.bitmap) {
        visible_ = ComputeRange();
        // first 2 and last 7 give 6 rows, 120 pixels at row height 20, so a 100-pixel control
        // still gets a 120-pixel image.
        const int shown = count > 0 ? visible_.last - visible_.first + 1 : 0;
        const int imageHeight = std::max(rect_.Height(), shown * rowHeight_);
        UpdateMemDC(hdc, rowWidth, imageHeight);
        if (!memDC_.bitmap) return;
        D::Dc& dc = memDC_.dc;
        memDC_.bitmap->Fill(kImageFill);
        // The background lines up with the part of the image that is shown.
        D::BitBlt(dc, 0, visible_.offset, rowWidth, rect_.Height(), *hdc, rect_.left, rect_.top);
        D::Graphics g(dc);
        g.SetTextRenderingHint(D::kTextClearTypeGridFit);
        const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
        const Gdiplus::StringFormat format = MRender::MakeStringFormat(1, 4, false);
        for (int i = visible_.first, k = 0; count > 0 && i <= visible_.last; ++i, ++k) {
            RecordItem& row = *rows_[i];
            // row.rect is relative to the image, k counting from the first visible row; RowAt does
            // not rely on it.
            row.rect = CRect(0, k * rowHeight_, rowWidth, (k + 1) * rowHeight_);
            Gdiplus::ARGB textColour = textColour_.GetValue();
            // The selected frame wins over the hovered one, and framed rows draw their text in
            // kHighlightText.
            const Gdiplus::Color* frame = i == selected_ ? &selectColour_ : i == hovered_ ? &hoverColour_ : nullptr;
            if (frame) {
                g.DrawRectangle(D::Pen(frame->GetValue(), 1),
                                D::RectF(0.5f, float(row.rect.top) + 0.5f, float(rowWidth - 2), float(rowHeight_ - 1)));
                textColour = kHighlightText;
            }
            const D::Brush brush = D::Brush::Solid(textColour);
            const auto column = [&](int left, int width) {
                return D::RectF(float(left), float(row.rect.top), float(width), float(rowHeight_));
            };
            g.DrawString(row.text, font, column(kTextLeft, kTextWidth), format, brush);
            g.DrawString(ActionText(row.type), font, column(kActionLeft, kActionWidth), format, brush);
            g.DrawString(std::to_wstring(row.delay), font, column(kDelayLeft, kDelayWidth), format, brush);
        }
        drawn_ = true;
    }
    // Copying from visible_.offset hides the part of the first row that is scrolled above the top.
    D::BitBlt(*hdc, rect_.left, rect_.top, rowWidth, rect_.Height(), memDC_.dc, 0, visible_.offset);
}

TESSELUI_REGISTER_CONTROL(L"CRecordList", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a.a becomes the visible flag.
    return new CRecordList(a.parent, a.id, a.rect, a.a);
});

}  // namespace TesselUI
