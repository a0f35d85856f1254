// The self-closing popup and the waiting window: a popup closes when another
// window takes activation and reports to its parent with id 0; the waiting
// window moves its animation on every second tick of its timer and reports a
// click on its close button to the owner as message 1524.
#include <gtest/gtest.h>

#include "LoadingWnd.h"
#include "MPopupWnd.h"
#include "PopupFixtures.h"

using namespace popuptest;
using namespace platform;
using tesseltest::PumpUntil;

namespace {

class Drop : public MPopupWnd {
public:
    void InitUI(CRect client) override { initClient = client; }
    void UISize(CRect client) override { sizes.push_back(client); }
    CRect initClient;
    std::vector<CRect> sizes;
};

// A control that hears what its popup reports.
class Listener : public tesseltest::ColourBox {
public:
    using ColourBox::ColourBox;
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override {
        heard.push_back(Note{id, code, w, l});
        return 0;
    }
    std::vector<Note> heard;
};

}  // namespace

TEST(PopupWindow, ReportsToItsParentAndClosesWhenAnotherWindowIsActivated) {
    OwnerDialog owner;
    ASSERT_NE(owner.Open(CRect(100, 100, 400, 300)), nullptr);
    Listener* list = new Listener(&owner, 9, CRect(0, 0, 50, 50), 0);
    owner.GetPaintManager().AddControl(list, 1);
    Drop popup;
    popup.SetParent(list);
    HWND hwnd = popup.Create(owner.GetSafeHwnd(), L"ComboWnd", WS_POPUP, 0, CRect(120, 150, 320, 250));
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(popup.initClient, CRect(0, 0, 200, 100));
    popup.SendMessageToParent(2, 4, 19);
    EXPECT_EQ(list->heard, (std::vector<Note>{{0, 2, 4, 19}}));

    popup.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }));
    tesseltest::PumpFor(50);
    EXPECT_TRUE(IsWindow(hwnd)) << "a popup stays while it is active";
    SetForegroundWindow(owner.GetSafeHwnd());
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
}

TEST(LoadingWindow, AnimatesEverySecondTickAndReportsItsCloseButton) {
    SkinDir skin;
    OwnerDialog owner;
    ASSERT_NE(owner.Open(CRect(100, 100, 500, 400)), nullptr);
    LoadingWnd loading;
    ASSERT_TRUE(loading.CreateDlg(owner.GetSafeHwnd(), CRect(150, 150, 450, 350)));
    EXPECT_EQ(FindWindowW(L"TesselClient", L"Loading Window"), loading.GetSafeHwnd());
    ASSERT_GT(loading.GetFrameCount(), 1) << "the loading animation was not found";
    for (int tick = 0; tick < 6; ++tick) SendMessageW(loading.GetSafeHwnd(), WM_TIMER, LoadingWnd::kFrameTimer, 0);
    EXPECT_EQ(loading.GetFrame(), 3);
    // Wraps to the first frame after the last.
    for (int tick = 0; tick < 2 * (loading.GetFrameCount() - 3); ++tick)
        SendMessageW(loading.GetSafeHwnd(), WM_TIMER, LoadingWnd::kFrameTimer, 0);
    EXPECT_EQ(loading.GetFrame(), 0);

    // The close button sits at the top right; hover, press and release on it.
    const CRect close = loading.GetCloseRect();
    EXPECT_EQ(close.left, 300 - 39);
    EXPECT_EQ(close.top, 10);
    const CPoint c = close.CenterPoint();
    SendMessageW(loading.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(loading.GetCloseState(), 1);
    SendMessageW(loading.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(loading.GetCloseState(), 2);
    SendMessageW(loading.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    ASSERT_TRUE(PumpUntil([&] { return !owner.posted.empty(); }));
    EXPECT_EQ(owner.posted, (std::vector<Posted>{{OwnerDialog::kLoadingClose, 0, 0}}));
    EXPECT_TRUE(IsWindow(loading.GetSafeHwnd())) << "the owner decides whether the wait ends";
    // A press elsewhere released on the button does not count.
    owner.posted.clear();
    SendMessageW(loading.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 150));
    SendMessageW(loading.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    tesseltest::PumpFor(50);
    EXPECT_TRUE(owner.posted.empty());
}
