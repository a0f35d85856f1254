// The main window as a user meets it: the real data files beside the built
// program, a fresh per-user folder, the virtual keyboard under the device manager
// (or nothing plugged), the real worker thread. The message box and the wait
// dialog are replaced by recorders so that nothing waits for a person.
//
// Every page is written to app-window-<page>-<language>.png for review.
#include "CDeviceCtrl.h"
#include "KeyboardCtrl.h"
#include "MainWindowFixture.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CRect;
using tesseltest::PumpUntil;
namespace W = ::platform;

TEST_F(MainWindow, WithoutAKeyboardTheHomePageSaysSo) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    // The start-up task rescans, finds nothing and says so on the home page.
    EXPECT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000)) << "status line: "
                                                                                     << WideToUtf8(TitleOf(56));
    EXPECT_FALSE(dialog->KeyboardPresent());
    ASSERT_NE(Tabs(), nullptr);
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_EQ(TitleOf(59).rfind(L"Ver: ", 0), 0u);
    // No keyboard: the list of keyboards shows the configured ones, none connected.
    SavePage("home-en");
    ChooseLanguage(2052);
    EXPECT_EQ(TitleOf(56), T(61));
    SavePage("home-zh");
}

TEST_F(MainWindow, TheVirtualKeyboardOpensTheKeyAssignmentPage) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Tabs() && Tabs()->IsVisible() && Tabs()->GetSelectItem() == 1 && Idle() &&
                                       ProfileList() && ProfileList()->GetItemCount() == 3; },
                          60000))
        << "tab " << (Tabs() ? Tabs()->GetSelectItem() : -1) << ", profiles "
        << (ProfileList() ? ProfileList()->GetItemCount() : -1);
    EXPECT_TRUE(dialog->KeyboardPresent());
    EXPECT_EQ(TitleOf(56), T(60));
    EXPECT_EQ(TitleOf(39), T(51));
    EXPECT_EQ(dialog->CurrentPage(), 1);
    // The first start made three profiles named in the UI language.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::wstring(ProfileList()->GetItemText(i)), T(65) + L" " + std::to_wstring(i + 1));
    EXPECT_EQ(ProfileList()->GetCurSel(), 0);
}

TEST_F(MainWindow, EveryPageCanBeVisitedInBothLanguages) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Tabs() && Tabs()->GetSelectItem() == 1 && Idle(); }, 60000));
    // Position, item id's page title text (0: none), the page layout shown.
    const struct {
        int position;
        const char* name;
        int title;
        int layout;
    } pages[] = {{1, "keys", 51, 51}, {2, "macros", 52, 54}, {3, "lighting", 53, 52}, {4, "settings", 56, 55}};
    for (int language : {1033, 2052}) {
        if (language != 1033) ChooseLanguage(language);
        const std::string suffix = language == 1033 ? "-en" : "-zh";
        for (const auto& p : pages) {
            Tabs()->SetSelectItem(p.position);
            PumpUntil([] { return false; }, 50);
            EXPECT_EQ(dialog->CurrentPage(), p.position) << p.name;
            EXPECT_EQ(TitleOf(39), T(p.title)) << p.name;
            ASSERT_NE(dialog->Control(p.layout), nullptr);
            for (int layout = 50; layout <= 55; ++layout)
                EXPECT_EQ(dialog->Control(layout)->IsVisible() != 0, layout == p.layout) << p.name << " " << layout;
            EXPECT_EQ(std::wstring(Tabs()->GetItemInfo(p.position)->title), T(p.title)) << p.name;
            SavePage(p.name + suffix);
        }
        // Back home: the strip goes, the page title is cleared.
        Tabs()->SetSelectItem(0);
        EXPECT_FALSE(Tabs()->IsVisible());
        EXPECT_EQ(TitleOf(39), L"");
        SavePage("home-connected" + suffix);
        // Choosing the keyboard in the device list brings the strip back on page 1.
        dialog->OnMessage(57, TesselUI::kNotifyPress, 0, 0);
        EXPECT_TRUE(Tabs()->IsVisible());
        EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    }
}

// A press on the home page's device button switches to the key page at once; the
// release that follows lands on whatever the key page has under the pointer. It
// belongs to the press, so it selects nothing there.
TEST_F(MainWindow, TheReleaseOfTheDeviceButtonsPressSelectsNoKey) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    auto* view = dialog->Get<TesselUI::KeyboardCtrl>(68);
    auto* devices = dialog->Get<TesselUI::CDeviceCtrl>(57);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(devices, nullptr);
    Tabs()->SetSelectItem(0);
    dialog->OnTabChanged(0);
    dialog->GetPaintManager().Invalidate();
    W::UpdateWindow(dialog->GetSafeHwnd());  // draws the device rows, which places them
    // A point of the device button that has a key under it on the key page.
    TesselUI::CPoint at(-1, -1);
    for (const TesselUI::DeviceItem& item : devices->GetItems()) {
        if (item.state != TesselUI::CDeviceCtrl::kStateConnected) continue;
        CRect row = item.rect;
        row.OffsetRect(devices->GetRect().left, devices->GetRect().top);
        for (TesselUI::KEY_INFO* key : view->GetKeyItems()) {
            CRect k = view->GetKeyClientRect(*key);
            CRect both;
            if (both.IntersectRect(row, k)) at = both.CenterPoint();
        }
    }
    ASSERT_GE(at.x, 0) << "no key lies under the device button";
    const W::LPARAM where = W::MAKELPARAM(at.x, at.y);
    const W::HWND hwnd = dialog->GetSafeHwnd();
    W::SendMessageW(hwnd, W::WM_MOUSEMOVE, 0, where);
    W::SendMessageW(hwnd, W::WM_LBUTTONDOWN, W::MK_LBUTTON, where);
    ASSERT_EQ(Tabs()->GetSelectItem(), 1) << "the press chose the keyboard";
    W::SendMessageW(hwnd, W::WM_MOUSEMOVE, W::MK_LBUTTON, where);
    W::SendMessageW(hwnd, W::WM_LBUTTONUP, 0, where);
    EXPECT_EQ(dialog->Model().keys.selectedKey, 0);
    EXPECT_EQ(view->GetCurrentKeyValue(), 0u);
    // The next click on the key is a click.
    W::SendMessageW(hwnd, W::WM_MOUSEMOVE, 0, where);
    W::SendMessageW(hwnd, W::WM_LBUTTONDOWN, W::MK_LBUTTON, where);
    W::SendMessageW(hwnd, W::WM_LBUTTONUP, 0, where);
    EXPECT_NE(dialog->Model().keys.selectedKey, 0);
}

// When no keyboard answers, the home page says why and what to do, and offers to
// try the program without one; a keyboard that answers needs neither.
TEST_F(MainWindow, TheHomePageSaysWhyNoKeyboardAnswers) {
    struct Case {
        const char* name;
        devicesim::KeyboardSetup setup;
        std::wstring help;  // what the help starts with; empty: no help shown
        bool demoOffered;
    };
    devicesim::KeyboardSetup locked = devicesim::KeyboardSetup::Cable();
    locked.links.front().openable = false;
    const Case cases[] = {
        {"no permission", locked, T(1020), true},
        {"receiver without its keyboard", devicesim::KeyboardSetup::ReceiverUnlinked(), T(1021), true},
        {"nothing plugged", devicesim::KeyboardSetup::Nothing(), L"", true},
        {"connected", devicesim::KeyboardSetup::Cable(), L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devicesim::ScopedVirtualKeyboard kb(c.setup);
        Open();
        auto* help = dynamic_cast<TesselUI::MText*>(dialog->Control(291));
        auto* demo = dialog->Control(292);
        ASSERT_TRUE(help && demo);
        // The start-up detection has shown what it found.
        ASSERT_TRUE(PumpUntil([&] {
            return Idle() && (c.demoOffered ? TitleOf(56) == T(61) : TitleOf(56) == T(60) && Tabs()->IsVisible());
        }, 60000));
        if (c.help.empty()) {
            EXPECT_FALSE(help->IsVisible()) << WideToUtf8(std::wstring(help->GetTitle()));
        } else {
            EXPECT_TRUE(help->IsVisible());
            EXPECT_EQ(std::wstring(help->GetTitle()).rfind(c.help, 0), 0u) << WideToUtf8(std::wstring(help->GetTitle()));
        }
        if (std::string(c.name) == "no permission") {
            const std::wstring text = help->GetTitle();
            EXPECT_NE(text.find(L"udev/70-keyloft.rules' /etc/udev/rules.d/\n"), std::wstring::npos) << WideToUtf8(text);
            SavePage("home-no-permission-en");
        }
        EXPECT_EQ(demo->IsVisible() != 0, c.demoOffered);
        dialog.reset();
        ProfileStore::Instance().Close();
    }
}

// The demo link starts the demo; inside the demo the title says so and no demo
// is offered.
TEST_F(MainWindow, TheDemoIsOfferedAndSaysWhatItIs) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && dialog->Control(292)->IsVisible(); }, 60000));
    SavePage("home-try-demo-en");
    dialog->OnMessage(292, TesselUI::kNotifyClick, 0, 0);
    EXPECT_EQ(demosStarted, 1);
    dialog.reset();
    ProfileStore::Instance().Close();

    demo = true;
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000));
    EXPECT_NE(TitleOf(38).find(L" \u2014 " + T(1023)), std::wstring::npos) << WideToUtf8(TitleOf(38));
    EXPECT_FALSE(dialog->Control(292)->IsVisible()) << "the demo offers no demo";
    SavePage("home-demo-en");
}

TEST_F(MainWindow, ProfileOperationsReachTheKeyboard) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ProfileList() && ProfileList()->GetItemCount() == 3 && Idle(); }, 60000));
    // Add: a fourth profile, selected, its keys uploaded under a wait dialog.
    const std::size_t before = kb->Reports().size();
    dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(ProfileList()->GetItemCount(), 4);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(3)), T(65) + L" 4");
    EXPECT_EQ(ProfileList()->GetCurSel(), 3);
    EXPECT_EQ(waitsShown, 1);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= 1; }, 60000));
    EXPECT_GT(kb->Reports().size(), before);
    // Delete through the message of another process (0x722, 605): the key reset
    // reaches the keyboard and the entry before becomes the selection.
    answer = 1;
    const int resets = kb->State().keyResets;
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgProfileCommand, 0, 605);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, 290);
    EXPECT_EQ(ProfileList()->GetItemCount(), 3);
    EXPECT_EQ(ProfileList()->GetCurSel(), 2);
    EXPECT_EQ(kb->State().keyResets, resets + 1);
    // The Fn switch is a direct setting packet.
    dialog->OnMessage(72, TesselUI::kNotifyClick, 0, 0);
    EXPECT_EQ(kb->State().fnSwitch, 1);
}

// With the program's own wait dialog: adding a profile shows it modally, the
// worker runs the key upload and ends it, and the add returns.
TEST_F(MainWindow, TheWorkerEndsTheRealWaitDialog) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    dialog = std::make_unique<KeyboardDlg>();
    ASSERT_NE(dialog->Create(nullptr, L"Keyloft", W::WS_POPUP, 0, CRect(0, 0, 1280, 720)), nullptr);
    dialog->ShowWindow(W::SW_SHOWNA);
    ASSERT_TRUE(PumpUntil([&] { return ProfileList() && ProfileList()->GetItemCount() == 3 && Idle(); }, 60000));
    const std::size_t mark = kb->Reports().size();
    ASSERT_TRUE(ComesBack([&] { dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0); }, 60000))
        << "the wait dialog was never ended";
    EXPECT_EQ(ProfileList()->GetItemCount(), 4);
    // The dialog ends before the pause after the task; then the queue empties.
    EXPECT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
    EXPECT_TRUE(dialog->IsWindowEnabled());
    EXPECT_GT(kb->Reports().size(), mark) << "the key upload of the new profile reached the keyboard";
}

// With the keyboard gone a profile choice's tasks are dropped; the real wait
// dialog shown for them must end all the same, or the window stays blocked
// behind it with nothing left to end it.
TEST_F(MainWindow, TheWaitDialogEndsWhenTheKeyboardIsGone) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    dialog = std::make_unique<KeyboardDlg>();
    ASSERT_NE(dialog->Create(nullptr, L"Keyloft", W::WS_POPUP, 0, CRect(0, 0, 1280, 720)), nullptr);
    dialog->ShowWindow(W::SW_SHOWNA);
    ASSERT_TRUE(PumpUntil([&] { return ProfileList() && ProfileList()->GetItemCount() == 3 && Idle(); }, 60000));
    kb->Unplug(0);
    DeviceChange(false, "\\\\?\\HID#VID_35C1&PID_4011&MI_02#7&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000));
    // The device list still offers the configured keyboard and its pages.
    dialog->OnMessage(57, TesselUI::kNotifyPress, 0, 0);
    ASSERT_TRUE(ComesBack(
        [&] {
            ProfileList()->SetCurSel(1);
            dialog->OnMessage(67, TesselUI::kNotifyClick, 1, 0);
        },
        60000))
        << "the wait dialog stayed up";
    EXPECT_TRUE(PumpUntil([&] { return Idle() && dialog->IsWindowEnabled(); }, 60000));
}

TEST_F(MainWindow, MessagesAndNotificationsAreRouted) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000));
    // 0x7E6 sets every text again in the current language.
    SetCurrentLanguageId(2052);
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgReloadTexts, 0, 0);
    EXPECT_EQ(std::wstring(Tabs()->GetItemInfo(1)->title), T(51));
    EXPECT_EQ(TitleOf(276), T(153));
    EXPECT_NE(T(51), std::wstring());
    // A tray callback value other than the icon's clicks changes nothing.
    const bool shown = dialog->IsWindowVisible() != 0;
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgTrayCallback, 5, 0);
    EXPECT_EQ(dialog->IsWindowVisible() != 0, shown);
    // A quit message with another value does nothing; 610 ends the window.
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgQuit, 611, 0);
    PumpUntil([] { return false; }, 100);
    EXPECT_NE(dialog->GetSafeHwnd(), nullptr);
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgQuit, kQuitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return dialog->GetSafeHwnd() == nullptr; }, 60000));
}

// Controls that the layout pass leaves out keep an empty place and take no click.
TEST_F(MainWindow, UnplacedControlsHaveNoPlace) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    for (int id : {106, 130, 235, 236, 240, 241, 243, 247, 248, 261, 270, 275}) {
        ASSERT_NE(dialog->Control(id), nullptr) << id;
        EXPECT_TRUE(dialog->Control(id)->GetRect().IsRectEmpty()) << id;
    }
    for (int id : {41, 56, 57, 67, 74, 244, 269, 273, 276, 283}) {
        ASSERT_NE(dialog->Control(id), nullptr) << id;
        EXPECT_FALSE(dialog->Control(id)->GetRect().IsRectEmpty()) << id;
    }
    // The colour sliders and fields start from the colour circle's red.
    auto* red = dynamic_cast<TesselUI::MControlFont*>(dialog->Control(119));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(std::wstring(red->GetTitle()), L"255");
}

}  // namespace
