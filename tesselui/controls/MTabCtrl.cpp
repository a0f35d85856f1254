/*
 * A tab strip that lays out TabItemInfo entries in a row along the top or in a column down the
 * left, and shows only the page panel of the selected tab. Inserting, deleting, hiding and
 * resizing items all end in Layout, which places each visible tab's rect, repairs selected_ and
 * hover_ and calls ShowPanels. The mouse handlers track the hovered tab and select on button
 * release through SetSelectItem. That call sends kNotifyClick and, with animation on, starts a
 * timer whose ticks advance slideOffset_ so DrawSubControls slides the old page out and the new
 * one in. The strip is drawn into cached state cells, and DrawControl copies each tab's area from
 * the normal, hover or selected cell.
 */
#include "MTabCtrl.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "platform/draw/Dc.h"
#include "platform/draw/Image.h"

namespace TesselUI {
namespace D = platform::draw;

// Both the tab control and its page panel type can be built by name.
TESSELUI_REGISTER_CONTROL(L"MTabCtrl", [](const ControlFactory::Args& a) -> MControl* {
    return new MTabCtrl(a.parent, a.id, a.rect, a.a, a.b);
});
TESSELUI_REGISTER_CONTROL(L"MTabLayout", [](const ControlFactory::Args& a) -> MControl* {
    return new MTabLayout(a.parent, a.id, a.rect, a.a, a.b);
});

MTabLayout::MTabLayout(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled) {
    imageCount_ = 1;
    SetRunTimer(TRUE);
}

MTabCtrl::MTabCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    hAlign_ = 1;
    vAlign_ = 4;
    imageCount_ = 3;
}

MTabCtrl::~MTabCtrl() = default;

BOOL MTabCtrl::InsertItem(UINT id, const wchar_t* title, const wchar_t* iconName, MControl* panel, int cellCount,
                          int width) {
    TabItemInfo info;
    info.id = id;
    info.title = title;
    info.panel = panel;
    // Zero or negative cell counts fall back to 3 icon cells.
    info.cellCount = cellCount == -1 || cellCount <= 0 ? 3 : cellCount;
    if (iconName && *iconName) {
        Gdiplus::Image* loaded = MRender::LoadImageFromFile(MRender::SkinPath(iconName));
        if (loaded) {
            info.icon.reset(loaded);
            // The icon is split into equal cells: a 300-wide image with 3 cells gives cellWidth
            // 100.
            info.cellWidth = loaded->Width() / info.cellCount;
            info.iconHeight = loaded->Height();
        }
    }
    // A width of 0 makes the tab as wide as one icon cell.
    info.width = width != 0 ? width : info.cellWidth;
    // Index -1 appends the new item.
    return InsertItem(-1, info);
}

BOOL MTabCtrl::InsertItem(int index, TabItemInfo& info) {
    // Any index outside the list, -1 included, appends; otherwise the item goes in before that
    // index.
    if (index < 0 || index >= GetItemCount()) tabs_.push_back(info);
    else tabs_.insert(tabs_.begin() + index, info);
    Layout();
    // The per-tab share depends on the tab count, so width and height limits are applied again.
    if (maxItemWidth_ > 0 || minItemWidth_ > 0) SetItemWidth(maxItemWidth_, minItemWidth_, TRUE);
    if (maxItemHeight_ > 0 || minItemHeight_ > 0) SetItemHeight(maxItemHeight_, minItemHeight_, TRUE);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MTabCtrl::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    MControl* panel = tabs_[static_cast<size_t>(index)].panel;
    tabs_.erase(tabs_.begin() + index);
    if (panel) RemoveControl(panel);  // only when it is one of ours; frees it
    // Keeps the indexes pointing at the same tabs: deleting tab 1 while tab 3 is selected leaves
    // tab 2 selected. Deleting the selected tab clears the selection, and Layout then picks the
    // last visible tab.
    if (hover_ == index) hover_ = -1;
    if (selected_ > index) --selected_;
    else if (selected_ == index) selected_ = -1;
    // Limits are recomputed without layout because Layout runs right after.
    if (maxItemWidth_ > 0 || minItemWidth_ > 0) SetItemWidth(maxItemWidth_, minItemWidth_, FALSE);
    if (maxItemHeight_ > 0 || minItemHeight_ > 0) SetItemHeight(maxItemHeight_, minItemHeight_, FALSE);
    Layout();
    return TRUE;
}

TabItemInfo* MTabCtrl::GetItemInfo(int index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return &tabs_[static_cast<size_t>(index)];
}

UINT MTabCtrl::GetItemID(int index) const {
    if (index < 0 || index >= GetItemCount()) return 0;
    return tabs_[static_cast<size_t>(index)].id;
}

// Changes only the stored title; nothing is redrawn or laid out.
void MTabCtrl::SetItemText(int index, const CString& text) {
    if (TabItemInfo* t = GetItemInfo(index)) t->title = text;
}

void MTabCtrl::SetItemVisible(int index, BOOL visible) {
    TabItemInfo* t = GetItemInfo(index);
    if (!t) return;
    t->visible = visible ? 1 : 0;
    Layout();
}

BOOL MTabCtrl::GetItemVisible(int index) const {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    return tabs_[static_cast<size_t>(index)].visible ? TRUE : FALSE;
}

// width is the most a tab may take. With a positive minimum, the padded strip is shared equally
// over all items, hidden ones included, and the share is capped at width and raised to minimum.
// Example: 400 px and 5 tabs give 80, so width 100 and minimum 60 yield 80; with 10 tabs the share
// of 40 becomes 60.
void MTabCtrl::SetItemWidth(int width, int minimum, BOOL layout) {
    maxItemWidth_ = width;
    minItemWidth_ = minimum;
    int next = width;
    if (minimum > 0 && !tabs_.empty()) {
        const int room = (rect_.Width() - padLeft_ - padRight_) / GetItemCount();
        next = room >= width ? width : room < minimum ? minimum : room;
    }
    if (next != itemWidth_) {
        itemWidth_ = next;
        if (layout) Layout();
    }
}

// Same rule as SetItemWidth, applied to the column's height.
void MTabCtrl::SetItemHeight(int height, int minimum, BOOL layout) {
    maxItemHeight_ = height;
    minItemHeight_ = minimum;
    int next = height;
    if (minimum > 0 && !tabs_.empty()) {
        const int room = (rect_.Height() - padTop_ - padBottom_) / GetItemCount();
        next = room >= height ? height : room < minimum ? minimum : room;
    }
    if (next != itemHeight_) {
        itemHeight_ = next;
        if (layout) Layout();
    }
}

void MTabCtrl::RefreshItems() { Layout(); }

void MTabCtrl::Layout() {
    // Tabs start at the padded corner, in the same coordinates as rect_.
    int x = rect_.left + padLeft_;
    int y = rect_.top + padTop_;
    for (TabItemInfo& t : tabs_) {
        if (!t.visible) {
            // Hidden tabs get an empty rect, so hit tests and drawing skip them.
            t.rect.SetRectEmpty();
            continue;
        }
        if (type_ == TAB_TYPE_VERTICAL) {
            // A column takes its strip width and item height from the first visible tab, unless
            // they are already set, and leaves a 1 px gap between tabs.
            if (stripWidth_ == 0) stripWidth_ = t.width;
            if (itemHeight_ == 0) itemHeight_ = tabHeight_ != 0 ? tabHeight_ : t.iconHeight;
            t.rect = CRect(x, y, x + stripWidth_, y + itemHeight_);
            y += itemHeight_ + 1;
        } else {
            // A row takes its item width and height from the first item, hidden or not; tabs in a
            // row touch.
            if (itemWidth_ == 0 && !tabs_.empty()) itemWidth_ = tabs_.front().width;
            if (tabHeight_ == 0 && !tabs_.empty()) tabHeight_ = tabs_.front().iconHeight;
            t.rect = CRect(x, y, x + itemWidth_, y + tabHeight_);
            x += itemWidth_;
        }
    }
    const int count = GetItemCount();
    // An invalid or hidden selection falls back to the last visible tab, or -1 when every tab is
    // hidden.
    if (selected_ < 0 || selected_ >= count || !tabs_[static_cast<size_t>(selected_)].visible) {
        selected_ = -1;
        for (int i = count - 1; i >= 0; --i)
            if (tabs_[static_cast<size_t>(i)].visible) {
                selected_ = i;
                break;
            }
    }
    // A hover on a missing or hidden tab is dropped.
    if (hover_ >= count || (hover_ >= 0 && !tabs_[static_cast<size_t>(hover_)].visible)) hover_ = -1;
    ShowPanels();
    UpdateControl(TRUE, FALSE);
}

void MTabCtrl::ShowPanels() {
    for (int i = 0; i < GetItemCount(); ++i) {
        MControl* panel = tabs_[static_cast<size_t>(i)].panel;
        // Every page but the selected one is hidden.
        if (!panel || panel == SelectedPanel()) continue;
        panel->SetVisible(FALSE, TRUE);
    }
    // Shown last, so a page shared by two tabs stays visible.
    if (MControl* panel = SelectedPanel()) panel->SetVisible(TRUE, TRUE);
}

MControl* MTabCtrl::SelectedPanel() const {
    if (selected_ < 0 || selected_ >= GetItemCount()) return nullptr;
    return tabs_[static_cast<size_t>(selected_)].panel;
}

int MTabCtrl::SetSelectItem(int index) {
    const int old = selected_;
    // A hidden tab has no place on the strip, so it cannot be the chosen one.
    if (index == selected_ || index < 0 || index >= GetItemCount() || !tabs_[static_cast<size_t>(index)].visible)
        return old;
    // previous_ records the page that slides out and fixes the direction of the slide.
    previous_ = selected_;
    selected_ = index;
    hover_ = -1;
    // Sent before the pages switch, with the new index in WPARAM; the return value is the old
    // selection.
    SendMessageW(kNotifyClick, static_cast<WPARAM>(index), 0);
    ShowPanels();
    if (animateOn_ && manager_) {
        // Each selection restarts the slide from zero, with a tick every 30 units of the manager's
        // timer.
        slideOffset_ = 0;
        slideOffset2_ = 0;
        sliding_ = TRUE;
        SetRunning(TRUE);
        manager_->SetTimer(this, kSlideTimer, 30);
    }
    UpdateControl(FALSE, FALSE);
    return old;
}

BOOL MTabCtrl::OnControlTimer() {
    if (!sliding_) return FALSE;
    const int full = type_ == TAB_TYPE_VERTICAL ? rect_.Height() : rect_.Width();
    // The slide covers the width for a row, or the height for a column, in ten steps; at least 1
    // px per step keeps tiny controls moving. Example: width 500 moves 50 px per tick.
    const int step = std::max(full / 10, 1);
    slideOffset_ = std::min(slideOffset_ + step, full);
    // slideOffset2_ carries a sign: positive when moving to a later tab.
    slideOffset2_ = previous_ < selected_ ? slideOffset_ : -slideOffset_;
    // At the full distance the slide stops, its timer is killed and the control stops running.
    if (slideOffset_ >= full) {
        sliding_ = FALSE;
        SetRunning(FALSE);
        if (manager_) manager_->KillTimer(this, kSlideTimer);
    }
    // A set updateRect_ narrows the redraw to that area.
    if (updateRect_.IsRectEmpty()) UpdateControl(FALSE, FALSE);
    else UpdateControl(updateRect_, FALSE, FALSE);
    return TRUE;
}

void MTabCtrl::DrawSubControls(HDC& hdc, CRect update) {
    MControl* fresh = SelectedPanel();
    MControl* old = previous_ >= 0 && previous_ < GetItemCount() ? tabs_[static_cast<size_t>(previous_)].panel : nullptr;
    bool ours = false;
    {
        std::lock_guard lock(controlLock_);
        // The slide draws the pages directly, so both must be children of this control, checked
        // under the lock.
        ours = std::find(controls_.begin(), controls_.end(), fresh) != controls_.end() &&
               std::find(controls_.begin(), controls_.end(), old) != controls_.end();
    }
    // Anything else, such as no slide or one page missing, falls back to ordinary drawing.
    if (!sliding_ || !hdc || !fresh || !old || fresh == old || !ours) {
        MControl::DrawSubControls(hdc, update);
        return;
    }
    const int w = hdc->Width(), h = hdc->Height();
    // Offscreen images the size of the target, one for each page.
    D::Image oldImage(w, h), freshImage(w, h);
    D::Dc oldDC(&oldImage), freshDC(&freshImage);
    // Both pages start from what lies under them, as they would on the window.
    D::BitBlt(oldDC, 0, 0, w, h, *hdc, 0, 0);
    D::BitBlt(freshDC, 0, 0, w, h, *hdc, 0, 0);
    HDC oldTarget = &oldDC, freshTarget = &freshDC;
    const CRect whole(0, 0, w, h);
    // ShowPanels has already hidden the old page, so it is made visible only while it draws into
    // its buffer.
    old->SetControlVisible(TRUE);
    old->SetUpdate(FALSE, 0);
    old->Draw(oldTarget, whole);
    old->SetControlVisible(FALSE);
    old->SetUpdate(FALSE, 0);
    fresh->Draw(freshTarget, whole);
    // The pages' area; the new page comes in from the far side when moving forward.
    CRect area;
    // Both pages are drawn only inside the union of their rects.
    area.UnionRect(old->GetRect(), fresh->GetRect());
    const bool vertical = type_ == TAB_TYPE_VERTICAL;
    const int full = vertical ? rect_.Height() : rect_.Width();
    const bool forward = previous_ < selected_;
    // Example: width 500, offset 100, moving forward: the new page sits 400 px to the right and
    // the old one 100 px to the left. At offset 500 they stand at 0 and -500. Moving back mirrors
    // both.
    const int shift = forward ? full - slideOffset_ : -(full - slideOffset_);
    const int oldShift = shift - (forward ? full : -full);
    // Shifts the area by `by`, clips it back to the area and reads the source at the unshifted
    // spot, so a page never draws outside the page area.
    auto blit = [&](D::Dc& src, int by) {
        CRect dest = area;
        if (vertical) dest.OffsetRect(0, by);
        else dest.OffsetRect(by, 0);
        CRect visible;
        if (!visible.IntersectRect(dest, area)) return;
        D::BitBlt(*hdc, visible.left, visible.top, visible.Width(), visible.Height(), src,
                  visible.left - (vertical ? 0 : by), visible.top - (vertical ? by : 0));
    };
    blit(oldDC, oldShift);
    blit(freshDC, shift);
    // The other children are drawn after both pages, so they stay on top.
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if (c != fresh && c != old && c->IsVisible()) c->Draw(hdc, update);
}

void MTabCtrl::SetTabTooltip(int index, const CString& text) {
    TabItemInfo* t = GetItemInfo(index);
    if (!t) return;
    // The tooltip covers only the tab's rect.
    MControl::SetTooltip(text, t->rect);
}

MControl* MTabCtrl::CreatePanel(const wchar_t* className, UINT id, CRect rect) {
    // Only the MTabLayout class name is accepted; any other name, or none, returns nullptr and
    // creates nothing.
    if (!className || std::wstring(className) != L"MTabLayout") return nullptr;
    auto* layout = new MTabLayout(this, id, rect);
    if (manager_) layout->SetManager(manager_);
    AddChild(layout, 1);
    return layout;
}

CRect MTabCtrl::StripBand() const {
    // A column covers padLeft_ plus the strip width down the full height; a row covers padTop_
    // plus the tab height across the full width.
    if (type_ == TAB_TYPE_VERTICAL) return CRect(rect_.left, rect_.top, rect_.left + padLeft_ + stripWidth_, rect_.bottom);
    return CRect(rect_.left, rect_.top, rect_.right, rect_.top + padTop_ + tabHeight_);
}

// Returns the first visible tab under the point, or -1.
int MTabCtrl::TabAt(CPoint point) const {
    for (int i = 0; i < GetItemCount(); ++i) {
        const TabItemInfo& t = tabs_[static_cast<size_t>(i)];
        if (t.visible && t.rect.PtInRect(point)) return i;
    }
    return -1;
}

BOOL MTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
    // In the strip only the tabs answer, so what lies under the gaps gets the mouse.
    if (StripBand().PtInRect(point)) return TabAt(point) >= 0 ? TRUE : FALSE;
    // Points outside the strip always belong to this control.
    return TRUE;
}

BOOL MTabCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (!rect_.PtInRect(point)) {
        if (hover_ != -1) {
            hover_ = -1;
            // The shared tooltip is cleared only when it belongs to this control.
            if (manager_ && manager_->GetTooltipCtrlID() == static_cast<int>(id_)) ClearTooltip();
            UpdateControl(FALSE, FALSE);
        }
        return FALSE;
    }
    // Still over the same tab: the tooltip is refreshed and nothing needs a redraw.
    if (hover_ >= 0 && tabs_[static_cast<size_t>(hover_)].rect.PtInRect(point)) {
        const TabItemInfo& t = tabs_[static_cast<size_t>(hover_)];
        MControl::SetTooltip(t.title, t.rect);
        return TRUE;
    }
    const int before = hover_;
    if (hover_ != -1) {
        hover_ = -1;
        ClearTooltip();
    }
    hover_ = TabAt(point);
    if (hover_ >= 0) {
        const TabItemInfo& t = tabs_[static_cast<size_t>(hover_)];
        // A tooltip is shown only when tooltips are on and the tab allows one.
        if (tooltipsOn_ && t.tooltip) SetTabTooltip(hover_, t.title);
    }
    if (hover_ != before) UpdateControl(FALSE, FALSE);
    return hover_ >= 0 ? TRUE : FALSE;
}

BOOL MTabCtrl::OnControlLButtonDown(UINT, CPoint point) {
    // A press only records pressed_; the selection happens on release.
    pressed_ = TRUE;
    return TabAt(point) >= 0 ? TRUE : FALSE;
}

BOOL MTabCtrl::OnControlLButtonUp(UINT, CPoint point) {
    BOOL used = FALSE;
    // A point with x or y at or below 0 never selects a tab.
    if (point.x > 0 && point.y > 0) {
        // A press and release without a move in between (a touch, a synthetic click)
        // still chooses the tab under the point.
        if (hover_ < 0 || !tabs_[static_cast<size_t>(hover_)].rect.PtInRect(point)) hover_ = TabAt(point);
        if (hover_ >= 0 && tabs_[static_cast<size_t>(hover_)].rect.PtInRect(point)) {
            SetSelectItem(hover_);
            used = TRUE;
        }
    }
    pressed_ = FALSE;
    UpdateControl(FALSE, FALSE);
    return used;
}

BOOL MTabCtrl::OnControlScroll(int bar, UINT direction, CPoint point) {
    MControl* panel = SelectedPanel();
    // Scrolling goes to the selected page; with no page it is not handled.
    return panel ? panel->OnScroll(bar, direction, point) : FALSE;
}

BOOL MTabCtrl::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
    MControl* panel = SelectedPanel();
    // Keys reach the selected page first, and the base class only when the page does not take
    // them.
    if (panel && panel->OnKeyDown(key, repeat, modifiers)) return TRUE;
    return MControl::OnControlKeyDown(key, repeat, modifiers);
}

LRESULT MTabCtrl::OnBaseMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // The pages' notifications keep their ids on their way up to the window.
    return parent_ ? parent_->OnBaseMessage(id, code, w, l) : 0;
}

LRESULT MTabCtrl::OnControlUpdate(CRect rect, BOOL update, MControl* control) {
    // A child's request clears its update flag and passes upward as a redraw of this whole
    // control, with update FALSE.
    if (update && control) control->SetUpdate(FALSE, 0);
    return parent_ ? parent_->OnControlUpdate(rect, FALSE, this) : 0;
}

void MTabCtrl::DrawVertical(HDC, Gdiplus::Graphics& g, const CRect& cell, int index) {
    for (const TabItemInfo& t : tabs_) {
        if (!t.visible) continue;
        const int top = t.rect.top - rect_.top;
        const int h = t.rect.Height(), w = t.rect.Width();
        // The icon is centred across the tab and, vertically, in the height left after 25 px for
        // the title; its cell is capped at the icon's cell count.
        if (t.icon && t.cellWidth > 0) {
            const int cellIndex = std::min(index, t.cellCount - 1);
            MRender::DrawSkinCell(g, t.icon.get(), t.cellWidth, t.iconHeight, cellIndex,
                                  CRect(cell.left + padLeft_ + (w - t.cellWidth) / 2,
                                        cell.top + top + (h - t.iconHeight - 25) / 2, 0, 0),
                                  -1);
        }
        if (!t.title.IsEmpty()) {
            // The title sits in a 36 px band under the icon, at font size 13, in one colour on
            // cell 0 and another on the other cells.
            const int y = cell.top + top + t.iconHeight + (h - t.iconHeight - 36) / 2 + 3;
            MRender::DrawControlText(g, manager_, t.title, CRect(cell.left + padLeft_, y, cell.left + padLeft_ + w, y + 36),
                                     13, fontStyle_, renderingHint_, 1, 4, false,
                                     index == 0 ? Gdiplus::Color(0xFFFFFFFF) : Gdiplus::Color(0xFFFF0000));
        }
    }
}

void MTabCtrl::DrawHorizontal(HDC, Gdiplus::Graphics& g, const CRect& cell, int index) {
    for (const TabItemInfo& t : tabs_) {
        if (!t.visible || !t.icon || t.cellWidth <= 0) continue;
        // Icon cell 1 appears only on state cell 1, and only when the icon has more than one cell;
        // state cells 0 and 2 both use icon cell 0.
        const int cellIndex = t.cellCount <= 1 ? 0 : (index == 1 ? 1 : 0);
        // Centred across the tab, 10 px below padTop_.
        const int left = t.rect.left - rect_.left + (t.rect.Width() - t.cellWidth) / 2;
        MRender::DrawSkinCell(g, t.icon.get(), t.cellWidth, t.iconHeight, cellIndex,
                              CRect(cell.left + left, cell.top + padTop_ + 10, 0, 0), -1);
    }
}

void MTabCtrl::CopyFromCell(HDC& hdc, int cell, const CRect& part) {
    MemoryDC& mem = GetMemDC();
    if (!hdc || !mem.bitmap || part.IsRectEmpty()) return;
    // The cells lie side by side, each rect_.Width() wide. Example: width 400, cell 2 and a part
    // starting 80 px into the control read from source x 880.
    D::BitBlt(*hdc, part.left, part.top, part.Width(), part.Height(), mem.dc,
              cell * rect_.Width() + part.left - rect_.left, part.top - rect_.top);
}

void MTabCtrl::DrawControl(HDC& hdc, CRect) {
    const bool vertical = type_ == TAB_TYPE_VERTICAL;
    if (!update_) {
        // A column builds four cells and a row three; this method copies only cells 0 to 2.
        MRender::RebuildStateCells(*this, hdc, vertical ? 4 : 3,
                                   [this, vertical](HDC dc, Gdiplus::Graphics& g, const CRect& cell, int i) {
                                       if (vertical) DrawVertical(dc, g, cell, i);
                                       else DrawHorizontal(dc, g, cell, i);
                                   });
    }
    CRect band;
    band.IntersectRect(StripBand(), rect_);
    // The whole strip comes from the normal cell first, then the hovered and selected tabs are
    // copied over it; the selection goes last, so it wins when one tab is both.
    CopyFromCell(hdc, 0, band);
    // The vertical strip keeps a cell of its own for the selection; the row shares one.
    const int hoverCell = 1;
    const int selectedCell = vertical ? 2 : 1;
    if (hover_ >= 0 && hover_ < GetItemCount()) CopyFromCell(hdc, hoverCell, tabs_[static_cast<size_t>(hover_)].rect);
    if (selected_ >= 0 && selected_ < GetItemCount())
        CopyFromCell(hdc, selectedCell, tabs_[static_cast<size_t>(selected_)].rect);
}

}  // namespace TesselUI
