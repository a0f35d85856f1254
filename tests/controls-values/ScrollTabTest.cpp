// A panel's own scroll bar moving the panel's content and following changes of the
// content size; the tab strip showing and hiding its pages, skipping hidden tabs,
// and its layout rules.
#include "MScroll.h"
#include "MTabCtrl.h"
#include "ValuesFixture.h"
#include "platform/draw/Dc.h"

using namespace valuestest;
using tesseltest::ColourBox;

namespace {

// Rows of 20 pixels, each its own colour, drawn at the panel's scroll offset as a
// list control draws its items.
class RowsPanel : public MPanel {
public:
    RowsPanel(MObject* parent, UINT id, CRect rect, int rows) : MPanel(parent, id, rect), rows(rows) {}
    static COLORREF RowColour(int i) { return platform::RGB(10 * i + 10, 200 - 8 * i, 60); }
    void DrawControl(HDC& hdc, CRect) override {
        hdc->SetClip(rect_.ToDraw());
        const int offset = GetScrollOffsetY();
        for (int i = 0; i < rows; ++i) {
            const CRect row(rect_.left, rect_.top + i * 20 - offset, rect_.right, rect_.top + (i + 1) * 20 - offset);
            platform::draw::FillSolidRect(*hdc, row.ToDraw(), RowColour(i));
        }
        hdc->ClearClip();
    }
    int rows;
};

std::uint32_t Argb(COLORREF c) { return platform::draw::ColorRefToArgb(c, 255); }

}  // namespace

TEST_F(ValuesTest, PanelBarScrollsTheContentAndFollowsItsSize) {
    auto* panel = Add(new RowsPanel(&dialog, 80, CRect(10, 10, 110, 110), 20));
    auto* bar = dynamic_cast<MScroll*>(panel->GetScrollVertical());
    ASSERT_NE(bar, nullptr) << "every panel owns a vertical bar";
    ASSERT_NE(dynamic_cast<CScrollHorizontal*>(panel->GetScrollHorizontal()), nullptr);
    EXPECT_FALSE(bar->IsVisible()) << "content that fits needs no bar";

    panel->SetVirtualHeight(200);
    panel->UpdateScrollBars();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetRect(), CRect(103, 10, 110, 110));
    EXPECT_EQ(bar->GetScrollMaxRange(), 200);
    ASSERT_TRUE(bar->IsScrollable());
    Paint();
    EXPECT_EQ(Pixel(50, 15), Argb(RowsPanel::RowColour(0)));
    const std::uint32_t nearBottom = Pixel(106, 100);

    // Drag the thumb (50 pixels long on a 100-pixel track) all the way down.
    ASSERT_EQ(bar->GetThumbRect(), CRect(103, 10, 110, 60));
    Move(106, 30, false);
    Down(106, 30);
    Move(106, 55);
    Move(106, 80);
    Up(106, 80);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 200);
    EXPECT_EQ(panel->GetScrollOffsetY(), 100);
    const auto notes = NotesFrom(1);
    ASSERT_EQ(notes.size(), 2u) << "one code 8 per move of the thumb";
    EXPECT_EQ(notes[0], (Note{1, kNotifyScroll, 100, 0}));
    EXPECT_EQ(notes[1], (Note{1, kNotifyScroll, 200, 0}));
    Paint();
    EXPECT_EQ(Pixel(50, 15), Argb(RowsPanel::RowColour(5))) << "the content moved up by 100 pixels";
    EXPECT_NE(Pixel(106, 100), nearBottom) << "the thumb is drawn at the bottom now";

    // The content shrinks below the panel: the bar goes and the content is not shifted.
    panel->SetVirtualHeight(80);
    panel->UpdateScrollBars();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(panel->GetScrollOffsetY(), 0);
    Paint();
    EXPECT_EQ(Pixel(50, 15), Argb(RowsPanel::RowColour(0)));

    // The shrunk range kept the position inside it (80); growing again keeps that.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 80);
    panel->SetVirtualHeight(400);
    panel->UpdateScrollBars();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollMaxRange(), 400);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 80);
    EXPECT_EQ(panel->GetScrollOffsetY(), 60);
    Paint();
    EXPECT_EQ(Pixel(50, 15), Argb(RowsPanel::RowColour(3)));

    // The wheel moves by the bar's step.
    EXPECT_TRUE(panel->OnScroll(1, 1, CPoint(50, 50)));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 90);
}

namespace {

struct Pages {
    MTabCtrl* tabs;
    MControl* page[3];
};

Pages MakeTabs(TestDialog& dialog, UINT id = 90) {
    Pages p{};
    p.tabs = new MTabCtrl(&dialog, id, CRect(10, 10, 310, 210));
    dialog.GetPaintManager().AddControl(p.tabs, 1);
    const wchar_t* icons[3] = {L"icon\\tab_home.png", L"icon//tab_customkey.png", L"icon/tab_macro.png"};
    const COLORREF colours[3] = {platform::RGB(200, 0, 0), platform::RGB(0, 200, 0), platform::RGB(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
        p.page[i] = p.tabs->CreatePanel(L"MTabLayout", 100 + i, CRect(10, 60, 310, 210));
        p.page[i]->AddChild(new ColourBox(p.page[i], 200 + i, CRect(20, 70, 300, 200), colours[i]), 1);
        p.tabs->InsertItem(static_cast<UINT>(i), L"", icons[i], p.page[i], 4, 0);
    }
    return p;
}

}  // namespace

TEST_F(ValuesTest, TabsShowTheirPagesAndSkipHiddenTabs) {
    Pages p = MakeTabs(dialog);
    MTabCtrl& tabs = *p.tabs;
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.CreatePanel(L"MPanel", 7, CRect()), nullptr);
    // Each tab is as wide as its icon cell, side by side from the top-left.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tabs.GetItemInfo(i)->rect, CRect(10 + 32 * i, 10, 42 + 32 * i, 42)) << i;
    EXPECT_EQ(tabs.GetSelectItem(), 0);
    auto shown = [&] {
        return std::vector<bool>{p.page[0]->IsVisible() != 0, p.page[1]->IsVisible() != 0, p.page[2]->IsVisible() != 0};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    EXPECT_EQ(tabs.SetSelectItem(2), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(NotesFrom(90), (std::vector<Note>{{90, kNotifyClick, 2, 0}}));
    // The same tab again, and indexes out of range: nothing changes, nothing is sent.
    EXPECT_EQ(tabs.SetSelectItem(2), 2);
    EXPECT_EQ(tabs.SetSelectItem(3), 2);
    EXPECT_EQ(tabs.SetSelectItem(-1), 2);
    EXPECT_EQ(NotesFrom(90).size(), 1u);

    // Hiding the selected tab hands the selection to the last visible tab.
    tabs.SetItemVisible(2, FALSE);
    EXPECT_TRUE(tabs.GetItemInfo(2)->rect.IsRectEmpty());
    EXPECT_EQ(tabs.GetSelectItem(), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    tabs.SetItemVisible(1, FALSE);
    EXPECT_EQ(tabs.GetSelectItem(), 0);
    EXPECT_EQ(tabs.SetSelectItem(1), 0) << "a hidden tab cannot be chosen";
    // A hidden tab takes no room: tab 2 comes back right after tab 0.
    tabs.SetItemVisible(2, TRUE);
    EXPECT_EQ(tabs.GetItemInfo(2)->rect, CRect(42, 10, 74, 42));
    EXPECT_EQ(tabs.GetSelectItem(), 0);

    // The mouse chooses the tab under it; the page shows in the window.
    Paint();
    EXPECT_EQ(Pixel(150, 150), Argb(platform::RGB(200, 0, 0)));
    dialog.notes.clear();
    Move(58, 26, false);
    EXPECT_EQ(tabs.GetHoverItem(), 2);
    Down(58, 26);
    Up(58, 26);
    EXPECT_EQ(tabs.GetSelectItem(), 2);
    EXPECT_EQ(NotesFrom(90), (std::vector<Note>{{90, kNotifyClick, 2, 0}}));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    Paint();
    EXPECT_EQ(Pixel(150, 150), Argb(platform::RGB(0, 0, 200)));
    // The page's controls keep their ids on the way up.
    Click(150, 150);
    EXPECT_EQ(NotesFrom(202), (std::vector<Note>{{202, kNotifyPress, 11, 22}, {202, kNotifyClick, 0, 0}}));
    // In the strip, the gap beside the tabs does not belong to the tab control.
    EXPECT_FALSE(tabs.OnCheckMouseResponse(0, CPoint(200, 20)));
    EXPECT_TRUE(tabs.OnCheckMouseResponse(0, CPoint(20, 20)));
    EXPECT_TRUE(tabs.OnCheckMouseResponse(0, CPoint(200, 150)));

    // Deleting a tab deletes its page with it.
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetSelectItem(), 1) << "the selection follows its tab";
    EXPECT_EQ(tabs.GetControl(100), nullptr);
    EXPECT_EQ(tabs.GetItemID(1), 2u);
    EXPECT_EQ(tabs.GetItemInfo(5), nullptr);
    EXPECT_EQ(tabs.GetItemID(5), 0u);
}

TEST_F(ValuesTest, TabStripsLayOutColumnsRowsAndSizeLimits) {
    auto* column = Add(new MTabCtrl(&dialog, 91, CRect(0, 0, 100, 600)));
    column->SetTabType(TAB_TYPE_VERTICAL);
    column->SetTabCtrlWidth(80);
    column->SetItemHeight(80, 0, FALSE);
    column->SetTopBottomPading(4, 0);
    for (int i = 0; i < 6; ++i) column->InsertItem(static_cast<UINT>(i), L"Tab", L"", nullptr, -1, 80);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(column->GetItemInfo(i)->rect, CRect(0, 4 + 81 * i, 80, 84 + 81 * i)) << i;

    struct Case {
        int tabs, width, minimum, expected;
    };
    // 300 pixels less 10 + 10 of padding shared by the tabs.
    const Case cases[] = {{2, 100, 40, 100}, {4, 100, 40, 70}, {10, 100, 40, 40}, {10, 100, 0, 100}};
    for (const Case& c : cases) {
        MTabCtrl row(&dialog, 92, CRect(0, 0, 300, 40));
        row.SetLeftRightPading(10, 10);
        row.SetTabCtrlHeight(30);
        for (int i = 0; i < c.tabs; ++i) row.InsertItem(static_cast<UINT>(i), L"", L"", nullptr, -1, 50);
        row.SetItemWidth(c.width, c.minimum, TRUE);
        EXPECT_EQ(row.GetItemWidth(), c.expected) << c.tabs << " tabs";
        EXPECT_EQ(row.GetItemInfo(1)->rect, CRect(10 + c.expected, 0, 10 + 2 * c.expected, 30)) << c.tabs;
    }
}

TEST_F(ValuesTest, TabSlideMovesTheNewPageOverTheOld) {
    Pages p = MakeTabs(dialog);
    MTabCtrl& tabs = *p.tabs;
    tabs.EnableAnimateChangeTab(TRUE);
    Paint();
    tabs.SetSelectItem(2);
    ASSERT_TRUE(tabs.IsSliding());
    EXPECT_NE(pm().GetControlTimerId(&tabs, MTabCtrl::kSlideTimer), 0u);
    for (int i = 0; i < 5; ++i) tabs.OnTimer();
    EXPECT_EQ(tabs.GetSlideOffset(), 150);
    Paint();
    // Half way: the old page has moved out to the left by half, the new one has come
    // in from the right by half.
    EXPECT_EQ(Pixel(50, 150), Argb(platform::RGB(200, 0, 0)));
    EXPECT_EQ(Pixel(250, 150), Argb(platform::RGB(0, 0, 200)));
    for (int i = 0; i < 5; ++i) tabs.OnTimer();
    EXPECT_FALSE(tabs.IsSliding());
    EXPECT_EQ(tabs.GetSlideOffset(), 300);
    EXPECT_FALSE(tabs.OnTimer()) << "a finished slide takes no more ticks";
    Paint();
    EXPECT_EQ(Pixel(50, 150), Argb(platform::RGB(0, 0, 200)));
    EXPECT_EQ(Pixel(250, 150), Argb(platform::RGB(0, 0, 200)));
}
