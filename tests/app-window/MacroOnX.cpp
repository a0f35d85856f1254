// Recording a macro in the built program on a real X server, with real key
// input (xdotool): while the program records, the keys typed reach the
// recorder and not the client that has the focus (a second client counts what
// it receives); the recorded steps are stored and shown; after the stop, and
// after the program is killed in the middle of a recording, the keys reach that
// client again (the grab is gone).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "MTabCtrl.h"
#include "BuiltProgramOnX.h"
#include "MainWindowFixture.h"
#include "platform/input/InputTestSupport.h"
#include "config/AppPaths.h"
#include "store/ProfileStore.h"
#include "support/PrivateX.h"
#include "support/SanitizerSettings.h"

namespace {

using namespace keyloft;
using keyloft_window_test::Eventually;
using keyloft_window_test::Output;
using keyloft_window_test::UserFolders;
using TesselUI::CPoint;
using TesselUI::CRect;
namespace fs = std::filesystem;
namespace W = ::platform;

class MacroOnX : public keyloft::testing::PrivateXTest {
protected:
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

    // Where the macro tab lies, from the same window laid out here (never shown).
    CPoint MacroTab() {
        UserFolders own;
        KeyboardDlg dialog;
        KeyboardDlg::Dialogs quiet;
        quiet.showWait = [] {};
        quiet.endWait = [] {};
        dialog.SetDialogs(quiet);
        EXPECT_NE(dialog.Create(nullptr, L"Keyloft", W::WS_POPUP, 0, CRect(0, 0, 1280, 720)), nullptr);
        auto* tabs = dialog.Get<TesselUI::MTabCtrl>(49);
        const CPoint at = tabs ? tabs->GetItemInfo(2)->rect.CenterPoint() : CPoint();
        dialog.StopWorker();
        return at;
    }
    pid_t Start(const fs::path& home) { return keyloft_window_test::StartBuiltProgram(Display(), home); }
    // The program window's place on the screen (false when it is not shown).
    bool Locate(int& x, int& y) {
        const std::string xdotool = std::getenv("KEYLOFT_XDOTOOL") ? std::getenv("KEYLOFT_XDOTOOL") : "xdotool";
        std::istringstream lines(Output("timeout 2 sh -c \"DISPLAY=" + Display() + " " + xdotool +
                                        " search --sync --onlyvisible --name '^Keyloft$' getwindowgeometry --shell "
                                        "2>/dev/null\""));
        x = y = -1;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
        }
        return x >= 0;
    }
    // Opens the program's database (made by its first start) in `store`.
    static bool OpenProgramStore(ProfileStore& store) {
        const fs::path dir = DataDirectory();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir / "db", ec)) {
            const std::string name = entry.path().filename().string();
            const std::string tail = "_data_v8.db";
            if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
            const std::string model = name.substr(0, name.size() - tail.size());
            if (store.Open(std::wstring(dir.wstring()), std::wstring(model.begin(), model.end()))) return true;
        }
        return false;
    }
    // The steps stored for the program's first macro: (type, virtual key).
    std::vector<std::pair<int, int>> StoredSteps() {
        std::vector<std::pair<int, int>> out;
        ProfileStore store;
        if (!OpenProgramStore(store)) return out;
        std::vector<MacroRecord> macros;
        store.LoadMacros(macros);
        if (macros.empty()) return out;
        std::vector<MacroStep> steps;
        store.LoadMacroSteps(macros[0].macro_id, steps);
        for (const MacroStep& s : steps) out.emplace_back(s.type, s.value);
        return out;
    }
    bool WindowShown(const std::string& name) {
        const std::string xdotool = std::getenv("KEYLOFT_XDOTOOL") ? std::getenv("KEYLOFT_XDOTOOL") : "xdotool";
        return !Output("DISPLAY=" + Display() + " " + xdotool + " search --onlyvisible --name '^" + name +
                       "$' 2>/dev/null")
                    .empty();
    }

    pid_t pid_ = -1;
};

TEST_F(MacroOnX, KeysGoToTheRecorderNotTheFocusedClientAndComeBackAfter) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    const CPoint tab = MacroTab();
    ASSERT_NE(tab.x, 0);
    UserFolders home;
    pid_ = Start(home.Root());
    int x = -1, y = -1;
    ASSERT_TRUE(Eventually([&] { return Locate(x, y); }, 20000)) << "the program's window never showed";
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up talks to the keyboard
    Locate(x, y);
    auto at = [&](int cx, int cy) {
        return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + cy) + " sleep 0.2 ";
    };
    // The other program, beside the window, with the keyboard focus.
    keyloft::platform::testing::FocusedClient other(Display(), 1450, 780);
    ASSERT_TRUE(other.ok());
    other.Map();
    other.Focus();
    Input("key x sleep 0.2");
    ASSERT_TRUE(Eventually([&] { return other.Presses() == 1; }, 3000)) << "the client does not get keys at all";

    // Macro page, a new macro, start (257 at w-310..w-190, b-60..b-22).
    Input(at(tab.x, tab.y) + "click 1 sleep 0.5 " + at(405, 169) + "click 1 sleep 0.5 " + at(1030, 679) +
          "click 1 sleep 0.8");
    other.Focus();  // the focus goes back to the other client; the grab holds the keys
    Input("key a sleep 0.1 key b sleep 0.1 key c sleep 0.5");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(other.Presses(), 1) << "typed keys reached the focused client while recording";
    if (Screen().Grab()) Screen().SavePng(L"app-window-x11-recording.png");
    // Stop, in the same place (the pointer comes back to it after typing).
    Input(at(1000, 600) + at(1030, 679) + "click 1 sleep 0.8");
    const std::vector<std::pair<int, int>> recorded{{2, 'A'}, {3, 'A'}, {2, 'B'}, {3, 'B'}, {2, 'C'}, {3, 'C'}};
    EXPECT_TRUE(Eventually([&] { return StoredSteps() == recorded; }, 5000)) << StoredSteps().size() << " steps stored";
    // The steps show in the list: the first row's name column has ink, the
    // rows below the sixth have none.
    ASSERT_TRUE(Screen().Grab());
    Screen().SavePng(L"app-window-x11-recorded.png");
    // Text is light on the dark panel.
    const auto ink = [&](int row) {
        int n = 0;
        for (int py = y + 185 + 41 * row; py < y + 215 + 41 * row; ++py)
            for (int px = x + 800; px < x + 860; ++px) {
                const std::uint32_t c = Screen().At(px, py);
                n += ((c >> 16) & 0xFF) > 0xA0 && ((c >> 8) & 0xFF) > 0xA0 && (c & 0xFF) > 0xA0;
            }
        return n;
    };
    EXPECT_GT(ink(0), 10);
    EXPECT_EQ(ink(8), 0);

    other.Focus();
    Input("key d sleep 0.3");
    EXPECT_TRUE(Eventually([&] { return other.Presses() == 2; }, 3000)) << "the grab outlived the stop";

    // Killed while recording: the server drops the dead program's grab.
    Input(at(1000, 600) + at(1030, 679) + "click 1 sleep 0.8");
    other.Focus();
    Input("key e sleep 0.3");
    EXPECT_EQ(other.Presses(), 2) << "the second recording did not take the keyboard";
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Focus();
    Input("key f sleep 0.3");
    EXPECT_TRUE(Eventually([&] { return other.Presses() == 3; }, 3000)) << "the grab outlived the program";
}


// The action limit's message box comes after the keyboard is let go: while it
// is up, keys typed reach the program that has the focus.
TEST_F(MacroOnX, WhileTheLimitsBoxIsUpTheKeysAreFree) {
    ASSERT_NE(std::getenv("KEYLOFT_PROGRAM"), nullptr);
    const CPoint tab = MacroTab();
    UserFolders home;
    pid_ = Start(home.Root());
    int x = -1, y = -1;
    ASSERT_TRUE(Eventually([&] { return Locate(x, y); }, 20000));
    ASSERT_TRUE(Eventually([&] {
        ProfileStore store;
        return OpenProgramStore(store);
    }, 10000));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    {
        // A macro one action short of the 60 of the program's keyboard.
        ProfileStore store;
        ASSERT_TRUE(OpenProgramStore(store));
        MacroRecord m;
        m.name = L"Full";
        m.play_times = 1;
        m.delay_type = 2;
        const int id = store.AddMacroWithSettings(m);
        std::vector<MacroStep> steps;
        for (int i = 0; i < 59; ++i) {
            MacroStep s;
            s.macro_id = id;
            s.type = i % 2 ? 3 : 2;
            s.value = 'Z';
            s.desc = L"Z";
            s.record_index = i;
            steps.push_back(s);
        }
        ASSERT_EQ(store.AddMacroSteps(steps), 59);
    }
    pid_ = Start(home.Root());
    ASSERT_TRUE(Eventually([&] { return Locate(x, y); }, 20000));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Locate(x, y);
    auto at = [&](int cx, int cy) {
        return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + cy) + " sleep 0.2 ";
    };
    // The macro tab, the macro (first row of the list), start, one key.
    Input(at(tab.x, tab.y) + "click 1 sleep 0.5 " + at(200, 150) + "click 1 sleep 0.5 " + at(1030, 679) +
          "click 1 sleep 0.8 key q");
    ASSERT_TRUE(Eventually([&] { return WindowShown("MessageBox"); }, 5000)) << "no box at the limit";
    if (Screen().Grab()) Screen().SavePng(L"app-window-x11-limit.png");
    EXPECT_EQ(StoredSteps().size(), 60u);
    keyloft::platform::testing::FocusedClient other(Display(), 1450, 780);
    ASSERT_TRUE(other.ok());
    other.Map();
    other.Focus();
    Input("key k sleep 0.3");
    EXPECT_TRUE(Eventually([&] { return other.Presses() == 1; }, 3000)) << "the keyboard is still taken under the box";
    EXPECT_TRUE(WindowShown("MessageBox"));
}

}  // namespace
