/*
 * A scrolling list of text rows with optional icons and in-place editing, plus two variants.
 * ListBoxBase keeps its rows under itemLock_ and marks rows with selected_, hover_ and edited_,
 * where -1 means none. The scroll position lives in the vscroll_ bar when there is one and in its
 * own fields otherwise, and GetScrollOffset turns it into a pixel offset. DrawControl draws only
 * the visible rows into a band image over a copy of the window and copies the band back. In
 * DListBox, a press selects and strip cells mark the selection. In MListBox, rows show image-list
 * icons and a double-click opens the editor.
 */
#include "DListBox.h"

#include <algorithm>

#include "CEditWindow.h"
#include "ControlFactory.h"
#include "MImageList.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;

namespace {

// One wheel notch moves the bar this many of its steps.
constexpr int kWheelSteps = 10;

// One row of text, left-aligned and centred up and down; trailing spaces count when measuring.
D::StringFormat RowFormat() {
    D::StringFormat f(D::kStringFormatNoWrap | D::kStringFormatMeasureTrailingSpaces);
    f.alignment = D::StringAlignment::Near;
    f.lineAlignment = D::StringAlignment::Center;
    return f;
}

}  // namespace

ListBoxBase::ListBoxBase(MObject* parent, UINT id, CRect rect, int visible, int itemHeight, COLORREF editBack)
    : MPanel(parent, id, rect, visible, 1),
      itemHeight_(itemHeight),
      hoverColour_(Manager::GetHoverColor()),
      selectColour_(Manager::GetSelectColor()),
      editBack_(editBack) {
    // Row text defaults to white. SetControlRect then places any scroll bars and sets the range
    // for the still-empty list.
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    SetControlRect(rect);
}

ListBoxBase::~ListBoxBase() {
    // The editor window belongs to this list; deleting it destroys the window, and
    // the editor's own clean-up must not find this list half gone.
    if (CEditWindow* e = editor_) {
        editor_ = nullptr;
        delete e;
    }
}

// --- Scrolling -------------------------------------------------------------------------

bool ListBoxBase::BarShown() const { return vscroll_ ? vscroll_->IsVisible() != 0 : ownBarShown_; }

void ListBoxBase::SetBarShown(bool shown) {
    // The own flag is kept in step even with a bar, so BarShown has an answer if there is no bar.
    if (vscroll_) vscroll_->SetVisible(shown ? TRUE : FALSE);
    ownBarShown_ = shown;
}

// Both read from the bar when there is one, otherwise from the own fields.
int ListBoxBase::GetScrollPosition() { return vscroll_ ? vscroll_->GetScrollPos() : ownPos_; }
int ListBoxBase::GetScrollRangeValue() { return vscroll_ ? vscroll_->GetScrollRange() : ownRange_; }

void ListBoxBase::ScrollTo(int pos) {
    // The position is kept within 0 to the range, and a negative range counts as 0. Nothing is
    // redrawn here; SetScrollPosition does that.
    pos = std::clamp(pos, 0, std::max(0, GetScrollRangeValue()));
    if (vscroll_) vscroll_->SetScrollPos(pos);
    ownPos_ = pos;
}

void ListBoxBase::SetScrollPosition(int pos) {
    ScrollTo(pos);
    UpdateControl(TRUE, FALSE);
    if (vscroll_) vscroll_->UpdateControl(TRUE, FALSE);
}

void ListBoxBase::ScrollToEnd() { ScrollTo(GetScrollRangeValue()); }

void ListBoxBase::UpdateScrollBar() {
    int n;
    {
        std::lock_guard lock(itemLock_);
        n = static_cast<int>(items_.size());
    }
    // The range is the full height of all rows in pixels. Ten 32 px rows in a 200 px list give a
    // range of 320 and show the bar.
    const int total = n * itemHeight_;
    SetBarShown(total > rect_.Height());
    if (vscroll_) vscroll_->SetScrollRange(total);
    ownRange_ = total;
    // Puts the old position back inside the new range.
    ScrollTo(GetScrollPosition());
}

int ListBoxBase::GetScrollOffset() {
    int n;
    {
        std::lock_guard lock(itemLock_);
        n = static_cast<int>(items_.size());
    }
    const int range = GetScrollRangeValue();
    if (range <= 0) return 0;
    // Maps the position (0 to range) onto a pixel offset (0 to content height minus view height).
    // With 320 px of rows, a 200 px view and position 160, the offset is 120 × 160 / 320 = 60. The
    // product is taken in 64 bits.
    const int s = static_cast<int>(static_cast<long long>(n * itemHeight_ - rect_.Height()) * GetScrollPosition() / range);
    // Rows shorter than the view give a negative span, so the offset stays 0.
    return std::max(0, s);
}

// Text and rows stop short of the vertical bar while it is shown.
int ListBoxBase::DrawWidth() { return rect_.Width() - (BarShown() ? kScrollThickness : 0); }

void ListBoxBase::SetControlRect(CRect rect) {
    rect_ = rect;
    // The vertical bar is a strip along the right edge. The horizontal bar is placed along the
    // bottom but is always hidden.
    if (vscroll_) vscroll_->SetRect(CRect(rect.right - kScrollThickness, rect.top, rect.right, rect.bottom));
    if (hscroll_) {
        hscroll_->SetRect(CRect(rect.left, rect.bottom - kScrollThickness, rect.right, rect.bottom));
        hscroll_->SetVisible(FALSE);
    }
    UpdateScrollBar();
}

// --- Rows ------------------------------------------------------------------------------

int ListBoxBase::InsertString(int index, const wchar_t* text, int image, long data) {
    int count;
    {
        std::lock_guard lock(itemLock_);
        const int n = static_cast<int>(items_.size());
        // -1 appends. Any other index must name an existing row, and the new row takes its place.
        if (index != -1 && (index < 0 || index >= n)) {
            // An empty list takes row 0 as an append.
            if (!(index == 0 && n == 0)) return -1;
        }
        ListItem item;
        item.text = text;
        item.image = image;
        item.data = data;
        // index >= n only happens for index 0 on an empty list, which appends.
        if (index == -1 || index >= n) {
            items_.push_back(item);
        } else {
            items_.insert(items_.begin() + index, item);
            // Rows at or after the insertion move down; so do the marks on them.
            if (selected_ >= index) ++selected_;
            if (edited_ >= index) ++edited_;
            // The hover row is dropped because the rows under the pointer have moved.
            hover_ = -1;
        }
        count = static_cast<int>(items_.size());
    }
    UpdateScrollBar();
    // After an insert the list scrolls to its end.
    ScrollToEnd();
    UpdateControl(TRUE, FALSE);
    // Returns the new count minus one, the last row's index, wherever the row went in.
    return count - 1;
}

int ListBoxBase::AddItem(const wchar_t* text, long data) {
    int count;
    {
        std::lock_guard lock(itemLock_);
        ListItem item;
        item.text = text;
        item.data = data;
        items_.push_back(item);
        count = static_cast<int>(items_.size());
    }
    UpdateScrollBar();
    // Unlike InsertString, AddItem scrolls back to the top.
    ScrollTo(0);
    UpdateControl(TRUE, FALSE);
    return count - 1;
}

BOOL ListBoxBase::SetItemData(int index, long data) {
    std::lock_guard lock(itemLock_);
    // Out of range changes nothing and reports FALSE.
    if (index < 0 || index >= static_cast<int>(items_.size())) return FALSE;
    items_[index].data = data;
    return TRUE;
}

long ListBoxBase::GetItemData(int index) {
    std::lock_guard lock(itemLock_);
    // Out of range gives 0, the same as a row whose data is 0.
    if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
    return items_[index].data;
}

BOOL ListBoxBase::ModifyItemString(int index, const wchar_t* text) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return FALSE;
    // The new text shows at the next redraw; this call asks for none.
    items_[index].text = text;
    return TRUE;
}

CString ListBoxBase::GetItemText(int index) {
    std::lock_guard lock(itemLock_);
    if (index < 0 || index >= static_cast<int>(items_.size())) return CString();
    return items_[index].text;
}

int ListBoxBase::FindString(const wchar_t* text) {
    const CString t(text);
    std::lock_guard lock(itemLock_);
    // The first row with exactly this text, or -1.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].text == t) return static_cast<int>(i);
    return -1;
}

int ListBoxBase::FindItemData(long data) {
    std::lock_guard lock(itemLock_);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].data == data) return static_cast<int>(i);
    return -1;
}

int ListBoxBase::GetItemCount() {
    std::lock_guard lock(itemLock_);
    return static_cast<int>(items_.size());
}

int ListBoxBase::SetCurSel(int index) {
    {
        std::lock_guard lock(itemLock_);
        // -1 clears the selection. Any other index outside the rows returns 0 and leaves the
        // selection unchanged. A redraw happens only when the selection changes.
        if (index < -1 || index >= static_cast<int>(items_.size())) return 0;
    }
    if (index != selected_) {
        selected_ = index;
        UpdateControl(TRUE, FALSE);
    }
    return 1;
}

int ListBoxBase::SetCurData(long data) {
    // Returns the row found, or -1 with the selection left as it was.
    const int index = FindItemData(data);
    if (index >= 0) SetCurSel(index);
    return index;
}

long ListBoxBase::GetCurData() {
    std::lock_guard lock(itemLock_);
    // With no selection, this gives 0, the same as a row whose data is 0.
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return 0;
    return items_[selected_].data;
}

int ListBoxBase::DeleteItem(int index) {
    {
        std::lock_guard lock(itemLock_);
        if (index < 0 || index >= static_cast<int>(items_.size())) return 0;
        // An editor over the row that goes away would write its text into the next one.
        if (edited_ >= 0) {
            edited_ = -1;
            // The editor is hidden without its text being written back.
            if (editor_) editor_->HideEditor();
        }
        // Whichever row goes, hover and selection are both cleared.
        hover_ = -1;
        selected_ = -1;
        items_.erase(items_.begin() + index);
    }
    UpdateScrollBar();
    UpdateControl(TRUE, FALSE);
    return 1;
}

void ListBoxBase::DeleteAllItems() {
    {
        std::lock_guard lock(itemLock_);
        if (edited_ >= 0 && editor_) editor_->HideEditor();
        items_.clear();
        hover_ = selected_ = edited_ = -1;
    }
    // The range is set straight to zero here instead of being recomputed from the rows.
    SetBarShown(false);
    if (vscroll_) vscroll_->SetScrollRange(0);
    ownRange_ = 0;
    ScrollTo(0);
    UpdateControl(TRUE, FALSE);
}

BOOL ListBoxBase::SwapItem(int a, int b) {
    std::lock_guard lock(itemLock_);
    const int n = static_cast<int>(items_.size());
    if (a < 0 || b < 0 || a >= n || b >= n || a == b) return FALSE;
    // Only the rows move; selected_, hover_ and edited_ keep their indices, and nothing is
    // redrawn.
    std::swap(items_[a], items_[b]);
    return TRUE;
}

BOOL ListBoxBase::SetImage(const wchar_t* fileName, int count) {
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromFile(MRender::SkinPath(fileName)));
    if (!img) return FALSE;
    rowImage_ = std::move(img);
    // A count below 1 becomes 1, so DrawStripCell can divide by it.
    rowImageCount_ = count > 0 ? count : 1;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void ListBoxBase::SetEditImage(const wchar_t* name, int count) {
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromFile(MRender::SkinPath(name)));
    // A failed load keeps the old edit frame. The new one shows once the editor is next drawn.
    if (!img) return;
    editImage_ = std::move(img);
    editImageCount_ = count > 0 ? count : 1;
}

// --- Drawing ---------------------------------------------------------------------------

void ListBoxBase::DrawStripCell(Gdiplus::Graphics& g, int index, CRect row) {
    // The cell is centred in the textOffset_ column at the band's left and up and down in the row.
    // Indices past the strip use its last cell.
    if (!rowImage_ || rowImage_->IsNull()) return;
    const int cw = rowImage_->Width() / rowImageCount_;
    const int ch = rowImage_->Height();
    const int x = (textOffset_ - cw) / 2;
    const int y = row.top + (row.Height() - ch) / 2;
    MRender::DrawSkinCell(g, rowImage_.get(), cw, ch, std::min(index, rowImageCount_ - 1), CRect(x, y, x + cw, y + ch), -1);
}

// The first row that is at least partly in view.
int ListBoxBase::VisibleFirst() { return std::max(0, GetScrollOffset() / std::max(1, itemHeight_)); }

void ListBoxBase::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    const int V = rect_.Height();
    const int W = DrawWidth();
    const int h = std::max(1, itemHeight_);
    std::lock_guard lock(itemLock_);
    const int n = static_cast<int>(items_.size());
    // The band starts at the first visible row. With 32 px rows, a 200 px view and offset 60,
    // first is 1, last is min(n − 1, 8), the band is max(200, 256) = 256 px high, and the view
    // begins b = 28 px into it.
    const int s = GetScrollOffset();
    const int first = std::max(0, s / h);
    const int last = std::max(0, std::min(n - 1, (V + s) / h));
    const int bandH = std::max(V, (last - first + 1) * h);
    const int b = std::max(0, s - first * h);
    // bandOffset_ keeps the same 28 px for code that maps between the band and the window.
    bandOffset_ = b;
    if (W <= 0) return;

    D::Image band(W, bandH);
    D::Dc bandDC(&band);
    band.Fill(0xFFFFFFFF);
    // The window's pixels under the list become the band's background.
    D::BitBlt(bandDC, 0, b, W, V, *hdc, rect_.left, rect_.top);
    {
        D::Graphics g(bandDC);
        g.SetTextRenderingHint(renderingHint_);
        const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
        const D::StringFormat format = RowFormat();
        for (int i = first; i <= last && i < n; ++i) {
            ListItem& item = items_[i];
            // Row rectangles are in band coordinates and are replaced on every paint.
            item.rect = CRect(0, (i - first) * h, W, (i - first + 1) * h);
            const CRect& row = item.rect;
            // The edited row gets its image and the edit frame but no text; the editor window
            // shows the text over it.
            if (editEnabled_ && i == edited_) {
                DrawRowImage(g, item, i, row);
                if (editImage_ && !editImage_->IsNull()) {
                    const int cw = editImage_->Width() / editImageCount_;
                    // The frame uses the strip's second cell when it has one, otherwise its only
                    // cell.
                    MRender::DrawImageFrame(g, editImage_.get(), CRect(TextStart() - 3, row.top, row.right - 6, row.bottom),
                                            cw * std::min(1, editImageCount_ - 1), 0, cw, editImage_->Height(), 6);
                }
                continue;
            }
            bool highlighted = false;
            // The selection keeps its look under the pointer.
            if (i == selected_) {
                g.FillRectangle(D::Brush::Solid(selectColour_.GetValue()), D::RectF(FillRect(row, W).ToDraw()));
                highlighted = true;
            } else if (i == hover_) {
                g.FillRectangle(D::Brush::Solid(hoverColour_.GetValue()), D::RectF(FillRect(row, W).ToDraw()));
                highlighted = true;
            }
            DrawRowImage(g, item, i, row);
            const int x0 = TextStart();
            g.DrawString(item.text, font, D::RectF(float(x0), float(row.top), float(W - x0), float(h)), format,
                         D::Brush::Solid(RowTextColour(highlighted).GetValue()));
        }
    }
    // Copying from b in the band puts the rows back where the window expects them, over the window
    // pixels copied in at the same offset.
    D::BitBlt(*hdc, rect_.left, rect_.top, W, V, bandDC, 0, b);
}

// --- Mouse -----------------------------------------------------------------------------

int ListBoxBase::RowAtPoint(CPoint point) {
    // Points outside the list, or over the vertical bar, hit no row.
    if (!rect_.PtInRect(point) || point.x >= rect_.left + DrawWidth()) return -1;
    const int y = point.y - rect_.top + GetScrollOffset();
    // The pointer's height plus the scroll offset, divided by the row height. 50 px below the top
    // with an offset of 60 and 32 px rows is row 3.
    const int row = y / std::max(1, itemHeight_);
    std::lock_guard lock(itemLock_);
    return row >= 0 && row < static_cast<int>(items_.size()) ? row : -1;
}

BOOL ListBoxBase::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    int next = hover_;
    if (rect_.PtInRect(point)) {
        // Over an empty list, the hover mark is left as it is.
        if (GetItemCount() == 0) return FALSE;
        next = RowAtPoint(point);
    } else {
        next = -1;
    }
    if (next != hover_) {
        hover_ = next;
        UpdateControl(TRUE, FALSE);
    }
    // Moves are never reported as used.
    return FALSE;
}

BOOL ListBoxBase::OnControlScroll(int, UINT direction, CPoint) {
    if (!enabled_) return FALSE;
    // The wheel does nothing while all rows fit.
    if (GetItemCount() * itemHeight_ <= rect_.Height()) return FALSE;
    const int old = GetScrollPosition();
    // Direction 1 scrolls down. Both directions move 10 range units, which are pixels of the full
    // row height.
    const int next = std::clamp(direction == 1 ? old + kWheelSteps : old - kWheelSteps, 0, GetScrollRangeValue());
    if (next == old) return FALSE;
    ScrollTo(next);
    // The hover row follows the rows that moved under the mouse.
    hover_ = -1;
    UpdateControl(TRUE, FALSE);
    if (vscroll_) vscroll_->UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL ListBoxBase::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    // Only plain up and down arrows move the selection, and only while no row is being edited.
    // With no selection, either key picks row 0.
    if (enabled_ && modifiers == 0 && (key == platform::VK_UP || key == platform::VK_DOWN) && edited_ < 0) {
        const int n = GetItemCount();
        if (n == 0) return FALSE;
        int next = selected_ < 0 ? 0 : selected_ + (key == platform::VK_DOWN ? 1 : -1);
        next = std::clamp(next, 0, n - 1);
        if (next != selected_) {
            SetCurSel(next);
            // Keep the chosen row in sight.
            const int top = next * itemHeight_;
            const int s = GetScrollOffset();
            const int span = n * itemHeight_ - rect_.Height();
            if (span > 0 && (top < s || top + itemHeight_ > s + rect_.Height())) {
                const int wanted = top < s ? top : top + itemHeight_ - rect_.Height();
                // The wanted pixel offset is turned back into a position; the +1 covers the
                // rounding down in GetScrollOffset. With a range of 320, a span of 120 and a
                // wanted offset of 97, 258 would map back to 96, but 259 maps to 97.
                SetScrollPosition(static_cast<int>(static_cast<long long>(wanted) * GetScrollRangeValue() / span + 1));
            }
            // The new row goes out in the WPARAM, as with a mouse press.
            SendMessageW(kNotifyPress, static_cast<WPARAM>(next), 0);
        }
        return TRUE;
    }
    return MPanel::OnControlKeyDown(key, repeat, modifiers);
}

LRESULT ListBoxBase::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // Scroll notices from the children with ids 1 and 2 copy the bar's position into ownPos_ and
    // redraw the rows.
    if ((id == 1 || id == 2) && code == kNotifyScroll) {
        ownPos_ = GetScrollPosition();
        UpdateControl(TRUE, FALSE);
    }
    return MPanel::OnMessage(id, code, w, l);
}

void ListBoxBase::SetControlFocus(BOOL focus) {
    MPanel::SetControlFocus(focus);
    if (!focus) {
        // Losing focus always closes the editor and writes any change back.
        HideEdit(TRUE);
        UpdateControl(TRUE, FALSE);
    }
}

// --- In-place editing ------------------------------------------------------------------

CRect ListBoxBase::EditRectForRow(int row) {
    const int h = itemHeight_;
    // The editor's place in control coordinates: the row's top minus the scroll offset.
    const int top = rect_.top + row * h - GetScrollOffset();
    CRect r = EditorBand(CRect(rect_.left, top, rect_.left + DrawWidth(), top + h));
    const int s = fontSize_;
    int y, height;
    // Its height depends on the font size. With 32 px rows and size 14, the edit box is 20 px high
    // and starts 5 px into the row. Size 16 gets the taller box only in a DListBox.
    if (s == 8) {
        y = top + (h - s - 4) / 2;
        height = s + 4;
    } else if (s == 14) {
        y = top + (h - s - 6) / 2 - 1;
        height = s + 6;
    } else if (s == 16 && GetClassNameW() == CString(L"DListBox")) {
        y = top + (h - s - 8) / 2 - 1;
        height = s + 8;
    } else {
        y = top + (h - s - 6) / 2;
        height = s + 6;
    }
    // With an image list, the editor starts right of the icon column.
    if (imageList_) r.left += textOffset_;
    return CRect(r.left, y, r.right, y + height);
}

void ListBoxBase::ShowEdit() {
    // Editing needs edits allowed, an enabled list and a selected row.
    if (!editEnabled_ || !enabled_ || selected_ < 0 || selected_ >= GetItemCount()) return;
    // The list takes the window's focus first, so that a click anywhere else
    // (which moves that focus) closes the editor.
    if (manager_ && manager_->GetFocusControl() != this) manager_->SetFocusControl(this);
    edited_ = selected_;
    const CRect place = EditRectForRow(edited_);
    if (!editor_) {
        // The editor is made once and opened again for later rows. Its text colour copies
        // textColour_ without the alpha.
        auto* e = new CEditWindow(this, &editor_);
        e->SetBackColor(editBack_);
        const Gdiplus::Color c = textColour_;
        e->SetTextColorRef(platform::RGB(c.GetR(), c.GetG(), c.GetB()));
        e->SetLimit(120);
        editor_ = e;
        // If the editor window cannot open, it is deleted and nothing is marked as edited.
        if (!e->Open(place)) {
            editor_ = nullptr;
            delete e;
            edited_ = -1;
            return;
        }
    } else {
        editor_->Open(place);
    }
    editor_->ShowEditor(GetItemText(edited_));
    focused_ = TRUE;
    UpdateControl(TRUE, FALSE);
}

void ListBoxBase::HideEdit(BOOL force) {
    // A call that is not forced leaves the editor open while its row is still the selected one, so
    // another press on that row keeps editing.
    if (!force && edited_ >= 0 && edited_ == selected_) return;
    focused_ = FALSE;
    const int row = edited_;
    edited_ = -1;
    if (editor_ && row >= 0) {
        const CString text = editor_->GetEditText();
        const bool shown = editor_->IsShown();
        editor_->HideEditor();
        // The text is written back only if the editor was shown and the text changed; the notice
        // carries the row in its LPARAM.
        if (shown && row < GetItemCount() && text != GetItemText(row)) {
            ModifyItemString(row, text.c_str());
            SendMessageW(kNotifyEditClosed, 0, static_cast<LPARAM>(row));
        }
        UpdateControl(TRUE, FALSE);
    }
}

// --- DListBox --------------------------------------------------------------------------

DListBox::DListBox(MObject* parent, UINT id, CRect rect, int visible)
    : ListBoxBase(parent, id, rect, visible, 32, 0x351806) {}

void DListBox::DrawRowImage(Gdiplus::Graphics& g, const ListItem&, int index, CRect row) {
    // The selected row shows strip cell 1, every other row cell 0.
    DrawStripCell(g, index == selected_ ? 1 : 0, row);
}

BOOL DListBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const int row = RowAtPoint(point);
    // A press on no row leaves the selection as it was and sends no press notice.
    if (row != hover_) hover_ = row;
    if (hover_ >= 0) {
        selected_ = hover_;
        SendMessageW(kNotifyPress, static_cast<WPARAM>(selected_), 0);
    }
    HideEdit(FALSE);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL DListBox::OnControlLButtonUp(UINT, CPoint) {
    if (!enabled_) return FALSE;
    // The click notice carries the hover row, which may be -1.
    SendMessageW(kNotifyClick, static_cast<WPARAM>(hover_), 0);
    return TRUE;
}

BOOL DListBox::OnControlRButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // A right-click off the rows clears the selection, but inside the list it is still reported,
    // with row -1.
    hover_ = RowAtPoint(point);
    selected_ = hover_;
    HideEdit(FALSE);
    UpdateControl(TRUE, FALSE);
    if (rect_.PtInRect(point)) SendMessageW(kNotifyRightClick, static_cast<WPARAM>(selected_), 0);
    return TRUE;
}

// --- MListBox --------------------------------------------------------------------------

MListBox::MListBox(MObject* parent, UINT id, CRect rect, int visible)
    : ListBoxBase(parent, id, rect, visible, 30, 0x222222) {
    // A double-click opens the editor instead of counting as a second press.
    dblClk_ = TRUE;
}

void MListBox::DrawRowImage(Gdiplus::Graphics& g, const ListItem& item, int, CRect row) {
    // Rows without an image list or with a negative image index get no icon.
    if (!imageList_ || item.image < 0) return;
    const CSize icon = imageList_->GetIconSize();
    // Without an icon size from the image list, the icon is a square as wide as the icon column or
    // the row height, whichever is smaller.
    const int w = icon.cx > 0 ? icon.cx : std::min(textOffset_, row.Height());
    const int h = icon.cy > 0 ? icon.cy : w;
    const int x = (textOffset_ - w) / 2;
    const int y = row.top + (row.Height() - h) / 2;
    imageList_->DrawItemIcon(g, CRect(x, y, x + w, y + h), item.image);
}

BOOL MListBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // The selection follows every press, and a press on no row clears it; the press notice goes
    // out either way.
    hover_ = RowAtPoint(point);
    selected_ = hover_;
    SendMessageW(kNotifyPress, static_cast<WPARAM>(selected_), 0);
    HideEdit(FALSE);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MListBox::OnControlLButtonDblClk(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    hover_ = RowAtPoint(point);
    // A double-click off the rows keeps the selection, so the editor may open on the row already
    // selected.
    if (hover_ >= 0) selected_ = hover_;
    ShowEdit();
    SendMessageW(kNotifyDoubleClick, static_cast<WPARAM>(hover_), 0);
    return TRUE;
}

BOOL MListBox::OnControlRButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    hover_ = RowAtPoint(point);
    selected_ = hover_;
    HideEdit(FALSE);
    UpdateControl(TRUE, FALSE);
    // Unlike DListBox, a right-click is reported only when it lands on a row.
    if (hover_ >= 0) SendMessageW(kNotifyRightClick, static_cast<WPARAM>(selected_), 0);
    return TRUE;
}

TESSELUI_REGISTER_CONTROL(L"DListBox", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a argument becomes visible.
    return new DListBox(a.parent, a.id, a.rect, a.a);
});
TESSELUI_REGISTER_CONTROL(L"MListBox", [](const ControlFactory::Args& a) -> MControl* {
    // Same argument use as DListBox.
    return new MListBox(a.parent, a.id, a.rect, a.a);
});

}  // namespace TesselUI
