// Macros as a user makes them in the main window: recording from key events
// (a stand-in key source in place of the keyboard grab), delays edited in the
// step list, renaming through the list's editor, the custom key dialog from the
// key menu, deleting, the action limit; what the virtual keyboard holds is read
// back afterwards. Pictures of the page and the dialog are written for review.
#include <algorithm>
#include <memory>

#include "CEditWindow.h"
#include "CRecordList.h"
#include "KeyboardCtrl.h"
#include "MComboBox.h"
#include "MacroWindowFixture.h"
#include "app/CustomKeyDlg.h"
#include "keys/KeyTiming.h"
#include "platform/system/FileDialog.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;
using tesseltest::PumpUntil;
namespace W = ::platform;

constexpr int kKeyA = 4;
constexpr int kKeyC = 6;

// The events of a long function block: (key code, timing byte) pairs.
std::vector<std::pair<int, int>> BlockEvents(const devicesim::KeyFunctionBlock& b) {
    std::vector<std::pair<int, int>> events;
    for (int i = 0; i < b.eventCount && 5 + 2 * i < static_cast<int>(b.bytes.size()); ++i)
        events.emplace_back(b.bytes[4 + 2 * i], b.bytes[5 + 2 * i]);
    return events;
}

TEST_F(MacroWindow, ARecordedMacroIsEditedRenamedAndPlayedByAKey) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    const int id = OpenNewMacro();
    ASSERT_GT(id, 0);
    EXPECT_EQ(ListText(0), T(331) + L" 1");

    Click(257);  // start recording
    ASSERT_TRUE(feed->running) << "the keyboard is taken";
    EXPECT_TRUE(dialog->MacroRecording());
    EXPECT_FALSE(dialog->Control(49)->IsEnabled()) << "no other page while recording";
    EXPECT_FALSE(dialog->Control(245)->IsEnabled());
    EXPECT_TRUE(dialog->Control(258)->IsVisible() && !dialog->Control(257)->IsVisible());
    // A held A repeats; only its first press counts.
    EXPECT_TRUE(Key('A', 0x1E, false, 1000));
    EXPECT_TRUE(Key('A', 0x1E, false, 1100));
    EXPECT_TRUE(Key('A', 0x1E, true, 1150));
    EXPECT_TRUE(Key('B', 0x30, false, 1300));
    EXPECT_TRUE(Key('B', 0x30, true, 1340));
    EXPECT_EQ(StepList()->GetItemCount(), 4) << "the steps show while recording";
    SavePage("macro-recording");
    Click(258);  // stop
    EXPECT_FALSE(feed->running) << "the keyboard is let go";
    EXPECT_FALSE(dialog->MacroRecording());
    EXPECT_TRUE(dialog->Control(49)->IsEnabled());
    const std::vector<std::tuple<int, int, int>> recorded{{2, 'A', 150}, {3, 'A', 150}, {2, 'B', 40}, {3, 'B', 0}};
    EXPECT_EQ(StoredSteps(id), recorded);

    // A delay typed into the list is stored at once.
    EditDelay(1, L"75");
    EXPECT_EQ(std::get<2>(StoredSteps(id)[1]), 75);

    // A name with a blocked word is refused and the stored name shown again.
    boxes.clear();
    Rename(L"my SB macro");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 33);
    EXPECT_EQ(boxes[0].message, 330);
    EXPECT_EQ(ListText(0), T(331) + L" 1");
    EXPECT_EQ(StoredName(id), L"Macro 1");
    Rename(L"Combo");
    EXPECT_EQ(StoredName(id), L"Combo");
    EXPECT_EQ(ListText(0), L"Combo");

    // The key menu's macro command opens the custom key dialog on key A.
    SelectTab(1);
    ChooseKey(kKeyA);
    customKey = [&](CustomKeyDlg& dlg) {
        EXPECT_EQ(ComboTexts(dlg, CustomKeyDlg::kChoice), std::vector<std::wstring>{L"Combo"});
        EXPECT_EQ(LabelOf(dlg, CustomKeyDlg::kKeyName), L"A");
        SaveDialog(dlg, "custom-key-macro");
        ClickDialog(dlg, CustomKeyDlg::kApply);
        return dlg.Stored() ? 1 : 2;
    };
    MenuCommand(kKeyMenuMacro);
    Settle();
    KeyAssignment row = Row(kKeyA);
    EXPECT_EQ(row.macro_type, 3);
    EXPECT_EQ(row.macro_value, id);
    EXPECT_EQ(row.macro_desc, L"Combo");
    auto block = kb->State().keyFunctionBlocks[{1, kKeyA}];
    EXPECT_EQ(block.repeat, 1);
    const std::vector<std::pair<int, int>> played{{kKeyA, EncodeTiming(false, 150)},
                                                  {kKeyA, EncodeTiming(true, 75)},
                                                  {5, EncodeTiming(false, 40)},
                                                  {5, EncodeTiming(true, 0)}};
    EXPECT_EQ(BlockEvents(block), played);

    // A change to the macro goes to the key that plays it.
    SelectTab(2);
    EditDelay(2, L"99");
    Settle();
    block = kb->State().keyFunctionBlocks[{1, kKeyA}];
    ASSERT_EQ(BlockEvents(block).size(), 4u);
    EXPECT_EQ(BlockEvents(block)[2].second, EncodeTiming(false, 99));
    SetRepeat(L"150");  // corrected to 99, stored and sent
    Settle();
    EXPECT_EQ(TitleOf(250), L"99");
    EXPECT_EQ((kb->State().keyFunctionBlocks[{1, kKeyA}].repeat), 99);
    SavePage("macro-page");

    // Deleting the macro resets the key on the keyboard and removes its row.
    const int heldBefore = Held(kb, kKeyA);
    Click(245);
    Settle();
    EXPECT_EQ(ListCount(), 0);
    EXPECT_NE(heldBefore, 0);
    EXPECT_EQ(Held(kb, kKeyA), 0) << "the key plays its own function again";
    EXPECT_EQ(Row(kKeyA).macro_type, 0) << "no row is left";
    EXPECT_FALSE(dialog->Control(245)->IsEnabled()) << "nothing left to edit";
}

TEST_F(MacroWindow, TheDialogRefusesAnEmptyMacroAndAssignsAShortcut) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    OpenMacroPage();
    Click(244);  // a macro without steps
    SelectTab(1);
    ChooseKey(kKeyC);
    const std::size_t reports = kb->Reports().size();
    int applies = 0;
    customKey = [&](CustomKeyDlg& dlg) {
        ClickDialog(dlg, CustomKeyDlg::kApply);
        ++applies;
        EXPECT_FALSE(dlg.Stored());
        EXPECT_NE(dlg.GetSafeHwnd(), nullptr) << "the dialog stays open for another choice";
        ClickDialog(dlg, CustomKeyDlg::kClose);
        return dlg.Stored() ? 1 : 2;
    };
    boxes.clear();
    MenuCommand(kKeyMenuMacro);
    EXPECT_EQ(applies, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 206);
    EXPECT_EQ(boxes[0].message, 293);
    EXPECT_EQ(Row(kKeyC).macro_type, 0) << "nothing stored";
    Settle();
    EXPECT_EQ(kb->ReportsAfter(reports).size(), 0u) << "nothing sent";

    // The shortcut command: the third function (text 703) is kind 7, value 3.
    customKey = [&](CustomKeyDlg& dlg) {
        auto texts = ComboTexts(dlg, CustomKeyDlg::kChoice);
        EXPECT_EQ(texts.size(), 15u);
        auto* choice = dynamic_cast<TesselUI::MComboBox*>(dlg.GetControl(CustomKeyDlg::kChoice));
        choice->SetCurSel(2);
        SaveDialog(dlg, "custom-key-shortcut");
        ClickDialog(dlg, CustomKeyDlg::kApply);
        return dlg.Stored() ? 1 : 2;
    };
    MenuCommand(kKeyMenuShortcut);
    Settle();
    const KeyAssignment row = Row(kKeyC);
    EXPECT_EQ(row.macro_type, 7);
    EXPECT_EQ(row.macro_value, 3);
    EXPECT_EQ(row.macro_desc, T(703));
    const auto block = kb->State().keyFunctionBlocks[{1, kKeyC}];
    EXPECT_EQ(block.repeat, 1);
    EXPECT_GT(block.eventCount, 0) << "the shortcut's keys are in the keyboard";
}

TEST_F(MacroWindow, TheActionLimitLetsGoOfTheKeyboardBeforeItsBox) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    const int id = OpenNewMacro();
    FillSteps(id, 59);  // one action short of the 60 of this keyboard
    ReselectMacro();
    boxes.clear();
    Click(257);
    ASSERT_TRUE(feed->running);
    EXPECT_TRUE(Key('Q', 0x10, false, 10));
    EXPECT_FALSE(feed->running);
    EXPECT_FALSE(dialog->MacroRecording());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 370);
    EXPECT_EQ(boxes[0].message, 369);
    ASSERT_EQ(keyboardTakenAtBox.size(), 1u);
    EXPECT_FALSE(keyboardTakenAtBox[0]) << "the box came while the keyboard was still taken";
    EXPECT_EQ(StoredSteps(id).size(), 60u);
    EXPECT_EQ(StepList()->GetItemCount(), 60);
    // The stop button is gone with the recording; a start now is refused at once.
    EXPECT_FALSE(dialog->Control(258)->IsVisible());
    Click(257);
    EXPECT_FALSE(feed->running);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(StoredSteps(id).size(), 60u);
}

TEST_F(MacroWindow, TheGrabEndingOrRefusedEndsTheRecordingAndSaysSo) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    const int id = OpenNewMacro();
    Click(257);
    EXPECT_TRUE(Key('A', 0x1E, false, 0));
    boxes.clear();
    feed->ended();  // the display server let go of the keyboard
    EXPECT_FALSE(dialog->MacroRecording());
    EXPECT_TRUE(dialog->Control(49)->IsEnabled());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, 969);
    EXPECT_EQ(StoredSteps(id).size(), 1u) << "what was recorded is kept";

    feed->refuse = true;  // another program holds the keyboard
    Click(257);
    EXPECT_FALSE(dialog->MacroRecording());
    EXPECT_TRUE(dialog->Control(257)->IsVisible());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].message, 968);
    EXPECT_EQ(StoredSteps(id).size(), 1u);
}

TEST_F(MacroWindow, MinimisingWhileRecordingEndsTheRecordingFirst) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    const int id = OpenNewMacro();
    Click(257);
    EXPECT_TRUE(Key('Z', 0x2C, false, 0));
    EXPECT_TRUE(Key('Z', 0x2C, true, 20));
    dialog->OnMessage(42, TesselUI::kNotifyClick, 0, 0);
    EXPECT_FALSE(feed->running);
    EXPECT_FALSE(dialog->MacroRecording());
    EXPECT_EQ(StoredSteps(id).size(), 2u);
}

TEST_F(MacroWindow, PlaySettingsStepEditsAndCopiesAreStoredAtOnce) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    const int id = OpenNewMacro();
    const auto stored = [&] {
        MacroRecord m;
        ProfileStore::Instance().GetMacro(id, m);
        return m;
    };
    Click(253);  // no delays
    EXPECT_EQ(stored().delay_type, 2);
    EXPECT_FALSE(dialog->Control(255)->IsEnabled());
    Click(254);  // a fixed delay, typed into its field
    EXPECT_EQ(stored().delay_type, 3);
    ASSERT_TRUE(dialog->Control(255)->IsEnabled());
    dialog->Get<TesselUI::MEdit>(255)->SetTitle(L"50");
    dialog->OnMessage(255, TesselUI::kNotifyEditClosed, 0, 0);
    EXPECT_EQ(stored().delay_time, 50);
    SetRepeat(L"0");  // corrected to 1
    EXPECT_EQ(TitleOf(250), L"1");
    EXPECT_EQ(stored().play_times, 1);

    // Recorded with the fixed delay: every step but the last waits 50 ms.
    Click(257);
    Key('X', 0x2D, false, 0);
    Key('X', 0x2D, true, 700);
    Key('Y', 0x15, false, 900);
    Click(258);
    const std::vector<std::tuple<int, int, int>> recorded{{2, 'X', 50}, {3, 'X', 50}, {2, 'Y', 0}};
    EXPECT_EQ(StoredSteps(id), recorded);

    // Move the last step up, then down again, then delete the first: each is
    // stored in list order at once and the moved step stays selected.
    StepList()->SetCurSel(2);
    Click(262);
    EXPECT_EQ(StepList()->GetCurSel(), 1);
    EXPECT_EQ(StoredSteps(id), (std::vector<std::tuple<int, int, int>>{{2, 'X', 50}, {2, 'Y', 0}, {3, 'X', 50}}));
    Click(263);
    EXPECT_EQ(StepList()->GetCurSel(), 2);
    EXPECT_EQ(StoredSteps(id), recorded);
    StepList()->SetCurSel(0);
    Click(262);  // the first step cannot move up: nothing changes
    EXPECT_EQ(StoredSteps(id), recorded);
    Click(264);
    EXPECT_EQ(StoredSteps(id), (std::vector<std::tuple<int, int, int>>{{3, 'X', 50}, {2, 'Y', 0}}));
    EXPECT_EQ(StepList()->GetCurSel(), 0);

    // The copy button, and the popup menu's copy of the macro right-clicked.
    Rename(L"Base");
    Click(246);
    ASSERT_EQ(ListCount(), 2);
    EXPECT_EQ(ListText(1), L"Base - 1");
    EXPECT_EQ(StoredSteps(SelectedMacro()), StoredSteps(id));
    MacroRecord copy;
    ProfileStore::Instance().GetMacro(SelectedMacro(), copy);
    EXPECT_EQ(copy.delay_type, 3);
    EXPECT_EQ(copy.delay_time, 50);
    List()->SetCurSel(0);
    dialog->OnMessage(234, TesselUI::kNotifyRightClick, 0, 0);
    ASSERT_EQ(macroMenus.size(), 1u);
    std::vector<int> commands;
    for (const auto& row : macroMenus[0]) commands.push_back(row.command);
    EXPECT_EQ(commands, (std::vector<int>{600, 610, 609, 605, 607, 608}));
    List()->SetCurSel(1);  // another macro selected meanwhile
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 610);
    ASSERT_EQ(ListCount(), 3);
    EXPECT_EQ(ListText(2), L"Base - 2") << "the copy is of the macro right-clicked";
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgMacroMenuChoice, 0, 600);
    EXPECT_EQ(ListText(3), T(331) + L" 1");
}

// The pictures a person looks at: the page with a recorded macro and the
// dialog, in English and in Chinese, and the desktop's file dialog.
TEST_F(MacroWindow, PicturesOfThePageAndTheDialogs) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    for (int language : {1033, 2052}) {
        ChooseLanguage(language);
        OpenMacroPage();
        Click(244);
        Click(257);
        int t = 0;
        for (int vk : {'H', 'E', 'L', 'L', 'O'}) {
            Key(vk, 0, false, t += 90);
            Key(vk, 0, true, t += 60);
        }
        Click(258);
        StepList()->SetCurSel(1);
        const std::string suffix = language == 2052 ? "-zh" : "";
        SavePage("macro-page-recorded" + suffix);
        SelectTab(1);
        ChooseKey(kKeyA);
        customKey = [&](CustomKeyDlg& dlg) {
            SaveDialog(dlg, "custom-key-dialog" + suffix);
            return 2;
        };
        MenuCommand(kKeyMenuMacro);
        keyloft::platform::FileDialogRequest request;
        request.save = true;
        request.title = T(961);
        request.filterCaption = L"Profile";
        request.pattern = L"*.xml";
        EXPECT_TRUE(keyloft::platform::SaveFileDialogPicture(request, "app-window-file-dialog" + suffix + ".png"));
    }
}

}  // namespace

namespace {

// In a Wayland session a recording hears only the keys typed into X11 programs:
// the page says so once a run, before it takes the keyboard; outside one it says
// nothing.
TEST_F(MacroWindow, AWaylandSessionIsToldOnceWhatARecordingHears) {
    for (const bool wayland : {false, true}) {
        SCOPED_TRACE(wayland ? "wayland" : "x11");
        SetWaylandSession(wayland);
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        OpenOnKeysPage();
        OpenMacroPage();
        Click(244);
        for (int round = 0; round < 2; ++round) {
            Click(257);
            ASSERT_TRUE(feed->running);
            Click(258);
        }
        using Boxes = std::vector<std::pair<int, int>>;
        const Boxes expected = wayland ? Boxes{{1024, 1025}} : Boxes{};
        EXPECT_EQ(Told(), expected);
        if (wayland) {
            ASSERT_FALSE(keyboardTakenAtBox.empty());
            EXPECT_FALSE(keyboardTakenAtBox.front()) << "the box came while the keyboard was taken";
        }
        SetWaylandSession(false);
        dialog.reset();
        ProfileStore::Instance().Close();
        keyboardTakenAtBox.clear();
    }
}

}  // namespace
