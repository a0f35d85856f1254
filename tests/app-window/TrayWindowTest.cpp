// The main window in the notification area, with a stand-in tray: the icon as
// the window adds it, what clicks on it do, the close button with its prompt
// (hide to the tray, minimise where there is no tray, quit), the quit paths,
// a host that goes away or comes back, and how a start at log-on shows the
// window.
#include "CCheckButton.h"
#include "FakeTray.h"
#include "MainWindowFixture.h"
#include "app/CloseWindowTipDlg.h"
#include "config/Settings.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using tesseltest::PumpUntil;
namespace fs = std::filesystem;

constexpr W::LPARAM kLeftDown = 0x0201;
constexpr W::LPARAM kLeftDouble = 0x0203;
constexpr W::LPARAM kRightUp = 0x0205;

class TrayWindow : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        adjustDialogs = [this](KeyboardDlg::Dialogs& d) {
            d.makeTray = [this] { return std::make_unique<FakeTray>(tray); };
            if (realPrompt) return;
            d.closePrompt = [this](bool noTray) {
                prompts.push_back(noTray);
                if (promptChoice == 0) return 0;
                WriteSettingValue(L"exit_mode", std::to_wstring(promptChoice));
                return 1;
            };
        };
    }

    // Opens a fresh window with nothing plugged and `exitMode` stored.
    void OpenWith(int exitMode, bool host) {
        dialog.reset();
        tray = FakeTray::Record{};
        tray.hostAvailable = host;
        prompts.clear();
        ReadSettingValue(L"exit_mode");
        WriteSettingValue(L"exit_mode", std::to_wstring(exitMode));
        Open();
        ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 20000));
        popupSweeps = 0;
    }
    W::HWND Hwnd() { return dialog->GetSafeHwnd(); }
    void Post(W::UINT message, W::WPARAM w, W::LPARAM l) { W::PostMessageW(Hwnd(), message, w, l); }
    void Settle() { PumpUntil([] { return false; }, 150); }
    std::wstring CloseTip() { return std::wstring(dialog->Control(41)->GetTooltip()); }
    bool Ended() { return PumpUntil([&] { return dialog->GetSafeHwnd() == nullptr; }, 20000); }

    FakeTray::Record tray;
    std::vector<bool> prompts;  // each prompt shown: whether it was told there is no tray
    int promptChoice = 1;       // what the stand-in prompt stores (0: closed without a choice)
    bool realPrompt = false;
};

TEST_F(TrayWindow, TheIconHasTheSkinPictureAndTheDeviceName) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    OpenWith(0, true);
    EXPECT_TRUE(tray.added);
    EXPECT_EQ(tray.adds, 1);
    EXPECT_EQ(fs::path(tray.picture).filename(), "Keyloft.ico");
    EXPECT_EQ(fs::path(tray.picture).parent_path().filename(), "theme1");
    ASSERT_FALSE(tray.tips.empty());
    EXPECT_EQ(tray.tips.back(), L"Keyloft");
    EXPECT_EQ(CloseTip(), T(171));
    // Without a host the icon is still wanted (a host may come), and the close
    // button says it minimises.
    OpenWith(0, false);
    EXPECT_TRUE(tray.added);
    EXPECT_EQ(CloseTip(), T(1000));
}

// Left press and double click bring a hidden window back; a right click opens
// the menu; anything else under the callback's number (the download's
// percentages once came that way) changes nothing.
TEST_F(TrayWindow, ClicksOnTheIcon) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    OpenWith(1, true);
    struct Case {
        W::LPARAM mouse;
        bool shows;
        bool menu;
    };
    const Case cases[] = {{kLeftDown, true, false}, {kLeftDouble, true, false}, {kRightUp, false, true},
                          {0, false, false},         {45, false, false},         {100, false, false},
                          {0x0202, false, false},    {0x0204, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouse);
        dialog->ShowWindow(W::SW_HIDE);
        const std::size_t menus = tray.menus.size();
        Post(kMsgTrayCallback, 0, c.mouse);
        Settle();
        EXPECT_EQ(dialog->IsWindowVisible() != 0, c.shows);
        EXPECT_FALSE(dialog->IsIconic());
        ASSERT_EQ(tray.menus.size(), menus + (c.menu ? 1 : 0));
        if (c.menu) {
            const auto& rows = tray.menus.back();
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0].command, 200);
            EXPECT_EQ(rows[0].text, T(10));
            EXPECT_EQ(rows[1].command, 100);
            EXPECT_EQ(rows[1].text, T(11));
        }
    }
    // The menu's texts follow the language.
    SetCurrentLanguageId(2052);
    Post(kMsgTrayCallback, 0, kRightUp);
    Settle();
    EXPECT_EQ(tray.menus.back()[1].text, T(11));
    EXPECT_NE(T(11), L"Exit");
    SetCurrentLanguageId(1033);
    EXPECT_NE(Hwnd(), nullptr);
}

// The close button: the first press asks, the choice is kept, "hide" hides to
// the tray or, without one, minimises, "quit" and a prompt closed without a
// choice end the program, with the icon gone.
TEST_F(TrayWindow, TheCloseButtonFollowsTheStoredChoice) {
    enum Outcome { kHidden, kMinimised, kQuit };
    struct Case {
        const char* what;
        int stored;
        bool host;
        int choice;  // what the prompt stores; -1: no prompt may show
        Outcome outcome;
        int storedAfter;
    };
    const Case cases[] = {
        {"first close, hide", 0, true, 1, kHidden, 1},
        {"first close, hide without a tray", 0, false, 1, kMinimised, 1},
        {"first close, quit", 0, true, 2, kQuit, 2},
        {"first close, prompt closed", 0, true, 0, kQuit, 0},
        {"hide chosen before", 1, true, -1, kHidden, 1},
        {"hide chosen before, no tray", 1, false, -1, kMinimised, 1},
        {"quit chosen before", 2, true, -1, kQuit, 2},
    };
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenWith(c.stored, c.host));
        promptChoice = c.choice < 0 ? 1 : c.choice;
        dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
        if (c.choice < 0) {
            EXPECT_TRUE(prompts.empty()) << "asked again";
        } else {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0], !c.host) << "the prompt was not told whether there is a tray";
        }
        EXPECT_EQ(ReadSettingValue(L"exit_mode"), c.storedAfter);
        if (c.outcome == kQuit) {
            EXPECT_FALSE(tray.added) << "the icon stayed";
            EXPECT_EQ(tray.removes, 1);
            EXPECT_TRUE(Ended()) << "the window's run did not end";
            EXPECT_EQ(dialog->ExitCode(), 0);
            continue;
        }
        Settle();
        ASSERT_NE(Hwnd(), nullptr);
        EXPECT_TRUE(tray.added);
        if (c.outcome == kHidden) {
            EXPECT_FALSE(dialog->IsWindowVisible());
            EXPECT_EQ(CloseTip(), T(171));
            // The tray brings it back.
            Post(kMsgTrayCallback, 0, kLeftDown);
            Settle();
            EXPECT_TRUE(dialog->IsWindowVisible());
        } else {
            EXPECT_TRUE(dialog->IsWindowVisible());
            EXPECT_TRUE(dialog->IsIconic());
            EXPECT_EQ(CloseTip(), T(1000));
        }
    }
}

// The tray menu's first command asks again (after closing the pop-ups) and the
// close button's tooltip follows the new choice.
TEST_F(TrayWindow, TheTrayMenuAsksAgainAndTheTooltipFollows) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    OpenWith(1, true);
    EXPECT_EQ(CloseTip(), T(171));
    for (int choice : {2, 1, 2}) {
        SCOPED_TRACE(choice);
        promptChoice = choice;
        const int sweeps = popupSweeps;
        W::SendMessageW(Hwnd(), W::WM_COMMAND, 200, 0);
        EXPECT_EQ(popupSweeps, sweeps + 1) << "the pop-ups were not closed first";
        EXPECT_EQ(ReadSettingValue(L"exit_mode"), choice);
        EXPECT_EQ(CloseTip(), T(choice == 2 ? 172 : 171));
    }
    EXPECT_EQ(prompts.size(), 3u);
    // Closed without a choice, the prompt changes nothing.
    promptChoice = 0;
    W::SendMessageW(Hwnd(), W::WM_COMMAND, 200, 0);
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 2);
    EXPECT_EQ(CloseTip(), T(172));
    EXPECT_NE(Hwnd(), nullptr) << "the tray menu's prompt is no close";
}

// Every quit path takes the icon away, closes the pop-ups and ends the window's
// run with 0; other values of the quit message and other commands do nothing.
TEST_F(TrayWindow, TheQuitPaths) {
    struct Case {
        const char* what;
        W::UINT message;
        W::WPARAM w;
        bool quits;
    };
    const Case cases[] = {
        {"tray menu quit", W::WM_COMMAND, 100, true},
        {"quit message 610", kMsgQuit, kQuitCode, true},
        {"quit message 611", kMsgQuit, 611, false},
        {"another command", W::WM_COMMAND, 101, false},
    };
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenWith(1, true));
        Post(c.message, c.w, 0);
        if (!c.quits) {
            Settle();
            EXPECT_NE(Hwnd(), nullptr);
            EXPECT_TRUE(tray.added);
            EXPECT_EQ(popupSweeps, 0);
            continue;
        }
        EXPECT_TRUE(Ended());
        EXPECT_FALSE(tray.added);
        EXPECT_EQ(tray.removes, 1);
        EXPECT_GE(popupSweeps, 1);
        EXPECT_EQ(dialog->ExitCode(), 0);
        // The program's entry stops the worker next; the icon is not removed twice.
        dialog->StopWorker();
        EXPECT_EQ(tray.removes, 1);
    }
}

// The real prompt, answered by clicks: its "quit" ends the program.
TEST_F(TrayWindow, ThePromptsQuitEndsTheProgram) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    realPrompt = true;
    ASSERT_NO_FATAL_FAILURE(OpenWith(0, true));
    // Clicks the prompt's second choice and its button once it is up.
    int tries = 0;
    std::function<void()> answer = [&] {
        W::HWND h = W::FindWindowW(L"TesselClient", L"CloseWindowTipDlg");
        auto* prompt = h ? dynamic_cast<CloseWindowTipDlg*>(TesselUI::MWindow::FromHandle(h)) : nullptr;
        if (!prompt) {
            if (++tries < 500) W::PostWindowTask(Hwnd(), answer);
            return;
        }
        for (W::UINT id : {CloseWindowTipDlg::kQuitId, CloseWindowTipDlg::kApplyId}) {
            const TesselUI::CRect r = prompt->GetControl(id)->GetRect();
            const W::LPARAM at = W::MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            W::SendMessageW(h, W::WM_MOUSEMOVE, 0, at);
            W::SendMessageW(h, W::WM_LBUTTONDOWN, W::MK_LBUTTON, at);
            W::SendMessageW(h, W::WM_LBUTTONUP, 0, at);
        }
    };
    W::PostWindowTask(Hwnd(), answer);
    dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 2);
    EXPECT_FALSE(tray.added);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(W::FindWindowW(L"TesselClient", L"CloseWindowTipDlg"), nullptr);
}

// The prompt is up when the keyboard is plugged in: the detection's pop-up sweep
// closes it, which is no answer. The program neither quits nor hides, stores
// nothing, and the next close asks again.
TEST_F(TrayWindow, APromptSweptAwayByTheProgramIsNoQuit) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    realPrompt = true;
    ASSERT_NO_FATAL_FAILURE(OpenWith(0, true));
    int tries = 0;
    std::function<void()> sweep = [&] {
        if (!W::FindWindowW(L"TesselClient", L"CloseWindowTipDlg")) {
            if (++tries < 500) W::PostWindowTask(Hwnd(), sweep);
            return;
        }
        ClosePopups();  // as the mode detection does
    };
    W::PostWindowTask(Hwnd(), sweep);
    dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
    Settle();
    ASSERT_NE(dialog->GetSafeHwnd(), nullptr) << "the program quit";
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(ReadSettingValue(L"exit_mode"), 0);
    EXPECT_TRUE(tray.added);
}

// A host that goes away while the window is hidden in it brings the window back
// minimised, where it can be reached; while there is none, "hide" minimises. A
// host that comes back is used again.
TEST_F(TrayWindow, AHostThatGoesAwayDoesNotStrandTheWindow) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    OpenWith(1, true);
    dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
    ASSERT_FALSE(dialog->IsWindowVisible());
    SetHost(tray, false);
    Settle();
    EXPECT_TRUE(dialog->IsWindowVisible()) << "the window stayed hidden in a tray that is gone";
    EXPECT_TRUE(dialog->IsIconic());
    EXPECT_EQ(CloseTip(), T(1000));
    dialog->ShowWindow(W::SW_RESTORE);
    dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
    EXPECT_TRUE(dialog->IsIconic());
    SetHost(tray, true);
    EXPECT_EQ(CloseTip(), T(171));
    dialog->ShowWindow(W::SW_RESTORE);
    dialog->OnMessage(41, TesselUI::kNotifyClick, 0, 0);
    EXPECT_FALSE(dialog->IsWindowVisible());
    // A visible window stays as it is when the host goes.
    Post(kMsgTrayCallback, 0, kLeftDown);
    Settle();
    SetHost(tray, false);
    Settle();
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_FALSE(dialog->IsIconic());
}

// Started at log-on the window stays hidden in the tray, or starts minimised
// where there is none; a normal start shows it.
TEST_F(TrayWindow, HowAStartShowsTheWindow) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    OpenWith(0, true);
    EXPECT_EQ(dialog->StartShowCommand(false), W::SW_SHOW);
    EXPECT_EQ(dialog->StartShowCommand(true), W::SW_HIDE);
    OpenWith(0, false);
    EXPECT_EQ(dialog->StartShowCommand(true), W::SW_SHOWMINIMIZED);
    // The icon that could not be shown at start is still wanted.
    EXPECT_TRUE(tray.added);
}

}  // namespace
