// What a real desktop does to a window that the toolkit must survive: activation
// moving between windows, key releases that happen elsewhere, lost tick messages,
// controls deleted while registered for ticks, touchpad wheels, size limits and
// window timers that must keep their pace while an animation repaints.
#include <gtest/gtest.h>

#include <chrono>

#include "Fixtures.h"
#include "PaintManager.h"

using namespace tesseltest;
using namespace platform;

namespace {

HWND OpenPopup(TestDialog& d, CRect r, HWND owner = nullptr) {
    HWND h = d.Create(owner, L"TesselClient", WS_POPUP, 0, r);
    if (h) d.GetPaintManager().SetPaintPause(0);
    return h;
}

}  // namespace

// Showing activates, except with the no-activate commands; the window that loses
// activation hears about it, which is what closes menus and drop-downs.
TEST(WindowServices, ShowActivatesUnlessAskedNotTo) {
    TestDialog main, popup, tip;
    ASSERT_NE(OpenPopup(main, CRect(0, 0, 200, 200)), nullptr);
    ASSERT_NE(OpenPopup(popup, CRect(10, 10, 60, 60), main.GetSafeHwnd()), nullptr);
    ASSERT_NE(OpenPopup(tip, CRect(70, 10, 90, 30), main.GetSafeHwnd()), nullptr);
    main.ShowWindow(SW_SHOW);
    PumpFor(20);
    EXPECT_EQ(GetActiveWindow(), main.GetSafeHwnd());
    popup.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), popup.GetSafeHwnd());
    ASSERT_TRUE(PumpUntil([&] { return popup.Count(WM_NCACTIVATE, 1) > 0 && main.Count(WM_NCACTIVATE, 0) > 0; }));
    tip.ShowWindow(SW_SHOWNA);
    PumpFor(20);
    EXPECT_EQ(GetActiveWindow(), popup.GetSafeHwnd());
    EXPECT_EQ(tip.Count(WM_NCACTIVATE, 1), 0);
    EXPECT_TRUE(tip.IsWindowVisible());
    // Activating the main window again deactivates the popup.
    const int before = popup.Count(WM_NCACTIVATE, 0);
    main.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return popup.Count(WM_NCACTIVATE, 0) > before; }));
    EXPECT_EQ(GetActiveWindow(), main.GetSafeHwnd());
}

// Alt pressed here and released in another window (Alt+Tab) must not stay down.
TEST(WindowServices, KeyStateIsClearedWhenFocusLeaves) {
    TestDialog d, other;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 200, 100)), nullptr);
    ASSERT_NE(OpenPopup(other, CRect(300, 0, 400, 100)), nullptr);
    d.ShowWindow(SW_SHOW);
    other.ShowWindow(SW_SHOWNA);
    auto* a = d.Add(1, CRect(0, 0, 50, 50), RGB(1, 1, 1));
    auto* b = d.Add(2, CRect(60, 0, 110, 50), RGB(2, 2, 2));
    a->SetTabStop(TRUE);
    b->SetTabStop(TRUE);
    d.SetFocus();
    PumpFor(20);
    PostMessageW(d.GetSafeHwnd(), WM_SYSKEYDOWN, VK_MENU, 1 | (1 << 29));
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_MENU) < 0; }));
    other.SetFocus();  // the Alt key comes up over there
    PumpFor(30);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    d.SetFocus();
    PumpFor(20);
    d.GetPaintManager().SetFocusControl(a);
    MSG tab{d.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_TRUE(d.GetPaintManager().PreTranslateMessage(&tab));
    EXPECT_EQ(d.GetPaintManager().GetFocusControl(), b);
}

// The Alt+F4 rule of the message loop takes messages without dispatching them; a
// tick message lost that way must not stop the window's animations.
TEST(WindowServices, AnimationSurvivesALostTickMessage) {
    TestDialog d;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 100, 100)), nullptr);
    d.ShowWindow(SW_SHOWNA);
    auto* box = d.Add(1, CRect(0, 0, 10, 10), 0);
    box->SetRunTimer(TRUE);
    box->AddMTimer();
    ASSERT_NE(d.GetPaintManager().SetMTimer(10), 0u);
    ASSERT_TRUE(PumpUntil([&] { return box->ticks >= 1; }));
    // Take the next tick message off the queue and drop it.
    MSG m;
    bool dropped = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!dropped && std::chrono::steady_clock::now() < end) {
        dropped = PeekMessageW(&m, d.GetSafeHwnd(), PaintManager::kTickMessage, PaintManager::kTickMessage,
                               PM_REMOVE) != FALSE;
        if (!dropped) WaitMessageFor(5);
    }
    ASSERT_TRUE(dropped);
    const int ticks = box->ticks;
    EXPECT_TRUE(PumpUntil([&] { return box->ticks > ticks + 2; }, 1500));
}

// A control its owner deletes leaves the animation list and its timers: the
// next tick must not reach freed memory.
TEST(WindowServices, DeletedControlLeavesAnimationListAndTimers) {
    TestDialog d;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 100, 100)), nullptr);
    d.ShowWindow(SW_SHOWNA);
    PaintManager& pm = d.GetPaintManager();
    auto* owned = new ColourBox(&d, 7, CRect(0, 0, 10, 10), 0);
    owned->SetManager(&pm);  // not in the window's lists: its owner deletes it
    owned->SetRunTimer(TRUE);
    owned->AddMTimer();
    ASSERT_TRUE(pm.SetTimer(owned, 1, 5));
    ASSERT_NE(pm.SetMTimer(5), 0u);
    ASSERT_TRUE(PumpUntil([&] { return owned->ticks >= 2; }));
    delete owned;
    EXPECT_FALSE(pm.DeleteFSTimer(owned));
    EXPECT_EQ(pm.GetControlTimerId(owned, 1), 0u);
    EXPECT_TRUE(pm.IsMTimerParked());
    PumpFor(50);
}

// Touchpads send small wheel deltas; they add up to whole notches.
TEST(WindowServices, SmallWheelDeltasAddUpToNotches) {
    TestDialog d;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 100, 100)), nullptr);
    d.ShowWindow(SW_SHOWNA);
    auto* box = d.Add(1, CRect(0, 0, 100, 100), 0);
    box->takesWheel = true;
    Mouse(d, WM_MOUSEMOVE, 50, 50);
    POINT screen{50, 50};
    ClientToScreen(d.GetSafeHwnd(), &screen);
    auto wheel = [&](int delta) {
        SendMessageW(d.GetSafeHwnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16,
                     MAKELPARAM(screen.x, screen.y));
    };
    for (int i = 0; i < 7; ++i) wheel(-15);
    EXPECT_TRUE(box->wheel.empty());
    wheel(-15);  // 8 x 15 = one notch down
    ASSERT_EQ(box->wheel.size(), 1u);
    EXPECT_EQ(box->wheel[0], 1u);
    for (int i = 0; i < 4; ++i) wheel(60);  // two notches up
    ASSERT_EQ(box->wheel.size(), 3u);
    EXPECT_EQ(box->wheel[1], 0u);
    EXPECT_EQ(box->wheel[2], 0u);
    wheel(-360);  // a mouse with three notches at once
    EXPECT_EQ(box->wheel.size(), 6u);
}

// The size limits a window sets reach the window: sizing asks WM_GETMINMAXINFO.
TEST(WindowServices, SizeLimitsHoldWhenTheWindowIsSized) {
    TestDialog d;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 200, 150)), nullptr);
    d.GetPaintManager().SetWindowMaxSize(400, 300);
    d.GetPaintManager().SetWindowMixSize(120, 90);
    struct Case {
        int cx, cy, wantX, wantY;
    } cases[] = {{800, 600, 400, 300}, {10, 10, 120, 90}, {250, 20, 250, 90}, {300, 200, 300, 200}};
    for (const Case& c : cases) {
        d.SetWindowPos(nullptr, 0, 0, c.cx, c.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT r;
        d.GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, c.wantX) << c.cx << "x" << c.cy;
        EXPECT_EQ(r.bottom - r.top, c.wantY) << c.cx << "x" << c.cy;
    }
}

// A control repainting on every 10 ms tick, with the pause after each paint, must
// not hold window timers back: they keep their period within 10 %.
TEST(WindowServices, WindowTimersKeepTimeWhileAnAnimationRepaints) {
    TestDialog d;
    ASSERT_NE(OpenPopup(d, CRect(0, 0, 300, 200)), nullptr);
    d.ShowWindow(SW_SHOWNA);
    d.GetPaintManager().SetPaintPause(15);
    auto* box = d.Add(1, CRect(0, 0, 300, 200), RGB(5, 5, 5));
    box->SetRunTimer(TRUE);
    box->redrawOnTick = true;
    box->AddMTimer();
    ASSERT_NE(d.GetPaintManager().SetMTimer(10), 0u);
    d.SetTimer(500, 50);
    d.SetTimer(501, 200);
    const auto start = std::chrono::steady_clock::now();
    PumpFor(1000);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int fast = static_cast<int>(std::count(d.timerIds.begin(), d.timerIds.end(), 500u));
    const int slow = static_cast<int>(std::count(d.timerIds.begin(), d.timerIds.end(), 501u));
    const double wantFast = secs * 1000.0 / 50.0, wantSlow = secs * 1000.0 / 200.0;
    EXPECT_GE(fast, static_cast<int>(wantFast * 0.9)) << "50 ms timer over " << secs << " s";
    EXPECT_LE(fast, static_cast<int>(wantFast * 1.1) + 1);
    EXPECT_GE(slow, static_cast<int>(wantSlow * 0.9)) << "200 ms timer over " << secs << " s";
    EXPECT_GT(box->ticks, 30);  // the animation kept running too
}
