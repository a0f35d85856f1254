// ClosePopups on stand-in windows of every pop-up name: what each gets, that every
// window of a name is reached, and that other windows are left alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DialogsFixture.h"
#include "MComboBox.h"
#include "MenuWnd.h"
#include "app/ClosePopups.h"

using namespace dialogtest;
using namespace platform;

namespace {

struct Popup {
    const wchar_t* name;
    int closeW;  // w of the WM_CLOSE it must get; -1: hidden, not closed; -2: untouched
};

}  // namespace

TEST(ClosePopups, ClosesDialogsAndMenusAndHidesTipsAndDropDowns) {
    const Popup popups[] = {
        {L"CloseWindowTipDlg", 3}, {L"CustomKeyDlg", 0}, {L"WaitDlg", 0},
        {L"Menu Window", 0},       {L"Menu Window", 0},  {L"MessageBox", 2},
        {L"KeyboardTip Window", -1}, {L"ComboWnd", -1},  {L"Keyloft", -2},
        {L"AirBladder Window", -2},
    };
    std::vector<std::unique_ptr<tesseltest::TestDialog>> windows;
    for (const Popup& p : popups) {
        auto w = std::make_unique<tesseltest::TestDialog>();
        ASSERT_NE(w->Create(nullptr, p.name, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, CRect(10, 10, 110, 110)), nullptr);
        windows.push_back(std::move(w));
    }
    keyloft::ClosePopups();
    // Posted closes arrive with the next messages; hiding is immediate.
    tesseltest::PumpFor(100);
    for (size_t i = 0; i < std::size(popups); ++i) {
        const Popup& p = popups[i];
        auto& w = *windows[i];
        SCOPED_TRACE(testing::Message() << std::string(p.name, p.name + wcslen(p.name)) << " #" << i);
        if (p.closeW >= 0) {
            EXPECT_EQ(w.Count(WM_CLOSE), 1);
            EXPECT_EQ(w.Count(WM_CLOSE, static_cast<WPARAM>(p.closeW)), 1);
            EXPECT_EQ(w.GetSafeHwnd(), nullptr) << "still open";
        } else {
            EXPECT_EQ(w.Count(WM_CLOSE), 0);
            ASSERT_NE(w.GetSafeHwnd(), nullptr);
            EXPECT_EQ(w.IsWindowVisible() != FALSE, p.closeW == -2);
        }
    }
    // With nothing open it does nothing at all.
    windows.clear();
    keyloft::ClosePopups();
}

// The toolkit's real pop-ups: an open menu's modal run ends without a choice; an
// open combo drop-down leaves the screen without a choice (hidden, it loses
// activation and then closes itself, which its box hears of).
TEST(ClosePopups, EndsARealMenuAndHidesARealComboDropDown) {
    ProgramFolder folder;
    Owner owner;
    ASSERT_NE(owner.Open(CRect(100, 100, 700, 500)), nullptr);
    owner.ShowWindow(SW_SHOW);

    constexpr UINT kMenuMessage = 1825;
    auto* menu = new MenuWnd(&owner);  // deletes itself when its window goes
    ASSERT_TRUE(menu->Create(owner.GetSafeHwnd(), CPoint(300, 300), kMenuMessage));
    menu->AddMenu(L"One", 1, -1);
    menu->AddMenu(L"Two", 2, -1);
    bool menuWasOpen = false;
    owner.RunDuring([&] {
        if (!FindPopup(L"Menu Window")) return false;
        menuWasOpen = true;
        keyloft::ClosePopups();
        return true;
    });
    menu->ShowModal(1);
    EXPECT_TRUE(menuWasOpen);
    EXPECT_EQ(FindPopup(L"Menu Window"), nullptr);
    EXPECT_EQ(owner.Count(kMenuMessage), 0) << "closing is no choice";
    EXPECT_FALSE(owner.gaveUp);

    auto* combo = dynamic_cast<MComboBox*>(owner.CreateControl(L"MComboBox", 40, CRect(20, 20, 220, 50), L"", 1, 1));
    ASSERT_NE(combo, nullptr);
    combo->AddItem(L"First");
    combo->AddItem(L"Second");
    combo->OpenDropDown();
    tesseltest::PumpFor(50);
    HWND dropDown = FindPopup(L"ComboWnd");
    ASSERT_NE(dropDown, nullptr);
    ASSERT_TRUE(IsWindowVisible(dropDown));
    ASSERT_TRUE(combo->IsOpen());
    const int selected = combo->GetCurSel();
    keyloft::ClosePopups();
    EXPECT_FALSE(IsWindowVisible(dropDown)) << "not hidden at once";
    tesseltest::PumpFor(50);
    EXPECT_TRUE(!IsWindow(dropDown) || !IsWindowVisible(dropDown));
    EXPECT_FALSE(combo->IsOpen());
    EXPECT_EQ(combo->GetCurSel(), selected) << "closing is no choice";
}
