// MTabCtrl: a strip of tabs, in a row (horizontal) or a column (vertical), each
// with an icon strip, a title and the page it shows while selected. Selecting a
// tab (by the mouse or SetSelectItem) notifies code 2 with its index and shows its
// page, hiding every other tab's page. Hidden tabs take no room and cannot be
// selected; when the selected tab is hidden, the last visible tab takes over at
// the next layout.
//
// MTabLayout: the plain page container the tab control makes with CreatePanel.
//
// Ownership: the tab control owns the tab records and their icons; a tab only
// points at its page, which belongs to the control list of the window or of the tab
// control (CreatePanel). Thread: the window's thread. Out-of-range indexes answer
// null, 0 or the current selection and change nothing.
#pragma once

#include <memory>
#include <vector>

#include "MPanel.h"

namespace TesselUI {

enum TAB_TYPE : int {
    TAB_TYPE_HORIZONTAL = 0,
    TAB_TYPE_VERTICAL = 1,
};

struct TabItemInfo {
    int visible = 1;
    std::shared_ptr<Gdiplus::Image> icon;  // owned by the tab control's records
    int cellWidth = 0;
    int iconHeight = 0;
    int cellCount = 3;
    int width = 0;  // the tab's own width: given, or the icon's cell width
    CRect rect;     // window coordinates, set by the layout
    CString title;
    UINT id = 0;
    CRect buttonRect;
    int buttonState = 0;
    int tooltip = 1;
    MControl* panel = nullptr;  // not owned
};

class MTabLayout : public MPanel {
public:
    MTabLayout(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    const wchar_t* GetClassNameW() const override { return L"MTabLayout"; }
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override { return rect_.PtInRect(point) ? TRUE : FALSE; }
};

class MTabCtrl : public MControlFont {
public:
    MTabCtrl(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~MTabCtrl() override;

    const wchar_t* GetClassNameW() const override { return L"MTabCtrl"; }

    // The icon comes from the skin folder; cellCount -1 means 3. width 0 takes the
    // icon's cell width. Appends and lays out.
    BOOL InsertItem(UINT id, const wchar_t* title, const wchar_t* iconName, MControl* panel, int cellCount, int width);
    // Inserts at index (appends when out of range), lays out, applies the size limits.
    BOOL InsertItem(int index, TabItemInfo& info);
    // Removes the tab and deletes its page when the page is one of this control's children.
    BOOL DeleteItem(int index);
    // Answers the selection before the call.
    int SetSelectItem(int index);
    int GetSelectItem() const { return selected_; }
    int GetHoverItem() const { return hover_; }
    int GetItemCount() const { return static_cast<int>(tabs_.size()); }
    // The tab's own record (writable; redraw to show a changed title); null out of range.
    TabItemInfo* GetItemInfo(int index);
    UINT GetItemID(int index) const;
    void SetItemText(int index, const CString& text);
    void SetItemVisible(int index, BOOL visible);
    BOOL GetItemVisible(int index) const;
    void SetItemWidth(int width, int minimum, BOOL layout);
    void SetItemHeight(int height, int minimum, BOOL layout);
    void SetTabCtrlWidth(int width) { stripWidth_ = width; }
    void SetTabCtrlHeight(int height) { tabHeight_ = height; }
    int GetCtrlWidth() const { return stripWidth_; }
    int GetCtrlHeight() const { return tabHeight_; }
    int GetItemWidth() const { return itemWidth_; }
    int GetItemHeight() const { return itemHeight_; }
    void SetLeftRightPading(int left, int right) { padLeft_ = left; padRight_ = right; }
    void SetTopBottomPading(int top, int bottom) { padTop_ = top; padBottom_ = bottom; }
    void RefreshItems();
    void SetTabType(TAB_TYPE type) { type_ = type; }
    TAB_TYPE GetTabType() const { return type_; }
    void EnableAnimateChangeTab(BOOL on) { animateOn_ = on; }
    BOOL IsSliding() const { return sliding_; }
    int GetSlideOffset() const { return slideOffset_; }
    void SetUpdataRect(CRect rect) { updateRect_ = rect; }
    void SetTabTooltip(int index, const CString& text);
    void ClearTabTooltip() {}
    void EnableTooltip(BOOL on) { tooltipsOn_ = on; }
    // Whether the point lies on the tab's small button (only with a tab button image,
    // which nothing sets, so always false).
    BOOL PtInTabButton(CPoint point, TabItemInfo& info) { return FALSE; }
    // Only "MTabLayout": a page panel in this control's control list.
    MControl* CreatePanel(const wchar_t* className, UINT id, CRect rect);

    void DrawControl(HDC& hdc, CRect update) override;
    // While a slide runs, the old and the new page are drawn off-screen and shown
    // shifted by the slide offset; otherwise the children draw as usual.
    void DrawSubControls(HDC& hdc, CRect update) override;
    BOOL OnCheckMouseResponse(UINT flags, CPoint point) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override;
    BOOL OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
    BOOL OnControlTimer() override;
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM w, LPARAM l) override;
    LRESULT OnControlUpdate(CRect rect, BOOL update, MControl* control) override;

    static constexpr UINT kSlideTimer = 100;

private:
    void Layout();
    void ShowPanels();
    int TabAt(CPoint point) const;
    CRect StripBand() const;
    MControl* SelectedPanel() const;
    void DrawVertical(HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int index);
    void DrawHorizontal(HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int index);
    void CopyFromCell(HDC& hdc, int cell, const CRect& part);

    std::vector<TabItemInfo> tabs_;
    TAB_TYPE type_ = TAB_TYPE_HORIZONTAL;
    int hover_ = -1;
    int selected_ = -1;
    int previous_ = -1;
    int padLeft_ = 0, padRight_ = 0, padTop_ = 0, padBottom_ = 0;
    int itemWidth_ = 0, maxItemWidth_ = 0, minItemWidth_ = 0;
    int stripWidth_ = 0;
    int tabHeight_ = 0;
    int itemHeight_ = 0, maxItemHeight_ = 0, minItemHeight_ = 0;
    BOOL pressed_ = FALSE;
    BOOL tooltipsOn_ = TRUE;
    BOOL animateOn_ = FALSE;
    BOOL sliding_ = FALSE;
    int slideOffset_ = 0;
    int slideOffset2_ = 0;
    CRect updateRect_;
};

}  // namespace TesselUI
