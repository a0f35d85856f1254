// The toolkit core on a real X server with a window manager, driven by real
// input (xdotool, through the server's test extension) and checked on what the
// server shows, read back from the root window: a control clicked and dragged out
// of the window, an "Edit" child window typed into (letters, Backspace, a
// selection replaced, copy and paste), and the activation moving to another
// window and back as Alt+Tab moves it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "Manager.h"
#include "platform/window/Window.h"
#include "support/PrivateX.h"

using namespace TesselUI;
using namespace tesseltest;
using namespace platform;

namespace {

class CoreOnX : public keyloft::testing::PrivateXTest {
protected:
    static void SetUpTestSuite() {
        StartServer(800, 600);
        StartWindowManager();
    }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        if (Display().empty()) GTEST_SKIP() << "Xvfb could not be started";
        if (!HasWindowManager()) GTEST_SKIP() << "no window manager (set KEYLOFT_OPENBOX to openbox)";
        PrivateXTest::SetUp();
    }

    static std::string At(MWindow& w, int x, int y) { return keyloft::testing::PointerTo(w.GetSafeHwnd(), x, y, "0.1"); }
    // What the server shows (0xRRGGBB) in a client rectangle of a window.
    std::vector<std::uint32_t> Screen(HWND hwnd, CRect r) {
        return PrivateXTest::Screen().ClientArea(hwnd, r.left, r.top, r.Width(), r.Height());
    }
    static int CountOf(const std::vector<std::uint32_t>& px, bool (*pred)(std::uint32_t)) {
        int n = 0;
        for (std::uint32_t p : px) n += pred(p);
        return n;
    }
    static std::wstring Text(HWND h) {
        wchar_t buf[256] = {};
        GetWindowTextW(h, buf, 256);
        return buf;
    }
    static int Changes(TestDialog& d, HWND edit, UINT code) {
        int n = 0;
        for (const auto& m : d.messages)
            n += m.msg == WM_COMMAND && HIWORD(m.w) == code && m.l == reinterpret_cast<LPARAM>(edit);
        return n;
    }

};


bool IsRed(std::uint32_t p) { return p == 0xC80000u; }
bool IsWhite(std::uint32_t p) { return p == 0xFFFFFFu; }
bool IsDark(std::uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

}  // namespace

TEST_F(CoreOnX, ClickDragTypeAndSwitchWindows) {
    TestDialog main;
    ASSERT_NE(main.Create(nullptr, L"core-on-x main", WS_POPUP, 0, CRect(40, 40, 440, 340)), nullptr);
    main.GetPaintManager().SetPaintPause(0);
    main.EnableWndDrag(FALSE);
    auto* button = main.Add(5, CRect(20, 20, 120, 80), RGB(200, 0, 0));
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 20, 120, 300, 28, main.GetSafeHwnd(),
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    main.ShowWindow(SW_SHOW);
    TestDialog other;
    ASSERT_NE(other.Create(nullptr, L"core-on-x other", WS_POPUP, 0, CRect(500, 40, 700, 240)), nullptr);
    other.GetPaintManager().SetPaintPause(0);
    other.ShowWindow(SW_SHOWNA);
    PumpFor(500);

    // The server shows the control where it is, in its colour, and the edit field
    // (white, the platform's own field) as a child inside the window.
    EXPECT_EQ(CountOf(Screen(main.GetSafeHwnd(), CRect(25, 25, 115, 75)), IsRed), 90 * 50);
    EXPECT_EQ(CountOf(Screen(main.GetSafeHwnd(), CRect(130, 25, 200, 75)), IsRed), 0);
    EXPECT_GT(CountOf(Screen(main.GetSafeHwnd(), CRect(22, 122, 318, 146)), IsWhite), 280 * 20);

    // A click: press and release reach the control, which tells its window.
    Input(At(main, 60, 50) + "click 1");
    ASSERT_TRUE(PumpUntil([&] { return button->releases == 1; }));
    EXPECT_EQ(button->presses.size(), 1u);
    // Pressed on the control, dragged out of the window, released outside: the
    // release still comes back to the window, and the control is let go.
    const int upsBefore = main.Count(WM_LBUTTONUP);
    // (A little away from the click, or the press would be a double-click.)
    Input(At(main, 90, 60) + "mousedown 1 sleep 0.1 mousemove 760 560 sleep 0.1 mousemove 765 565 sleep 0.1 mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return main.Count(WM_LBUTTONUP) > upsBefore; }));
    EXPECT_EQ(button->presses.size(), 2u);
    EXPECT_FALSE(main.GetPaintManager().IsButtonDown());
    EXPECT_EQ(GetCapture(), nullptr);

    // Typing into the edit field: letters, Backspace, a selection replaced, copy and paste.
    Input(At(main, 200, 134) + "click 1");
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    Input("type --delay 30 hello");
    Input("key --delay 30 BackSpace");
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"hell"; })) << "got \"" << std::string(Text(edit).begin(), Text(edit).end()) << "\"";
    Input("key --delay 30 shift+Left shift+Left shift+Left");
    Input("type --delay 30 ELP");
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"hELP"; }));
    Input("key --delay 30 ctrl+a ctrl+c End ctrl+v");
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"hELPhELP"; }));
    EXPECT_GE(Changes(main, edit, EN_CHANGE), 8);
    PumpFor(200);
    // The typed text is on the screen, dark on the field's white.
    EXPECT_GT(CountOf(Screen(main.GetSafeHwnd(), CRect(22, 122, 318, 146)), IsDark), 40);

    // Alt goes down here, the window manager activates the other window (as Alt+Tab
    // does), Alt comes up over there: this window loses activation and focus, the
    // edit field is told, and Alt does not stay down here.
    const int deactivations = main.Count(WM_NCACTIVATE, 0);
    Input("keydown alt");
    ASSERT_TRUE(PumpUntil([] { return GetKeyState(VK_MENU) < 0; }));
    Input("search --name 'core-on-x other' windowactivate --sync");
    Input("keyup alt");
    ASSERT_TRUE(PumpUntil([&] { return main.Count(WM_NCACTIVATE, 0) > deactivations; }));
    EXPECT_TRUE(PumpUntil([&] { return Changes(main, edit, EN_KILLFOCUS) > 0; }));
    EXPECT_EQ(GetActiveWindow(), other.GetSafeHwnd());
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // And back: the keyboard goes to the field again, without a stale Alt.
    Input("search --name 'core-on-x main' windowactivate --sync");
    ASSERT_TRUE(PumpUntil([&] { return GetActiveWindow() == main.GetSafeHwnd(); }));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    Input("type --delay 30 z");
    EXPECT_TRUE(PumpUntil([&] { return Text(edit) == L"hELPhELPz"; }));
    EXPECT_EQ(CountOf(Screen(main.GetSafeHwnd(), CRect(25, 25, 115, 75)), IsRed), 90 * 50);
}
