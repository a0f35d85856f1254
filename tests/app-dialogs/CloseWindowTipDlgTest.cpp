// The close prompt as the close button and the tray menu meet it: its controls,
// the choice it opens with, what applying stores, what any other end stores
// (nothing), the first choice where there is no notification area, and how it
// looks in English and Chinese.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCheckButton.h"
#include "DialogsFixture.h"
#include "MButton.h"
#include "MText.h"
#include "app/ClosePopups.h"
#include "app/CloseWindowTipDlg.h"
#include "config/AppPaths.h"
#include "config/Settings.h"

using namespace dialogtest;
using namespace platform;
using keyloft::CloseWindowTipDlg;

namespace {

namespace fs = std::filesystem;

std::wstring Text(int id) { return keyloft::GetLanguageText(keyloft::kDialogSection, id); }

std::wstring TitleOf(MControl* c) {
    auto* f = dynamic_cast<MControlFont*>(c);
    return f ? std::wstring(f->GetTitle()) : L"<none>";
}

bool Checked(CloseWindowTipDlg& prompt, UINT id) {
    auto* radio = dynamic_cast<CRadioButton*>(prompt.GetControl(id));
    return radio && radio->GetCheck();
}

class ClosePrompt : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("keyloft-prompt-" + std::to_string(getpid()));
        fs::create_directories(home_);
        previousConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        keyloft::SetSoftwareName(L"Keyloft");
        ASSERT_NE(owner.Open(CRect(200, 100, 1000, 600)), nullptr);
        owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (previousConfig_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", previousConfig_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    // Stores exit_mode as the program does (the key exists once read).
    static void Store(int mode) {
        keyloft::ReadSettingValue(L"exit_mode");
        keyloft::WriteSettingValue(L"exit_mode", std::to_wstring(mode));
    }
    // Runs the prompt over the owner; `act` runs once it is up, from inside its
    // modal loop, and answers whether it is done.
    int Run(std::function<bool(HWND, CloseWindowTipDlg&)> act, bool noTray = false) {
        owner.RunDuring([act] {
            HWND h = FindPopup(L"CloseWindowTipDlg");
            if (!h) return false;
            auto* prompt = dynamic_cast<CloseWindowTipDlg*>(MWindow::FromHandle(h));
            return prompt && act(h, *prompt);
        });
        return keyloft::ShowCloseWindowTip(owner.GetSafeHwnd(), noTray);
    }
    static void Click(HWND h, MControl* control) {
        ASSERT_NE(control, nullptr);
        const CRect r = control->GetRect();
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(h, WM_MOUSEMOVE, 0, at);
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(h, WM_LBUTTONUP, 0, at);
    }

    ProgramFolder folder{1033};
    Owner owner;
    fs::path home_;
    std::string previousConfig_;
};

// Its window and controls: ids, kinds, texts, places; one radio group.
TEST_F(ClosePrompt, TheWindowAndItsControls) {
    Store(0);
    struct Expected {
        UINT id;
        bool (*isKind)(MControl*);
        int text;
        CRect rect;
    };
    const auto text = [](MControl* c) { return dynamic_cast<MText*>(c) != nullptr; };
    const auto radio = [](MControl* c) { return dynamic_cast<CRadioButton*>(c) != nullptr; };
    const auto button = [](MControl* c) { return dynamic_cast<MButton*>(c) && !dynamic_cast<CCheckButton*>(c); };
    const Expected expected[] = {
        {30, text, 170, CRect(50, 5, 310, 35)},
        {31, radio, 171, CRect(30, 60, 355, 90)},
        {32, radio, 172, CRect(30, 95, 355, 125)},
        {33, button, 22, CRect(240, 150, 340, 180)},
    };
    RECT rect{};
    DWORD exStyle = 0;
    HWND promptOwner = nullptr;
    EXPECT_EQ(Run([&](HWND h, CloseWindowTipDlg& prompt) {
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.id);
            MControl* c = prompt.GetControl(e.id);
            if (!c) {
                ADD_FAILURE() << "no control " << e.id;
                continue;
            }
            EXPECT_TRUE(e.isKind(c));
            EXPECT_EQ(TitleOf(c), Text(e.text));
            EXPECT_EQ(c->GetRect(), e.rect);
        }
        for (UINT id : {31u, 32u}) {
            auto* radio = dynamic_cast<CRadioButton*>(prompt.GetControl(id));
            EXPECT_TRUE(radio && radio->GetGroupName() == L"exit_mode") << id;
        }
        rect = WindowRect(h);
        exStyle = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
        promptOwner = GetWindow(h, GW_OWNER);
        PostMessageW(h, WM_CLOSE, 0, 0);
        return true;
    }), 0);
    EXPECT_EQ(rect.right - rect.left, 360);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "the prompt is not top-most";
    EXPECT_EQ(promptOwner, owner.GetSafeHwnd());
    EXPECT_FALSE(owner.gaveUp);
}

// It opens with the stored choice (the first one when none is stored yet) and
// stores what is checked when its button is pressed.
TEST_F(ClosePrompt, OpensWithTheStoredChoiceAndStoresTheAppliedOne) {
    struct Case {
        int stored;
        UINT checkedAtOpen;
        UINT click;  // 0: apply what is checked
        int storedAfter;
    };
    const Case cases[] = {
        {0, 31, 0, 1}, {1, 31, 0, 1}, {2, 32, 0, 2}, {0, 31, 32, 2}, {2, 32, 31, 1}, {7, 31, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " clicking " << c.click);
        Store(c.stored);
        bool seen = false;
        const int answer = Run([&](HWND h, CloseWindowTipDlg& prompt) {
            seen = true;
            EXPECT_TRUE(Checked(prompt, c.checkedAtOpen));
            EXPECT_FALSE(Checked(prompt, c.checkedAtOpen == 31 ? 32 : 31));
            if (c.click) {
                Click(h, prompt.GetControl(c.click));
                EXPECT_TRUE(Checked(prompt, c.click));
                EXPECT_FALSE(Checked(prompt, c.click == 31 ? 32 : 31)) << "the group kept two checks";
            }
            Click(h, prompt.GetControl(CloseWindowTipDlg::kApplyId));
            return true;
        });
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(keyloft::ReadSettingValue(L"exit_mode"), c.storedAfter);
        EXPECT_EQ(FindPopup(L"CloseWindowTipDlg"), nullptr) << "the prompt outlived its choice";
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    EXPECT_FALSE(owner.gaveUp);
}

// Ended without its button (the pop-up sweep, a close, destroyed), it stores
// nothing, even with another choice clicked; the sweep is told apart (-1) so
// that the close which asked is dropped instead of taken for "quit".
TEST_F(ClosePrompt, EndedWithoutItsButtonItStoresNothing) {
    struct End {
        std::function<bool(HWND, CloseWindowTipDlg&)> act;
        int answer;
    };
    const End ends[] = {
        {[](HWND h, CloseWindowTipDlg& p) {
             Click(h, p.GetControl(32));
             keyloft::ClosePopups();
             return true;
         },
         -1},
        {[](HWND h, CloseWindowTipDlg&) { return PostMessageW(h, WM_CLOSE, 1, 0) != FALSE; }, 0},
        {[](HWND h, CloseWindowTipDlg&) { return DestroyWindow(h) != FALSE; }, 0},
    };
    for (const auto& end : ends) {
        Store(0);
        EXPECT_EQ(Run(end.act), end.answer);
        EXPECT_EQ(keyloft::ReadSettingValue(L"exit_mode"), 0);
    }
    EXPECT_FALSE(owner.gaveUp);
}

// Where there is no notification area the first choice says that the window
// will be minimised, and still stores "hide" (1).
TEST_F(ClosePrompt, WithoutANotificationAreaTheFirstChoiceMinimises) {
    Store(0);
    std::wstring first;
    EXPECT_EQ(Run(
                  [&](HWND h, CloseWindowTipDlg& prompt) {
                      first = TitleOf(prompt.GetControl(31));
                      Click(h, prompt.GetControl(CloseWindowTipDlg::kApplyId));
                      return true;
                  },
                  true),
              1);
    EXPECT_EQ(first, Text(1000));
    EXPECT_NE(Text(1000), Text(171));
    EXPECT_EQ(keyloft::ReadSettingValue(L"exit_mode"), 1);
}

// Pictures in English and Chinese, with and without a notification area, for
// judging by eye (app-dialogs-close-prompt-<language>[-no-tray].png in the build
// folder). The checks: the picture is the prompt's size, opaque in the middle,
// the checked and the unchecked box differ, and the button stands out.
TEST_F(ClosePrompt, PicturesInEnglishAndChinese) {
    struct Shot {
        int language;
        bool noTray;
    };
    for (const Shot s : {Shot{1033, false}, Shot{2052, false}, Shot{1033, true}, Shot{2052, true}}) {
        SCOPED_TRACE(testing::Message() << s.language << (s.noTray ? " without a tray" : ""));
        ProgramFolder language(s.language);
        Store(0);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        const std::string path = "app-dialogs-close-prompt-" + std::to_string(s.language) +
                                 (s.noTray ? "-no-tray" : "") + ".png";
        Run(
            [&](HWND hwnd, CloseWindowTipDlg&) {
                UpdateWindow(hwnd);
                pixels = GetWindowPixels(hwnd, &w, &h);
                if (pixels.empty()) return false;  // not painted yet
                SaveWindowImage(hwnd, path);
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
                return true;
            },
            s.noTray);
        ASSERT_EQ(w, 360);
        ASSERT_EQ(h, 200);
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
        EXPECT_EQ(at(180, 140) >> 24, 0xFFu) << "the background is not opaque in the middle";
        // The radio boxes sit at the left of their rows, vertically centred.
        bool boxesDiffer = false;
        for (int dx = 0; dx < 20 && !boxesDiffer; ++dx)
            for (int dy = -6; dy <= 6 && !boxesDiffer; ++dy)
                boxesDiffer = at(32 + dx, 75 + dy) != at(32 + dx, 110 + dy);
        EXPECT_TRUE(boxesDiffer) << "the checked and the unchecked choice look the same";
        EXPECT_NE(at(290, 165), at(200, 165)) << "no button drawn";
    }
}

}  // namespace
