// The popup menu on injected input: a choice reaches the owner as the menu's
// message with the row's id and closes the menu; a press released elsewhere, a
// loss of activation and Esc choose nothing; pending row changes are applied when
// the menu is shown; the width follows the widest title; the menu stays inside
// the work area.
#include <gtest/gtest.h>

#include "MenuItem.h"
#include "MenuWnd.h"
#include "PopupFixtures.h"

using namespace popuptest;
using namespace platform;
using tesseltest::Mouse;
using tesseltest::PumpUntil;

namespace {

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner.Open(CRect(100, 100, 500, 400)), nullptr);
        ASSERT_NE(other.Open(CRect(600, 100, 700, 200)), nullptr);
    }

    // A menu with three rows and a separator at (150, 150); it deletes itself when it closes.
    MenuWnd* Open(int width = 0) {
        auto* menu = new MenuWnd(&owner);
        const BOOL made = width ? menu->Create(owner.GetSafeHwnd(), CPoint(150, 150), OwnerDialog::kMenuMessage,
                                               CString(), 4, width, BACK_MODE_FRAME)
                                : menu->Create(owner.GetSafeHwnd(), CPoint(150, 150), OwnerDialog::kMenuMessage);
        EXPECT_TRUE(made);
        menu->GetPaintManager().SetPaintPause(0);
        menu->AddMenu(L"Restore", 606, -1);
        menu->AddMenu(L"Disable", 608, -1);
        menu->AddSeparator(700);
        menu->AddMenu(L"Macro", 607, -1);
        return menu;
    }
    static HWND MenuWindow() { return FindWindowW(L"TesselClient", L"Menu Window"); }
    // The centre of a row in the menu's client coordinates.
    static CPoint RowCentre(MenuWnd* menu, UINT id) { return menu->GetItem(id)->GetRect().CenterPoint(); }
    static void Click(MenuWnd* menu, CPoint p) {
        Mouse(*menu, WM_MOUSEMOVE, p.x, p.y);
        Mouse(*menu, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        Mouse(*menu, WM_LBUTTONUP, p.x, p.y);
    }
    static void CloseAndWait(MenuWnd* menu) {
        menu->CloseWindow();
        ASSERT_TRUE(PumpUntil([] { return MenuWindow() == nullptr; }));
    }

    OwnerDialog owner;
    tesseltest::TestDialog other;
};

}  // namespace

TEST_F(Menus, AChoiceReachesTheOwnerWithTheMessageAndTheRowAndClosesTheMenu) {
    MenuWnd* menu = Open();
    menu->ShowWindow(SW_SHOW);
    ASSERT_EQ(MenuWindow(), menu->GetSafeHwnd());
    Click(menu, RowCentre(menu, 608));
    ASSERT_TRUE(PumpUntil([&] { return !owner.posted.empty() && MenuWindow() == nullptr; }));
    tesseltest::PumpFor(50);
    EXPECT_EQ(owner.posted, (std::vector<Posted>{{OwnerDialog::kMenuMessage, 0, 608}}));
    EXPECT_TRUE(owner.notes.empty()) << "a menu reports by window message, not as a control";
}

TEST_F(Menus, APressReleasedOutsideItsRowChoosesNothing) {
    MenuWnd* menu = Open();
    menu->ShowWindow(SW_SHOW);
    const CPoint a = RowCentre(menu, 606), b = RowCentre(menu, 607);
    Mouse(*menu, WM_MOUSEMOVE, a.x, a.y);
    Mouse(*menu, WM_LBUTTONDOWN, a.x, a.y, MK_LBUTTON);
    Mouse(*menu, WM_MOUSEMOVE, b.x, b.y, MK_LBUTTON);
    Mouse(*menu, WM_LBUTTONUP, b.x, b.y);
    tesseltest::PumpFor(100);
    EXPECT_TRUE(owner.posted.empty());
    EXPECT_EQ(MenuWindow(), menu->GetSafeHwnd()) << "still open";
    EXPECT_EQ(menu->GetItem(606)->GetState(), 0);
    CloseAndWait(menu);
    EXPECT_TRUE(owner.posted.empty());
}

TEST_F(Menus, LosingActivationOrEscClosesWithoutAChoice) {
    struct Case {
        const char* how;
        std::function<void(MenuWnd*)> dismiss;
    };
    const Case cases[] = {
        // What a click on the owner or on another window does to activation.
        {"owner activated", [this](MenuWnd*) { platform::SetForegroundWindow(owner.GetSafeHwnd()); }},
        {"another window activated", [this](MenuWnd*) { platform::SetForegroundWindow(other.GetSafeHwnd()); }},
        {"Esc", [](MenuWnd* m) { platform::SendMessageW(m->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MenuWnd* menu = Open();
        menu->ShowWindow(SW_SHOW);
        tesseltest::PumpFor(50);
        c.dismiss(menu);
        ASSERT_TRUE(PumpUntil([&] { return MenuWindow() == nullptr; }));
        EXPECT_TRUE(owner.posted.empty());
    }
}

TEST_F(Menus, PendingRowChangesAreAppliedWhenTheMenuIsShown) {
    MenuWnd* menu = Open();
    menu->SetItemTitle(L"Disable", L"Enable");
    menu->SetItemVisible(L"606", 0);
    menu->SetItemEnable(L"Macro", 0);
    menu->SetItemCheck(L"Macro", 1);
    menu->SetItemTitle(L"No such row", L"x");
    // Nothing changes before the menu is shown.
    EXPECT_EQ(menu->GetItem(608)->GetTitle(), CString(L"Disable"));
    EXPECT_TRUE(menu->GetItem(606)->IsVisible());
    menu->ShowWindow(SW_SHOWNA);
    EXPECT_EQ(menu->GetItem(608)->GetTitle(), CString(L"Enable"));
    EXPECT_FALSE(menu->GetItem(606)->IsVisible());
    EXPECT_TRUE(menu->GetItem(606)->GetRect().IsRectEmpty());
    EXPECT_FALSE(menu->GetItem(607)->IsEnabled());
    EXPECT_EQ(menu->GetItem(607)->GetState(), 3);
    EXPECT_FALSE(menu->GetItem(607)->GetCheck()) << "menu rows are not checkable";
    // The hidden row's place is taken by the next: top padding 6, then row 608.
    EXPECT_EQ(menu->GetItem(608)->GetRect(), CRect(2, 6, 298, 41));
    // Rows 608 and 607 (35 each), one separator (4), paddings 6 and 6.
    RECT r;
    menu->GetWindowRect(&r);
    EXPECT_EQ(r.bottom - r.top, 6 + 35 + 4 + 35 + 6);
    // A click on the disabled row does nothing; the renamed row still chooses 608.
    Click(menu, RowCentre(menu, 607));
    tesseltest::PumpFor(50);
    EXPECT_TRUE(owner.posted.empty());
    Click(menu, RowCentre(menu, 608));
    ASSERT_TRUE(PumpUntil([&] { return MenuWindow() == nullptr; }));
    EXPECT_EQ(owner.posted, (std::vector<Posted>{{OwnerDialog::kMenuMessage, 0, 608}}));
}

TEST_F(Menus, TheWidestTitleWidensTheMenuAndShortOnesKeepItsWidth) {
    MenuWnd* menu = Open(120);
    EXPECT_EQ(menu->GetMenuWidth(), 120);
    menu->AddMenu(L"A much longer row title than the menu was made for", 900, -1);
    const int wide = menu->GetMenuWidth();
    EXPECT_GT(wide, 120);
    menu->ShowWindow(SW_SHOWNA);
    RECT r;
    menu->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, wide);
    EXPECT_EQ(menu->GetItem(606)->GetRect().Width(), wide - 4) << "every row takes the new width";
    CloseAndWait(menu);
}

TEST_F(Menus, AMenuOpenedNearTheCornerStaysInsideTheWorkArea) {
    const RECT work = GetWorkAreaNear(POINT{10, 10});
    auto* menu = new MenuWnd(&owner);
    ASSERT_TRUE(menu->Create(owner.GetSafeHwnd(), CPoint(work.right - 5, work.bottom - 5), OwnerDialog::kMenuMessage));
    menu->AddMenu(L"One", 1, -1);
    menu->AddMenu(L"Two", 2, -1);
    menu->ShowWindow(SW_SHOWNA);
    RECT r;
    menu->GetWindowRect(&r);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
    // It opens to the left of and above the point, as menus do at the screen's edge.
    EXPECT_EQ(r.right, work.right - 5);
    EXPECT_EQ(r.bottom, work.bottom - 5);
    CloseAndWait(menu);
}

TEST_F(Menus, ShownModallyTheChoiceEndsTheLoopAndTheOwnerIsEnabledAgain) {
    // The program shows its menus with ShowModal(1); the menu deletes itself on
    // the way out of the loop, which must not touch it afterwards.
    MenuWnd* menu = Open();
    HWND hwnd = menu->GetSafeHwnd();
    const CPoint row = RowCentre(menu, 607);
    PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(row.x, row.y));
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    menu->ShowModal(1);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowEnabled(owner.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return !owner.posted.empty(); }));
    EXPECT_EQ(owner.posted, (std::vector<Posted>{{OwnerDialog::kMenuMessage, 0, 607}}));
}
