// The built program on a real X server, started as a user starts it with the
// virtual keyboard (KEYLOFT_SIMULATOR=cable), driven by real pointer input
// (xdotool): a click on a key of the keyboard view and on volume up in the
// function picker must put that key's assignment into the virtual keyboard's
// report log. The places to click are taken from the same window laid out in
// this process (never shown), so they follow the layout files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "CDeviceCtrl.h"
#include "KeyFuncControl.h"
#include "MTabCtrl.h"
#include "KeyboardCtrl.h"
#include "BuiltProgramOnX.h"
#include "MainWindowFixture.h"
#include "platform/system/InstanceChannel.h"
#include "support/PrivateX.h"
#include "support/SanitizerSettings.h"

namespace {

using namespace keyloft;
using keyloft_window_test::Output;
using keyloft_window_test::Slurp;
using keyloft_window_test::UserFolders;
using TesselUI::CPoint;
using TesselUI::CRect;
namespace fs = std::filesystem;
namespace W = ::platform;

constexpr int kKeyA = 4;
constexpr int kVolumeUp = 234;

class ProgramOnX : public keyloft::testing::PrivateXTest {
protected:
    // The server with a window manager where one is installed, as on a desktop
    // (minimising and bringing a window back are its business).
    static void SetUpTestSuite() {
        StartServer(1600, 900);
        StartWindowManager();
    }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        PrivateXTest::SetUp();
        if (IsSkipped()) return;
        keyloft_window_test::UseBuiltProgram();
    }
    void TearDown() override {
        keyloft_window_test::KillProgram(pid_);
        keyloft_window_test::LeaveBuiltProgram();
    }

    // Where key A and the picker's volume up lie in the main window, from the same
    // window laid out here for the virtual keyboard by cable (it is never shown);
    // also the home tab, and a point of the home page's device button that has a
    // key under it on the key page.
    void LayOutHere(CPoint& key, CPoint& volumeUp, CPoint& homeTab, CPoint& deviceButton, int& keyUnderButton) {
        UserFolders own;
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        KeyboardDlg dialog;
        KeyboardDlg::Dialogs quiet;
        quiet.showWait = [] {};
        quiet.endWait = [] {};
        dialog.SetDialogs(quiet);
        ASSERT_NE(dialog.Create(nullptr, L"Keyloft", W::WS_POPUP, 0, CRect(0, 0, 1280, 720)), nullptr);
        auto* view = dialog.Get<TesselUI::KeyboardCtrl>(68);
        auto* picker = dialog.Get<TesselUI::KeyFuncControl>(74);
        ASSERT_TRUE(view && picker);
        ASSERT_TRUE(tesseltest::PumpUntil([&] { return dialog.Queue().Empty() && !view->GetKeyItems().empty(); }, 60000));
        for (TesselUI::KEY_INFO* item : view->GetKeyItems())
            if (static_cast<int>(item->keyValue) == kKeyA) key = view->GetKeyClientRect(*item).CenterPoint();
        for (TesselUI::KeyFuncItem* item : picker->GetItems())
            if (item->data == kVolumeUp) {
                CRect r = item->rect;
                r.OffsetRect(picker->GetRect().left, picker->GetRect().top);
                volumeUp = r.CenterPoint();
            }
        ASSERT_NE(key.x, 0);
        ASSERT_NE(volumeUp.x, 0);
        auto* tabs = dialog.Get<TesselUI::MTabCtrl>(49);
        auto* devices = dialog.Get<TesselUI::CDeviceCtrl>(57);
        ASSERT_TRUE(tabs && devices);
        homeTab = tabs->GetItemInfo(0)->rect.CenterPoint();
        tabs->SetSelectItem(0);
        dialog.ShowWindow(W::SW_SHOWNA);
        dialog.GetPaintManager().Invalidate();
        W::UpdateWindow(dialog.GetSafeHwnd());  // places the device rows
        for (const TesselUI::DeviceItem& item : devices->GetItems()) {
            if (item.state != TesselUI::CDeviceCtrl::kStateConnected) continue;
            CRect row = item.rect;
            row.OffsetRect(devices->GetRect().left, devices->GetRect().top);
            for (TesselUI::KEY_INFO* k : view->GetKeyItems()) {
                CRect both;
                if (both.IntersectRect(row, view->GetKeyClientRect(*k))) {
                    deviceButton = both.CenterPoint();
                    keyUnderButton = static_cast<int>(k->keyValue);
                }
            }
        }
        ASSERT_NE(homeTab.x, 0);
        ASSERT_NE(deviceButton.x, 0) << "no key lies under the device button";
        dialog.StopWorker();
    }

    // Starts the program as a user does; answers its process.
    pid_t Start(const fs::path& home, const fs::path& log) {
        return keyloft_window_test::StartBuiltProgram(Display(), home, log);
    }
    static int WaitFor(pid_t& pid, int ms) { return keyloft_window_test::WaitForExit(pid, ms); }

    pid_t pid_ = -1;
};

TEST_F(ProgramOnX, AKeyGetsVolumeUpByMouseAndASecondStartShowsTheWindow) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    CPoint key, volumeUp, homeTab, deviceButton;
    int keyUnderButton = 0;
    LayOutHere(key, volumeUp, homeTab, deviceButton, keyUnderButton);
    if (HasFatalFailure()) return;

    UserFolders home;
    const fs::path log = home.Root() / "reports.log";
    pid_ = Start(home.Root(), log);

    // The window as the server has it: its id and its place on the screen.
    const std::string xdotool = std::getenv("KEYLOFT_XDOTOOL") ? std::getenv("KEYLOFT_XDOTOOL") : "xdotool";
    const std::string find = "DISPLAY=" + Display() + " " + xdotool +
                             " search --sync --onlyvisible --name '^Keyloft$' getwindowgeometry --shell 2>/dev/null";
    int x = -1, y = -1;
    std::string window;
    auto locate = [&] {
        std::istringstream lines(Output("timeout 2 sh -c \"" + find + "\""));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
            if (line.rfind("WINDOW=", 0) == 0) window = line.substr(7);
        }
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (x < 0 && std::chrono::steady_clock::now() < end) {
        locate();
        if (WaitFor(pid_, 0) != -1) break;
    }
    ASSERT_GE(x, 0) << "the program's window never showed";
    // The desktop gets the program's picture for the window (at 128 x 128).
    const std::string icon = Output("xprop -display " + Display() + " -id " + window +
                                    " -len 12 -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null");
    EXPECT_NE(icon.find("= 128, 128"), std::string::npos) << icon;
    // Start-up talks to the keyboard for a while (versions, refresh); wait until
    // the log has been quiet for a second.
    std::size_t size = 0;
    for (int quiet = 0; quiet < 10 && std::chrono::steady_clock::now() < end + std::chrono::seconds(10);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t now = Slurp(log).size();
        quiet = now == size && now > 0 ? quiet + 1 : 0;
        size = now;
    }
    ASSERT_EQ(Slurp(log).find(" aa 55 cc 33 04 01 04 ea"), std::string::npos);
    // The window manager may have placed the window since it was mapped.
    locate();

    auto at = [&](CPoint p) { return "mousemove " + std::to_string(x + p.x) + " " + std::to_string(y + p.y) + " sleep 0.15 "; };
    Input(at(key) + "click 1 sleep 0.4 " + at(volumeUp) + "click 1");
    bool assigned = false;
    for (int i = 0; i < 100 && !assigned; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Report id 0, framing A, command 0x04: layer 1, key A, volume up.
        assigned = Slurp(log).find(" 00 aa 55 cc 33 04 01 04 ea 00") != std::string::npos;
    }
    if (!assigned && Screen().Grab()) Screen().SavePng(L"app-window-x11-failure.png");
    EXPECT_TRUE(assigned) << "the key packet never reached the keyboard (screen in app-window-x11-failure.png); "
                             "the log ends:\n"
                          << Slurp(log).substr(Slurp(log).size() > 2000 ? Slurp(log).size() - 2000 : 0);

    // A press on the window's background drags the borderless window along (a
    // window manager carries out the move).
    if (HasWindowManager()) {
        locate();
        const int x0 = x, y0 = y;
        const std::string from = std::to_string(x0 + 400) + " " + std::to_string(y0 + 80);
        const std::string to = std::to_string(x0 + 300) + " " + std::to_string(y0 + 40);
        Input("mousemove " + from + " sleep 0.2 mousedown 1 sleep 0.2 mousemove " + to +
              " sleep 0.3 mouseup 1 sleep 0.3");
        locate();
        EXPECT_EQ(x, x0 - 100);
        EXPECT_EQ(y, y0 - 40);

        // Quick clicks on the background, as a light tap on a touchpad makes
        // them, each followed by a move of the pointer: the window stays.
        Input(at(homeTab) + "click 1 sleep 0.4");
        locate();
        const int x1 = x, y1 = y;
        for (int i = 0; i < 3; ++i)
            Input("mousemove " + std::to_string(x1 + 640) + " " + std::to_string(y1 + 180 + 20 * i) +
                  " sleep 0.15 mousedown 1 mouseup 1 sleep 0.3 mousemove " + std::to_string(x1 + 640) + " " +
                  std::to_string(y1 + 260 + 20 * i) + " sleep 0.3");
        // A press whose pointer shakes a few pixels before the release (a tap
        // on a touchpad) is a click too, not a drag.
        Input("mousemove " + std::to_string(x1 + 640) + " " + std::to_string(y1 + 200) +
              " sleep 0.15 mousedown 1 sleep 0.2 mousemove " + std::to_string(x1 + 643) + " " +
              std::to_string(y1 + 203) + " sleep 0.2 mouseup 1 sleep 0.3");
        locate();
        EXPECT_EQ(x, x1) << "a quick click moved the window";
        EXPECT_EQ(y, y1) << "a quick click moved the window";
    }

    // The device button on the home page opens the key page under the pointer;
    // the release of that click selects no key there, so a function picked next
    // is given to no key.
    {
        locate();
        Input(at(homeTab) + "click 1 sleep 0.4 " + at(deviceButton) + "click 1 sleep 0.5 " + at(volumeUp) +
              "click 1 sleep 0.8");
        char packet[32];
        std::snprintf(packet, sizeof packet, " cc 33 04 01 %02x ", keyUnderButton);
        const std::string sent = Slurp(log);
        EXPECT_EQ(sent.find(packet), std::string::npos)
            << "the key under the device button got a function; the log ends:\n"
            << sent.substr(sent.size() > 600 ? sent.size() - 600 : 0);
    }

    // Minimised, it comes back to the screen when the user starts it again; the
    // second start ends at once with 0.
    const std::string state = "xwininfo -display " + Display() + " -id " + window + " 2>/dev/null";
    if (HasWindowManager()) {
        Input("windowminimize --sync " + window);
        EXPECT_EQ(Output(state).find("IsViewable"), std::string::npos) << "the window manager did not minimise it";
    }
    pid_t second = Start(home.Root(), log);
    EXPECT_EQ(WaitFor(second, 10000), 0);
    bool back = false;
    for (int i = 0; i < 50 && !back; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        back = Output(state).find("IsViewable") != std::string::npos;
    }
    EXPECT_TRUE(back) << "the first window stayed minimised";

    // Asked to quit by another process of the user, it ends normally.
    EXPECT_TRUE(keyloft::platform::InstanceChannel::PostMessage(L"Keyloft", {0x69B, 610, 0},
                                                                (home.Root() / "run").string()));
    EXPECT_EQ(WaitFor(pid_, 10000), 0);
}

}  // namespace

namespace {

// The window's place on the screen, or x < 0 while no window of that name shows.
void LocateShown(const std::string& display, int& x, int& y) {
    const std::string xdotool = std::getenv("KEYLOFT_XDOTOOL") ? std::getenv("KEYLOFT_XDOTOOL") : "xdotool";
    x = y = -1;
    std::istringstream lines(Output("DISPLAY=" + display + " " + xdotool +
                                    " search --onlyvisible --name '^Keyloft$' getwindowgeometry --shell 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    }
}

}  // namespace

// Hidden by the program (as the close prompt's "hide" leaves it) the window gives
// its pictures and its backing store back; a second start shows it, and the
// screen shows exactly what it showed before.
TEST_F(ProgramOnX, AWindowHiddenAndShownAgainShowsTheSamePixels) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    UserFolders home;
    const fs::path log = home.Root() / "reports.log";
    setenv("KEYLOFT_HIDE_AFTER_MS", "9000", 1);
    pid_ = Start(home.Root(), log);
    unsetenv("KEYLOFT_HIDE_AFTER_MS");

    int x = -1, y = -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (x < 0 && std::chrono::steady_clock::now() < end && WaitFor(pid_, 0) == -1) LocateShown(Display(), x, y);
    ASSERT_GE(x, 0) << "the program's window never showed";
    // Start-up talks to the keyboard and opens the key page; wait until the log
    // has been quiet for a second (well before the window hides itself).
    std::size_t size = 0;
    for (int quiet = 0; quiet < 10 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t now = Slurp(log).size();
        quiet = now == size && now > 0 ? quiet + 1 : 0;
        size = now;
    }
    LocateShown(Display(), x, y);
    ASSERT_GE(x, 0);
    auto window = [&] {
        std::vector<std::uint32_t> area;
        if (!Screen().Grab()) return area;
        for (int row = 0; row < 720; ++row)
            for (int col = 0; col < 1280; ++col) area.push_back(Screen().At(x + col, y + row));
        return area;
    };
    const std::vector<std::uint32_t> before = window();
    ASSERT_FALSE(before.empty());

    const auto hideBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (x >= 0 && std::chrono::steady_clock::now() < hideBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        LocateShown(Display(), x, y);
    }
    ASSERT_LT(x, 0) << "the window did not hide itself";

    pid_t second = Start(home.Root(), home.Root() / "second.log");
    EXPECT_EQ(WaitFor(second, 20000), 0);
    const auto showBy = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (x < 0 && std::chrono::steady_clock::now() < showBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        LocateShown(Display(), x, y);
    }
    ASSERT_GE(x, 0) << "a second start did not show the window";
    std::vector<std::uint32_t> after;
    std::size_t differing = before.size();
    // Painting follows the map; give it a moment before comparing.
    for (int attempt = 0; attempt < 30 && differing != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = window();
        if (after.size() != before.size()) continue;
        differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
    }
    if (differing != 0) {
        keyloft::testing::ScreenReader::SavePng(before, 1280, 720, L"app-window-x11-before-hide.png");
        keyloft::testing::ScreenReader::SavePng(after, 1280, 720, L"app-window-x11-after-show.png");
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ (app-window-x11-before-hide.png, app-window-x11-after-show.png)";
}
