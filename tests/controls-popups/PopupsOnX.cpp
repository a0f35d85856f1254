// Menus and the balloon tip on a real X server, driven by real pointer input
// (xdotool, through the server's test extension) and checked against what the
// server shows (its screen read back) and the messages the owner received.
// The server is the suite's own Xvfb; where it cannot start the tests are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CHelpButton.h"
#include "MButton.h"
#include "MAirBladder.h"
#include "MenuItem.h"
#include "MenuWnd.h"
#include "controls-popups/PopupFixtures.h"
#include "support/PrivateX.h"

using namespace popuptest;
using namespace platform;
using tesseltest::PumpFor;
using tesseltest::PumpUntil;

namespace {

struct Rgb {
    int r, g, b;
};
Rgb RgbOf(std::uint32_t argb) { return Rgb{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }
bool Near(Rgb a, Rgb b, int tolerance = 10) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class OnX : public keyloft::testing::PrivateXTest {
protected:
    static void SetUpTestSuite() { StartServer(1280, 800); }
    static void TearDownTestSuite() { StopServer(); }
    // Without a server the tests skip; a server whose screen cannot be read fails them.
    void SetUp() override {
        if (Display().empty()) GTEST_SKIP() << "Xvfb could not be started";
        ASSERT_NE(owner.Create(nullptr, L"TesselClient", WS_POPUP, 0, CRect(100, 100, 700, 600)), nullptr);
        ASSERT_EQ(PlatformName(), "xcb");
        owner.GetPaintManager().SetPaintPause(0);
        owner.SetBackColor(RGB(0x20, 0x60, 0x30), RGB(0x20, 0x60, 0x30));  // a green that nothing else uses
        owner.ShowWindow(SW_SHOW);
        ASSERT_TRUE(screen.Ok());
        ASSERT_TRUE(PumpUntil([&] { return ScreenAt(400, 550).g > 0x50; }, 5000)) << "the owner never showed";
    }

    static ::testing::AssertionResult Xdotool(const std::string& args) {
        return keyloft::testing::Xdotool(Display(), args);
    }
    // The server's pixel at a screen point.
    Rgb ScreenAt(int x, int y) {
        if (!screen.Grab()) return Rgb{-1, -1, -1};
        return RgbOf(screen.At(x, y));
    }
    MenuWnd* OpenMenu(CPoint at) {
        auto* menu = new MenuWnd(&owner);
        EXPECT_TRUE(menu->Create(owner.GetSafeHwnd(), at, OwnerDialog::kMenuMessage, L"img_menu_bk.png", 8, 220,
                                 BACK_MODE_FRAME));
        menu->GetPaintManager().SetPaintPause(0);
        menu->AddMenu(L"Restore default", 606, -1);
        menu->AddMenu(L"Disable key", 608, -1);
        menu->AddMenu(L"Assign macro", 607, -1);
        menu->ShowWindow(SW_SHOW);
        return menu;
    }
    // Pumps as the program's modal loop does: each message is offered to the
    // owner's PreTranslateMessage first, which feeds the tooltip its mouse moves.
    template <typename Pred>
    bool PumpAsModal(Pred done, int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG m;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.hwnd == owner.GetSafeHwnd() && owner.PreTranslateMessage(&m)) continue;
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            WaitMessageFor(10);
        }
        return true;
    }
    static HWND MenuWindow() { return FindWindowW(L"TesselClient", L"Menu Window"); }
    static POINT RowOnScreen(MenuWnd* menu, UINT id) {
        POINT p = menu->GetItem(id)->GetRect().CenterPoint();
        ClientToScreen(menu->GetSafeHwnd(), &p);
        return p;
    }

    SkinDir skin;
    OwnerDialog owner;
    keyloft::testing::ScreenReader screen{Display()};
};

}  // namespace

TEST_F(OnX, AMenuRowChosenByMouseReachesTheOwnerAndAClickOutsideChoosesNothing) {
    // Open: the menu takes activation and sits above its owner on the screen.
    MenuWnd* menu = OpenMenu(CPoint(250, 200));
    HWND hwnd = menu->GetSafeHwnd();
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == hwnd; }, 3000)) << "the menu did not take activation";
    const POINT row = RowOnScreen(menu, 608);
    ASSERT_TRUE(PumpUntil([&] { return !Near(ScreenAt(row.x, row.y), Rgb{0x20, 0x60, 0x30}); }, 3000))
        << "the menu is not on the screen over its owner";

    // Hover: the server shows the row's hover fill (the menu's red).
    ASSERT_TRUE(Xdotool("mousemove " + std::to_string(row.x) + " " + std::to_string(row.y)));
    // Probed at the row's right end, clear of its text.
    const int probe = row.x + menu->GetItem(608)->GetRect().Width() / 2 - 8;
    EXPECT_TRUE(PumpUntil([&] { const Rgb c = ScreenAt(probe, row.y); return c.r > 0xC0 && c.g < 0x40; }, 3000))
        << "no hover fill on the screen";
    EXPECT_EQ(menu->GetItem(606)->GetState(), 0);

    // Choose it.
    ASSERT_TRUE(Xdotool("click 1"));
    ASSERT_TRUE(PumpUntil([&] { return !owner.posted.empty() && MenuWindow() == nullptr; }, 3000));
    PumpFor(100);
    EXPECT_EQ(owner.posted, (std::vector<Posted>{{OwnerDialog::kMenuMessage, 0, 608}}));
    EXPECT_TRUE(PumpUntil([&] { return Near(ScreenAt(row.x, row.y), Rgb{0x20, 0x60, 0x30}); }, 3000))
        << "the menu is still on the screen";

    // Another menu, shown modally as the program shows its menus, dismissed by a
    // click on the owner beside it (the owner is disabled meanwhile): no message.
    owner.posted.clear();
    menu = OpenMenu(CPoint(250, 200));
    hwnd = menu->GetSafeHwnd();
    std::atomic<bool> clicked{false}, rescued{false};
    std::thread hand([&] {
        for (int i = 0; i < 300 && GetActiveWindow() != hwnd; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        clicked = Xdotool("mousemove 600 500 click 1");
        // If the click did not close it, end the loop so that the test can fail.
        for (int i = 0; i < 300 && IsWindow(hwnd); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(hwnd)) {
            rescued = true;
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    });
    const int result = menu->ShowModal(1);
    hand.join();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(rescued) << "a click outside did not close the menu";
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowEnabled(owner.GetSafeHwnd()));
    PumpFor(200);
    EXPECT_TRUE(owner.posted.empty());
    EXPECT_TRUE(PumpUntil([&] { return Near(ScreenAt(row.x, row.y), Rgb{0x20, 0x60, 0x30}); }, 3000));
}

TEST_F(OnX, HoveringTheHelpButtonShowsItsBalloon) {
    auto* help = dynamic_cast<CHelpButton*>(
        owner.CreateControl(L"CHelpButton", 5, CRect(400, 60, 420, 80), L"Shows what the page does", 1, 1));
    ASSERT_NE(help, nullptr);
    help->SetImage(L"btn_help.png", 4);
    owner.GetPaintManager().Invalidate();
    PumpFor(100);
    ASSERT_TRUE(Xdotool("mousemove 300 400"));
    PumpFor(100);
    ASSERT_TRUE(Xdotool("mousemove 510 170"));  // the button's middle on the screen
    MAirBladder* balloon = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        balloon = MAirBladder::Of(&owner.GetPaintManager());
        return balloon && balloon->GetSafeHwnd() && IsWindowVisible(balloon->GetSafeHwnd());
    }, 3000)) << "no balloon after hovering";
    EXPECT_EQ(balloon->GetText(), CString(L"Shows what the page does"));
    // On the screen: left of the button, the balloon's own picture (not the owner's green).
    const CRect at = balloon->GetPlacement();
    EXPECT_EQ(at.right, 500);
    int w = 0, h = 0;
    const auto picture = GetWindowPixels(balloon->GetSafeHwnd(), &w, &h);
    ASSERT_EQ(w, at.Width());
    const int px = w / 2, py = 4;
    EXPECT_TRUE(PumpUntil([&] {
        return Near(ScreenAt(at.left + px, at.top + py), RgbOf(picture[std::size_t(py) * w + px]), 24) &&
               !Near(ScreenAt(at.left + px, at.top + py), Rgb{0x20, 0x60, 0x30});
    }, 3000)) << "the balloon is not on the screen";
    // Leaving hides it.
    ASSERT_TRUE(Xdotool("mousemove 300 400"));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(balloon->GetSafeHwnd()); }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return Near(ScreenAt(at.left + px, at.top + py), Rgb{0x20, 0x60, 0x30}); }, 3000));
}

TEST_F(OnX, HoveringAButtonShowsItsTooltip) {
    auto* add = dynamic_cast<MButton*>(owner.CreateControl(L"CImageButton", 61, CRect(200, 300, 230, 330), L"", 1, 1));
    ASSERT_NE(add, nullptr);
    add->SetImage(L"imgbtn_add.png", 4);
    add->SetTooltip(L"Add a profile");
    owner.GetPaintManager().Invalidate();
    ASSERT_TRUE(Xdotool("mousemove 150 150"));
    PumpFor(200);
    // Below the button (screen 300, 400 to 330, 430) and right of it only the owner's green shows.
    auto foreign = [&] {
        int count = 0;
        ScreenAt(0, 0);
        for (int y = 433; y < 500; ++y)
            for (int x = 300; x < 560; ++x)
                if (!Near(RgbOf(screen.At(x, y)), Rgb{0x20, 0x60, 0x30})) ++count;
        return count;
    };
    ASSERT_EQ(foreign(), 0);
    // Onto the button and a pixel further, as a hand on a mouse does: the tooltip
    // starts counting on the moves after its control took it.
    ASSERT_TRUE(Xdotool("mousemove 314 414"));
    PumpAsModal([] { return false; }, 100);
    ASSERT_TRUE(Xdotool("mousemove 315 415"));
    const bool shown = PumpAsModal([&] { return foreign() > 200; }, 4000);
    EXPECT_TRUE(shown) << "no tooltip on the screen";
    if (!shown) {
        ScreenAt(0, 0);
        screen.SavePng(L"controls-popups-tooltip-failure.png");
    }
    EXPECT_EQ(owner.GetPaintManager().GetTooltipText(), CString(L"Add a profile"));
    EXPECT_EQ(owner.GetPaintManager().GetTooltipCtrlID(), 61);
    ASSERT_TRUE(Xdotool("mousemove 150 150"));
    EXPECT_TRUE(PumpAsModal([&] { return foreign() == 0; }, 4000)) << "the tooltip stayed";
}
