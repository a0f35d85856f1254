// The built program in a desktop's notification area, on a private X server
// with a window manager and a tray host (trayer), driven by real pointer input:
// the icon docked in the host, the first close asking, "hide" hiding the window
// and the icon bringing it back, the icon's menu (asking again, then quitting
// with 0 and the icon leaving the host), the close button's tooltip following
// the choice; without a host, "hide" minimising and a second start bringing the
// window back; and the autostart entry, written from the settings page,
// starting the program hidden in the tray (minimised without one).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "BuiltProgramOnX.h"
#include "MTabCtrl.h"
#include "MainWindowFixture.h"
#include "app/AutostartEntry.h"
#include "platform/system/InstanceChannel.h"
#include "platform/tray/TrayIcon.h"
#include "support/PrivateX.h"
#include "support/SanitizerSettings.h"

namespace {

using namespace keyloft;
using keyloft_window_test::Eventually;
using keyloft_window_test::Output;
using keyloft_window_test::Slurp;
using keyloft_window_test::UserFolders;
using TesselUI::CPoint;
using TesselUI::CRect;
namespace fs = std::filesystem;

// A window as the X server has it.
struct XWindow {
    std::string id;
    int x = -1, y = -1, w = 0, h = 0;  // absolute
    bool Found() const { return !id.empty(); }
    CPoint Centre() const { return CPoint(x + w / 2, y + h / 2); }
};

class TrayOnX : public keyloft::testing::PrivateXTest {
protected:
    static void SetUpTestSuite() {
        StartServer(1600, 900);
        StartWindowManager();
    }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        PrivateXTest::SetUp();
        if (IsSkipped()) return;
        if (!std::getenv("KEYLOFT_TRAYER") || !*std::getenv("KEYLOFT_TRAYER"))
            GTEST_SKIP() << "no tray host (trayer) installed";
        if (!HasWindowManager()) GTEST_SKIP() << "no window manager (openbox) installed";
        keyloft_window_test::UseBuiltProgram();
    }
    void TearDown() override {
        for (pid_t* pid : {&program_, &tray_}) {
            if (*pid > 0) {
                kill(*pid, SIGKILL);
                waitpid(*pid, nullptr, 0);
                *pid = -1;
            }
        }
        keyloft_window_test::LeaveBuiltProgram();
    }

    // A command line running an X tool on the private server.
    std::string X(const std::string& tool) {
        const char* xdotool = std::getenv("KEYLOFT_XDOTOOL");
        return "DISPLAY=" + Display() + " " + (tool == "xdotool" && xdotool ? std::string(xdotool) : tool) + " ";
    }

    // The tray host along the top edge of the screen.
    void StartTray() {
        const std::string display = Display();
        tray_ = fork();
        if (tray_ == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            const char* trayer = std::getenv("KEYLOFT_TRAYER");
            execl(trayer, trayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                  "--SetDockType", "true", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(Eventually([&] { return Panel().Found(); }, 10000)) << "the tray host did not come up";
    }
    void StopTray() {
        if (tray_ <= 0) return;
        kill(tray_, SIGTERM);
        waitpid(tray_, nullptr, 0);
        tray_ = -1;
    }

    // Starts `program` (the built one unless given) with `args`, as a user does.
    pid_t Start(const fs::path& home, std::vector<std::string> args = {}, std::string program = {}) {
        return keyloft_window_test::StartBuiltProgram(Display(), home, home / "reports.log", std::move(args),
                                                      std::move(program));
    }
    static int WaitFor(pid_t& pid, int ms) { return keyloft_window_test::WaitForExit(pid, ms); }

    XWindow Geometry(const std::string& id) {
        XWindow w;
        std::istringstream lines(Output(X("xwininfo") + "-id " + id + " 2>/dev/null"));
        for (std::string line; std::getline(lines, line);) {
            auto value = [&](const char* key) {
                const auto at = line.find(key);
                return at == std::string::npos ? -1 : std::stoi(line.substr(at + std::strlen(key)));
            };
            if (line.find("Absolute upper-left X:") != std::string::npos) w.x = value("Absolute upper-left X:");
            if (line.find("Absolute upper-left Y:") != std::string::npos) w.y = value("Absolute upper-left Y:");
            if (line.find("  Width:") != std::string::npos) w.w = value("Width:");
            if (line.find("  Height:") != std::string::npos) w.h = value("Height:");
        }
        if (w.x >= 0) w.id = id;
        return w;
    }
    std::string MapState(const std::string& id) {
        std::istringstream lines(Output(X("xwininfo") + "-id " + id + " 2>/dev/null"));
        for (std::string line; std::getline(lines, line);)
            if (line.find("Map State:") != std::string::npos) return line.substr(line.find(':') + 2);
        return "gone";
    }
    bool Viewable(const std::string& id) { return MapState(id) == "IsViewable"; }
    bool Iconic(const std::string& id) {
        return Output(X("xprop") + "-id " + id + " WM_STATE 2>/dev/null").find("Iconic") != std::string::npos;
    }
    // The first window whose name matches `pattern` (xdotool's regular expression).
    std::string ByName(const std::string& pattern) {
        std::istringstream ids(Output(X("xdotool") + "search --name '" + pattern + "' 2>/dev/null"));
        std::string id;
        std::getline(ids, id);
        return id;
    }
    XWindow Panel() {
        std::istringstream ids(Output(X("xdotool") + "search --classname '^panel$' 2>/dev/null"));
        std::string id;
        std::getline(ids, id);
        return id.empty() ? XWindow{} : Geometry(id);
    }
    // Our icon as the host holds it: a window of the program's class below the
    // host's panel.
    XWindow Icon() {
        const XWindow panel = Panel();
        if (!panel.Found()) return {};
        std::istringstream lines(Output(X("xwininfo") + "-id " + panel.id + " -tree 2>/dev/null"));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("(\"keyloft\" \"keyloft\")") == std::string::npos) continue;
            const auto start = line.find("0x");
            return Geometry(line.substr(start, line.find(' ', start) - start));
        }
        return {};
    }
    // The program's windows that are on the screen now, by id.
    std::set<std::string> ShownWindows() {
        std::set<std::string> out;
        std::istringstream ids(Output(X("xdotool") + "search --onlyvisible --class '^keyloft$' 2>/dev/null"));
        for (std::string id; std::getline(ids, id);) out.insert(id);
        return out;
    }
    std::string WindowType(const std::string& id) {
        return Output(X("xprop") + "-id " + id + " _NET_WM_WINDOW_TYPE 2>/dev/null");
    }
    // The tooltip's width while the pointer rests on `at` (0 when none shows).
    int TooltipWidthAt(CPoint at) {
        Input("mousemove " + std::to_string(at.x - 6) + " " + std::to_string(at.y) + " sleep 0.2 mousemove " +
              std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.2 mousemove " +
              std::to_string(at.x + 1) + " " + std::to_string(at.y) + " sleep 0.1");
        int width = 0;
        Eventually(
            [&] {
                for (const std::string& id : ShownWindows())
                    if (WindowType(id).find("TOOLTIP") != std::string::npos) width = Geometry(id).w;
                return width > 0;
            },
            4000);
        Input("mousemove 10 450 sleep 0.3");
        return width;
    }
    void Click(CPoint at, int button = 1) {
        Input("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " sleep 0.25 click " +
              std::to_string(button) + " sleep 0.3");
    }
    // Clicks the icon with `button` and answers the window that opened (a menu).
    XWindow OpenTrayMenu() {
        const std::set<std::string> before = ShownWindows();
        XWindow icon;
        if (!Eventually([&] { return (icon = Icon()).Found(); }, 5000)) {
            ADD_FAILURE() << "no icon in the host: "
                          << Output(X("xwininfo") + "-id " + Panel().id + " -tree 2>/dev/null");
            return {};
        }
        Click(icon.Centre(), 3);
        XWindow menu;
        Eventually(
            [&] {
                for (const std::string& id : ShownWindows())
                    if (!before.count(id) && WindowType(id).find("TOOLTIP") == std::string::npos) menu = Geometry(id);
                return menu.Found();
            },
            5000);
        return menu;
    }
    // The main window, shown or not: xdotool matches names without regard to
    // case, and the icon is called "keyloft", so it is told by its size.
    std::string FindMainWindow() {
        std::istringstream ids(Output(X("xdotool") + "search --name '^Keyloft$' 2>/dev/null"));
        for (std::string id; std::getline(ids, id);)
            if (Geometry(id).w == 1280) return id;
        return {};
    }
    // Start-up talks to the keyboard for a while, with the window disabled
    // during some of it; waits until the keyboard's log has been quiet for a
    // second.
    static void WaitUntilQuiet(const fs::path& home) {
        std::size_t size = 0;
        int quiet = 0;
        Eventually(
            [&] {
                std::error_code ec;
                const std::size_t now = fs::exists(home / "reports.log") ? fs::file_size(home / "reports.log", ec) : 0;
                quiet = now == size && now > 0 ? quiet + 1 : 0;
                size = now;
                return quiet >= 10;
            },
            20000);
    }
    // Waits until the main window shows and answers it.
    std::string MainWindow() {
        std::string id;
        Eventually(
            [&] {
                id = FindMainWindow();
                return !id.empty() && Viewable(id);
            },
            20000);
        return id;
    }
    // The prompt's choice rows and its button, from the prompt's place.
    XWindow Prompt() {
        XWindow p;
        Eventually(
            [&] {
                const std::string id = ByName("^CloseWindowTipDlg$");
                if (!id.empty() && Viewable(id)) p = Geometry(id);
                return p.Found();
            },
            5000);
        return p;
    }
    static CPoint HideChoice(const XWindow& p) { return CPoint(p.x + 100, p.y + 75); }
    static CPoint QuitChoice(const XWindow& p) { return CPoint(p.x + 100, p.y + 110); }
    static CPoint Apply(const XWindow& p) { return CPoint(p.x + 290, p.y + 165); }

    pid_t program_ = -1;
    pid_t tray_ = -1;
};

TEST_F(TrayOnX, TheIconTheCloseChoiceAndTheMenu) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    ASSERT_NO_FATAL_FAILURE(StartTray());
    UserFolders home;
    program_ = Start(home.Root());
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty()) << "the program's window never showed";
    WaitUntilQuiet(home.Root());
    const XWindow window = Geometry(main);

    // The icon docks in the host, drawn: more than a few colours in its square.
    XWindow icon;
    ASSERT_TRUE(Eventually([&] { return (icon = Icon()).Found(); }, 10000)) << "no icon in the tray host";
    EXPECT_GE(icon.w, 16);
    std::set<std::uint32_t> colours;
    ASSERT_TRUE(Screen().Grab());
    for (int y = 0; y < icon.h; ++y)
        for (int x = 0; x < icon.w; ++x) colours.insert(Screen().At(icon.x + x, icon.y + y));
    EXPECT_GT(colours.size(), 8u) << "the icon's square is nearly one colour: nothing drawn";
    {
        const XWindow panel = Panel();
        std::vector<std::uint32_t> strip;
        for (int y = panel.y; y < panel.y + panel.h; ++y)
            for (int x = panel.x; x < panel.x + panel.w; ++x) strip.push_back(Screen().At(x, y));
        EXPECT_TRUE(keyloft::testing::ScreenReader::SavePng(strip, panel.w, panel.h, L"app-window-x11-tray-icon.png"));
    }

    // The close button's tooltip: "hide" before any choice.
    const CPoint close(window.x + window.w - 35, window.y + 35);
    const int hideTip = TooltipWidthAt(close);
    EXPECT_GT(hideTip, 0) << "no tooltip on the close button";

    // The first close asks; its first choice hides the window.
    Click(close);
    XWindow prompt = Prompt();
    ASSERT_TRUE(prompt.Found()) << "the first close did not ask";
    Click(Apply(prompt));
    EXPECT_TRUE(Eventually([&] { return MapState(main) == "IsUnMapped"; }, 5000)) << "the window was not hidden";
    EXPECT_FALSE(Iconic(main)) << "hidden to the tray, not minimised";
    EXPECT_NE(Slurp(home.Root() / "config/Keyloft/settings.ini").find("exit_mode=1"), std::string::npos);
    ASSERT_EQ(WaitFor(program_, 0), -1) << "the program ended";

    // A click on the icon brings it back.
    Click(Icon().Centre());
    EXPECT_TRUE(Eventually([&] { return Viewable(main); }, 5000)) << "the icon did not show the window";

    // The icon's menu: a picture of it, then its first command asks again; the
    // choice "quit" makes the tooltip say so.
    XWindow menu = OpenTrayMenu();
    ASSERT_TRUE(menu.Found()) << "no menu on a right click";
    ASSERT_TRUE(Screen().Grab());
    std::vector<std::uint32_t> pixels;
    for (int y = menu.y - 4; y < menu.y + menu.h + 4; ++y)
        for (int x = menu.x - 4; x < menu.x + menu.w + 4; ++x) pixels.push_back(Screen().At(x, y));
    EXPECT_TRUE(keyloft::testing::ScreenReader::SavePng(pixels, menu.w + 8, menu.h + 8,
                                                        L"app-window-x11-tray-menu.png"));
    Click(CPoint(menu.x + menu.w / 2, menu.y + menu.h / 4));
    prompt = Prompt();
    ASSERT_TRUE(prompt.Found()) << "the menu's first command did not ask";
    Click(QuitChoice(prompt));
    Click(Apply(prompt));
    EXPECT_TRUE(Eventually([&] { return ByName("^CloseWindowTipDlg$").empty() || !Viewable(ByName("^CloseWindowTipDlg$")); }, 5000));
    EXPECT_NE(Slurp(home.Root() / "config/Keyloft/settings.ini").find("exit_mode=2"), std::string::npos);
    const int quitTip = TooltipWidthAt(close);
    EXPECT_GT(quitTip, 0);
    EXPECT_LT(quitTip, hideTip) << "the tooltip did not change to the shorter \"quit\" text";
    ASSERT_EQ(WaitFor(program_, 0), -1) << "the prompt from the menu ended the program";

    // The menu's second command quits: the process ends with 0 and the icon
    // leaves the host.
    menu = OpenTrayMenu();
    ASSERT_TRUE(menu.Found());
    Click(CPoint(menu.x + menu.w / 2, menu.y + 3 * menu.h / 4));
    EXPECT_EQ(WaitFor(program_, 10000), 0);
    EXPECT_TRUE(Eventually([&] { return !Icon().Found(); }, 5000)) << "the icon stayed in the host";
}

// Without a notification area "hide" minimises, and a second start brings the
// window back. A host that appears later gets the icon, and "hide" hides to it;
// when that host goes away, the hidden window comes back minimised.
TEST_F(TrayOnX, WithoutATrayHideMinimises) {
    UserFolders home;
    program_ = Start(home.Root());
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    WaitUntilQuiet(home.Root());
    const XWindow window = Geometry(main);
    Click(CPoint(window.x + window.w - 35, window.y + 35));
    const XWindow prompt = Prompt();
    ASSERT_TRUE(prompt.Found());
    Click(Apply(prompt));
    EXPECT_TRUE(Eventually([&] { return Iconic(main); }, 5000)) << "the window was not minimised";
    EXPECT_NE(Slurp(home.Root() / "config/Keyloft/settings.ini").find("exit_mode=1"), std::string::npos);

    pid_t second = Start(home.Root());
    EXPECT_EQ(WaitFor(second, 10000), 0);
    EXPECT_TRUE(Eventually([&] { return Viewable(main) && !Iconic(main); }, 5000)) << "the second start did not bring it back";

    ASSERT_NO_FATAL_FAILURE(StartTray());
    EXPECT_TRUE(Eventually([&] { return Icon().Found(); }, 10000)) << "a host that came later got no icon";
    Click(CPoint(window.x + window.w - 35, window.y + 35));
    EXPECT_TRUE(Eventually([&] { return MapState(main) == "IsUnMapped" && !Iconic(main); }, 5000))
        << "with a host now, the window was not hidden to it";
    StopTray();
    EXPECT_TRUE(Eventually([&] { return Iconic(main); }, 10000)) << "the window stayed hidden in a tray that went";

    EXPECT_TRUE(keyloft::platform::InstanceChannel::PostMessage(L"Keyloft", {0x69B, 610, 0},
                                                                (home.Root() / "run").string()));
    EXPECT_EQ(WaitFor(program_, 10000), 0);
}

// The settings page's box writes the autostart entry; its command starts the
// program hidden in the tray, or minimised where there is no tray.
TEST_F(TrayOnX, TheAutostartEntryStartsTheProgramHidden) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    // Where the settings tab and the box lie, from the same window laid out here
    // (never shown, and with no icon of its own).
    CPoint settingsTab, box;
    {
        UserFolders own;
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        KeyboardDlg dialog;
        KeyboardDlg::Dialogs quiet;
        quiet.showWait = [] {};
        quiet.endWait = [] {};
        quiet.makeTray = [] { return std::unique_ptr<keyloft::platform::TrayIcon>(); };
        dialog.SetDialogs(quiet);
        ASSERT_NE(dialog.Create(nullptr, L"Keyloft", ::platform::WS_POPUP, 0, CRect(0, 0, 1280, 720)), nullptr);
        auto* tabs = dialog.Get<TesselUI::MTabCtrl>(49);
        ASSERT_TRUE(tesseltest::PumpUntil([&] { return dialog.Queue().Empty() && tabs->GetItemInfo(4)->visible; }, 20000));
        settingsTab = tabs->GetItemInfo(4)->rect.CenterPoint();
        const CRect r = dialog.Control(274)->GetRect();
        box = CPoint(r.left + 10, (r.top + r.bottom) / 2);
        dialog.StopWorker();
    }
    ASSERT_NE(settingsTab.x, 0);

    ASSERT_NO_FATAL_FAILURE(StartTray());
    UserFolders home;
    const fs::path entry = home.Root() / "config/autostart/Keyloft.desktop";
    program_ = Start(home.Root());
    std::string main = MainWindow();
    ASSERT_FALSE(main.empty());
    // The keyboard is found and the pages' tabs show; then the box is ticked.
    WaitUntilQuiet(home.Root());
    XWindow window = Geometry(main);
    Click(CPoint(window.x + settingsTab.x, window.y + settingsTab.y));
    Click(CPoint(window.x + box.x, window.y + box.y));
    ASSERT_TRUE(Eventually([&] { return fs::exists(entry); }, 5000)) << "the box wrote no entry";
    EXPECT_TRUE(keyloft::platform::InstanceChannel::PostMessage(L"Keyloft", {0x69B, 610, 0},
                                                                (home.Root() / "run").string()));
    ASSERT_EQ(WaitFor(program_, 10000), 0);

    // The entry's command, as the desktop runs it at log-on.
    std::string exec;
    {
        std::istringstream lines(Slurp(entry));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
    }
    ASSERT_FALSE(exec.empty());
    const auto space = exec.rfind(' ');
    ASSERT_EQ(exec.substr(space + 1), "--autostart");
    const std::string command = exec.substr(0, space);
    // The installed launcher where the program runs from an installed tree
    // (KEYLOFT_PROGRAM may name one), else the program itself.
    const fs::path programFile = std::getenv("KEYLOFT_PROGRAM");
    const fs::path launcher = (programFile.parent_path() / "../../bin/keyloft").lexically_normal();
    EXPECT_EQ(command, access(launcher.c_str(), X_OK) == 0 ? launcher.string() : programFile.lexically_normal().string());

    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "with a tray" : "without a tray");
        if (!host) StopTray();
        program_ = Start(home.Root(), {"--autostart"}, command);
        if (host) {
            ASSERT_TRUE(Eventually([&] { return Icon().Found(); }, 20000)) << "no icon";
            // Never shown, the window may not even exist on the server yet.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            main = FindMainWindow();
            EXPECT_TRUE(main.empty() || MapState(main) == "IsUnMapped") << "started at log-on, the window showed";
            Click(Icon().Centre());
            EXPECT_FALSE(MainWindow().empty()) << "the icon did not show the window";
        } else {
            EXPECT_TRUE(Eventually(
                [&] {
                    main = FindMainWindow();
                    return !main.empty() && Iconic(main);
                },
                20000))
                << "without a tray the window did not start minimised";
        }
        EXPECT_TRUE(keyloft::platform::InstanceChannel::PostMessage(L"Keyloft", {0x69B, 610, 0},
                                                                    (home.Root() / "run").string()));
        EXPECT_EQ(WaitFor(program_, 10000), 0);
    }
}

}  // namespace
