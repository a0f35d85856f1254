// Profile work as a user does it in the main window, with the virtual keyboard on
// the cable: quick profile switches, unplugging while tasks wait, restoring the
// defaults, the profile limit, a language change and refused names. What the
// keyboard received is read back and compared with what the store holds.
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CEditWindow.h"
#include "KeyLayerButton.h"
#include "MainWindowFixture.h"
#include "base/DeviceTask.h"
#include "config/Settings.h"
#include "device/CommandPacket.h"
#include "keys/KeyFunction.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CRect;
using tesseltest::PumpUntil;
namespace W = ::platform;
namespace fs = std::filesystem;

constexpr int kKeyA = 4;

// The name the device watcher gives the command interface of the keyboard's cable.
const std::string kCableInterface =
    "\\\\?\\HID#VID_35C1&PID_4011&MI_02#7&1A2B3C4D&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}";

// What the keyboard was sent on the cable from report `first` on, one line per
// command, without the status and battery queries of the idle passes:
// "reset", "restore", "key <layer + 1> <key> <value>", "light <brightness - 1>",
// "box" (the light box's settings), else "command <code>" or "other".
std::vector<std::string> Sent(devicesim::ScopedVirtualKeyboard& kb, std::size_t first) {
    constexpr std::size_t c = 1 + CommandOffset(Framing::A);  // after the report id
    std::vector<std::string> out;
    for (const auto& r : kb->ReportsAfter(first)) {
        const auto& b = r.bytes;
        if (r.kind != devicesim::ReportKind::Out || b.size() < c + 4 || b[1] != kHeader0 || b[2] != kHeader1 ||
            b[3] != kHeader2 || b[4] != kHeaderA) {
            out.push_back("other");
            continue;
        }
        switch (b[c]) {
        case cmd::kStatus: break;
        case cmd::kKeyReset: out.push_back("reset"); break;
        case cmd::kRestoreDefaults: out.push_back("restore"); break;
        case cmd::kKeyAssignment:
            out.push_back("key " + std::to_string(b[c + 1]) + " " + std::to_string(b[c + 2]) + " " +
                          std::to_string(b[c + 3]));
            break;
        case cmd::kLighting:
            out.push_back((b[c + 1] & 0x80) ? std::string("box") : "light " + std::to_string(b[c + 2]));
            break;
        default: out.push_back("command " + std::to_string(b[c])); break;
        }
    }
    return out;
}

std::vector<std::wstring> StoredNames() {
    std::vector<ProfileRecord> records;
    ProfileStore::Instance().LoadProfiles(records);
    std::vector<std::wstring> names;
    for (const ProfileRecord& r : records) names.push_back(r.name);
    return names;
}

class ProfileFlow : public MainWindow {
protected:
    // A click on a profile of the list, as the list reports it.
    void Choose(int row) {
        ProfileList()->SetCurSel(row);
        dialog->OnMessage(67, TesselUI::kNotifyClick, static_cast<W::WPARAM>(row), 0);
    }
    int ProfileAt(int row) { return static_cast<int>(ProfileList()->GetItemData(row)); }
    // Key A of the profile at `row` sends key `value`; false when the store refused.
    bool KeyAOf(int row, int value, int layer = 0) {
        KeyAssignment key;
        key.profile = ProfileAt(row);
        key.fn_layer = layer;
        key.key_code = kKeyA;
        key.macro_type = kKindKey;
        key.macro_value = value;
        return ProfileStore::Instance().SaveKeyAssignment(key) != 0;
    }
    // The profile at `row` lights the page's mode at `brightness`; false when the
    // store refused.
    bool BrightnessOf(int row, int brightness) {
        ProfileStore& store = ProfileStore::Instance();
        LightSetting light;
        const bool stored = store.GetLightSetting(ProfileAt(row), dialog->Model().lightingMode, light);
        light.profile = ProfileAt(row);
        light.mode = dialog->Model().lightingMode;
        light.brightness = brightness;
        return stored ? store.UpdateLightSetting(light.profile, light.mode, light) : store.AddLightSetting(light) != 0;
    }
    std::vector<std::wstring> ListTexts(TesselUI::DListBox* list) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list->GetItemCount(); ++i) texts.emplace_back(list->GetItemText(i));
        return texts;
    }
    // The rename button opens the list's editor over the selected row; the text is
    // typed into it and the editor closed, which reports the end of the edit.
    void RenameSelected(const std::wstring& typed) {
        dialog->OnMessage(63, TesselUI::kNotifyClick, 0, 0);
        TesselUI::CEditWindow* editor = ProfileList()->GetEditWindow();
        ASSERT_NE(editor, nullptr) << "the rename button opened no editor";
        ASSERT_TRUE(editor->IsShown());
        W::SetWindowTextW(editor->GetSafeHwnd(), typed.c_str());
        ProfileList()->HideEdit(TesselUI::TRUE);
    }
    // Waits until the queued tasks have run.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000)) << dialog->Queue().Size() << " tasks left";
    }

};

// Three profiles chosen one after the other without waiting: the six tasks run in
// the order queued, each switch brings a fresh wait dialog and the worker ends one
// after every task. Each upload sends the profile it was queued for, whole, so the
// keyboard ends with the last choice and never holds a mix of two profiles.
TEST_F(ProfileFlow, QuickSwitchesRunInOrderAndLeaveTheLastChoice) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    // Key A sends another key in each profile (30, 31, 32), and each profile's
    // lighting has its own brightness (2, 3, 4) in the mode the lighting page holds.
    ProfileStore& store = ProfileStore::Instance();
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(KeyAOf(row, 30 + row));
        ASSERT_TRUE(BrightnessOf(row, 2 + row));
    }
    LightSetting box;
    ASSERT_TRUE(store.GetLightSetting(999, dialog->Model().lightBoxMode, box)) << "the light box's settings";
    box.brightness = 4;
    ASSERT_TRUE(store.UpdateLightSetting(999, box.mode, box));

    const std::size_t mark = kb->Reports().size();
    const int shown = waitsShown, ended = waitsEnded;
    for (int row : {1, 0, 2}) Choose(row);
    EXPECT_EQ(dialog->Queue().Snapshot(),
              (std::vector<int>{kTaskUploadKeys, kTaskSendLightingAndLightBox, kTaskUploadKeys,
                                kTaskSendLightingAndLightBox, kTaskUploadKeys, kTaskSendLightingAndLightBox}));
    EXPECT_EQ(waitsShown, shown + 3) << "each switch shows a new wait dialog";
    EXPECT_TRUE(waitOpen);

    bool disabledSeen = false;
    ASSERT_TRUE(PumpUntil([&] {
        disabledSeen = disabledSeen || !dialog->IsWindowEnabled();
        return Idle() && waitsEnded >= ended + 6;
    }, 60000)) << dialog->Queue().Size() << " tasks left, " << waitsEnded - ended << " waits ended";
    EXPECT_EQ(waitsEnded, ended + 6);
    EXPECT_FALSE(waitOpen);
    EXPECT_TRUE(disabledSeen) << "the window is disabled while a task runs";
    EXPECT_TRUE(dialog->IsWindowEnabled());

    const std::vector<std::string> expected = {"reset", "key 1 4 31", "light 2", "box",
                                               "reset", "key 1 4 30", "light 1", "box",
                                               "reset", "key 1 4 32", "light 3", "box"};
    EXPECT_EQ(Sent(kb, mark), expected);
    EXPECT_EQ(kb->State().keyAssignments[std::pair(1, kKeyA)], 32);
    EXPECT_EQ(kb->State().lighting.brightness, 3);
    EXPECT_EQ(ProfileList()->GetCurSel(), 2);
    EXPECT_EQ(store.GetActiveProfile(), ProfileAt(2));
}

// A profile clicked twice (a double click, or a second click while the first
// upload runs) is chosen once: the second click finds it current and sends nothing.
TEST_F(ProfileFlow, TheCurrentProfileClickedAgainIsNotSentAgain) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const std::size_t mark = kb->Reports().size();
    Choose(1);
    Choose(1);
    Settle();
    EXPECT_EQ(Sent(kb, mark), (std::vector<std::string>{"reset", "light 3", "box"}));
    EXPECT_EQ(waitsShown, 1);
}

// The keyboard goes while tasks wait: the first upload meets the vanished
// interface and stops, the home page shows with no wait dialog left and the
// window enabled. Tasks queued while it is away are dropped, not kept for its
// return; what comes back is one upload of the profile current then.
TEST_F(ProfileFlow, UnpluggingWithTasksPendingDropsThem) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    ASSERT_TRUE(KeyAOf(0, 30));
    Choose(1);
    Choose(2);
    ASSERT_EQ(dialog->Queue().Size(), 4u);
    kb->Unplug(0);
    DeviceChange(false, kCableInterface);
    EXPECT_EQ(dialog->Queue().Snapshot().back(), kTaskRemoval);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000)) << WideToUtf8(TitleOf(56));
    EXPECT_FALSE(dialog->KeyboardPresent());
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_TRUE(dialog->IsWindowEnabled());
    EXPECT_FALSE(waitOpen) << "a wait dialog stayed open";
    EXPECT_GE(popupSweeps, 1);

    // Still unplugged: the choice is stored and shown, its tasks are dropped and
    // the wait dialog shown for them is ended all the same (nothing else would).
    const int ended = waitsEnded;
    Choose(0);
    Settle();
    EXPECT_EQ(ProfileStore::Instance().GetActiveProfile(), ProfileAt(0));
    EXPECT_EQ(ProfileList()->GetCurSel(), 0);
    EXPECT_EQ(waitsEnded, ended + 2);
    EXPECT_FALSE(waitOpen);
    EXPECT_TRUE(dialog->IsWindowEnabled());

    // Back again: the keyboard is found; none of the dropped uploads follow, but
    // the upload that the unplug cut off is made whole with the profile shown.
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    const std::size_t replugged = kb->Reports().size();
    DeviceChange(true, kCableInterface);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(60) && Tabs()->IsVisible(); }, 60000));
    EXPECT_TRUE(dialog->KeyboardPresent());
    EXPECT_EQ(Sent(kb, replugged), (std::vector<std::string>{"reset", "key 1 4 30", "light 3", "box"}));
    EXPECT_EQ(ProfileList()->GetCurSel(), 0);
}

// However the highlight moves (the arrow keys in the list, a key's profile-switch
// function from another process, a right click), the highlighted profile is the
// current one: shown in the key view, stored as the active one, sent to the
// keyboard, and the one the delete button removes.
TEST_F(ProfileFlow, TheHighlightedProfileIsTheCurrentOneEverywhere) {
    struct Way {
        const char* name;
        int row;  // the row the highlight ends on
        std::function<void()> move;
    };
    const Way ways[] = {
        {"arrow down", 1,
         [this] { W::SendMessageW(dialog->GetSafeHwnd(), W::WM_KEYDOWN, W::VK_DOWN, 0); }},
        {"profile-switch key", 2,
         [this] {
             const int id = ProfileStore::Instance().AddKeyOtherData(
                 {L"", std::to_wstring(ProfileAt(2)), kKindProfileSwitch});
             ASSERT_GE(id, 1);
             W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeySoftwareFunction, 0, id);
         }},
        {"right click", 1,
         [this] {
             const CRect list = ProfileList()->GetRect();
             const W::LPARAM where = W::MAKELPARAM(list.left + 60, list.top + 32 + 16);
             W::SendMessageW(dialog->GetSafeHwnd(), W::WM_MOUSEMOVE, 0, where);
             W::SendMessageW(dialog->GetSafeHwnd(), W::WM_RBUTTONDOWN, W::MK_RBUTTON, where);
             W::SendMessageW(dialog->GetSafeHwnd(), W::WM_RBUTTONUP, 0, where);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
        OpenOnKeysPage();
        // Each profile's key A sends another key and its lighting has its own
        // brightness, so the key view and the keyboard tell which profile they hold.
        for (int row = 0; row < 3; ++row) {
            ASSERT_TRUE(KeyAOf(row, 30 + row));
            ASSERT_TRUE(BrightnessOf(row, 2 + row));
        }
        const std::vector<int> ids = {ProfileAt(0), ProfileAt(1), ProfileAt(2)};
        std::size_t mark = kb->Reports().size();
        way.move();
        ASSERT_EQ(ProfileList()->GetCurSel(), way.row);
        EXPECT_EQ(dialog->Model().keys.profile, ids[way.row]);
        EXPECT_EQ(ProfileStore::Instance().GetActiveProfile(), ids[way.row]);
        Settle();
        EXPECT_EQ(Sent(kb, mark), (std::vector<std::string>{"reset", "key 1 4 " + std::to_string(30 + way.row),
                                                            "light " + std::to_string(1 + way.row), "box"}));

        // Delete removes the highlighted profile, not the one before it, and the
        // keyboard gets the new current profile whole: its keys and its lighting.
        answer = 1;
        mark = kb->Reports().size();
        dialog->OnMessage(62, TesselUI::kNotifyClick, 0, 0);
        Settle();
        EXPECT_EQ(Sent(kb, mark), (std::vector<std::string>{"reset", "reset", "key 1 4 " + std::to_string(29 + way.row),
                                                            "light " + std::to_string(way.row), "box"}));
        std::vector<ProfileRecord> left;
        ProfileStore::Instance().LoadProfiles(left);
        ASSERT_EQ(left.size(), 2u);
        for (const ProfileRecord& r : left) EXPECT_NE(r.profile, ids[way.row]) << "the highlighted profile is still there";
        EXPECT_EQ(ProfileList()->GetCurSel(), way.row - 1);
        EXPECT_EQ(dialog->Model().keys.profile, ids[way.row - 1]);
        // The next way starts from a first start again.
        dialog.reset();
        ProfileStore::Instance().Close();
        fs::remove_all(DataDirectory());
    }
}

// Another process switches the profile (a key's software function) while the
// switch before it is still being uploaded: that upload finishes with the profile
// it was queued for, then the new one is sent whole. The keyboard ends with the
// two layers of the profile the window shows, never a mix of two.
TEST_F(ProfileFlow, ASwitchDuringAnUploadLeavesOneWholeProfileInTheKeyboard) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    ProfileStore& store = ProfileStore::Instance();
    // Both layers of each profile: keys 4 to 11 send 30 + row on the normal layer
    // and 40 + row on the Fn layer.
    std::map<std::pair<int, int>, int> wanted[3];
    for (int row = 0; row < 3; ++row)
        for (int layer = 0; layer < 2; ++layer)
            for (int k = 4; k < 12; ++k) {
                KeyAssignment key;
                key.profile = ProfileAt(row);
                key.fn_layer = layer;
                key.key_code = k;
                key.macro_type = kKindKey;
                key.macro_value = (layer ? 40 : 30) + row;
                ASSERT_NE(store.SaveKeyAssignment(key), 0);
                wanted[row][{layer + 1, k}] = key.macro_value;
            }
    const int id = store.AddKeyOtherData({L"", std::to_wstring(ProfileAt(2)), kKindProfileSwitch});
    ASSERT_GE(id, 1);

    const std::size_t mark = kb->Reports().size();
    Choose(1);
    // The upload of the second profile is under way: its first keys are in.
    ASSERT_TRUE(PumpUntil([&] { return Sent(kb, mark).size() >= 3; }, 60000));
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeySoftwareFunction, 0, id);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= waitsShown; }, 30000));

    EXPECT_EQ(ProfileList()->GetCurSel(), 2);
    EXPECT_EQ(store.GetActiveProfile(), ProfileAt(2));
    EXPECT_EQ(kb->State().keyAssignments, wanted[2]);
    // The second profile went whole before the third.
    const auto sent = Sent(kb, mark);
    std::vector<std::string> expected = {"reset"};
    for (int layer = 1; layer <= 2; ++layer)
        for (int k = 4; k < 12; ++k) expected.push_back("key " + std::to_string(layer) + " " + std::to_string(k) + " " +
                                                        std::to_string((layer == 2 ? 40 : 30) + 1));
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
}

// Restore defaults: a refusal changes nothing; on acceptance the keyboard gets the
// restore command, the store starts over with the three first-run profiles named in
// the language the restore leaves (Chinese stays, any other becomes English), and
// the window's settings go back to their defaults.
TEST_F(ProfileFlow, RestoreDefaultsStartsOver) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    ProfileStore& store = ProfileStore::Instance();
    const fs::path autostart = fs::path(ConfigHome()) / "autostart" / "Keyloft.desktop";
    struct Case {
        int chosen;    // the language before the restore
        int restored;  // the language after it
    } cases[] = {{1034, 1033}, {2052, 2052}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Everything the restore must undo: a language, a fourth profile, a key of the
        // first, the Fn switch, sleep and response times, the close behaviour,
        // autostart and the lighting page's selectors.
        ChooseLanguage(c.chosen);
        dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0);
        Settle();
        ASSERT_EQ(ProfileList()->GetItemCount(), 4);
        KeyAssignment key;
        key.profile = ProfileAt(0);
        key.key_code = kKeyA;
        key.macro_type = kKindKey;
        key.macro_value = 30;
        ASSERT_NE(store.SaveKeyAssignment(key), 0);
        dialog->OnMessage(72, TesselUI::kNotifyClick, 0, 0);
        for (auto [id, value] : {std::pair{281, 3}, std::pair{283, 2}}) {
            ASSERT_GE(dialog->Get<TesselUI::MComboBox>(id)->SelectData(value), 0);
            dialog->OnMessage(id, TesselUI::kNotifyClick, 0, 0);
        }
        WriteSettingValue(L"exit_mode", L"2");
        fs::create_directories(autostart.parent_path());
        std::ofstream(autostart) << "[Desktop Entry]\n";
        dialog->Get<TesselUI::CCheckButton>(274)->SetCheck(TesselUI::TRUE);
        dialog->Get<TesselUI::MComboBox>(106)->SetCurSel(2);
        dialog->Get<TesselUI::MComboBox>(132)->SetCurSel(0);
        const std::vector<std::wstring> before = StoredNames();

        // Declined: nothing changes, nothing is queued or sent.
        std::size_t mark = kb->Reports().size();
        boxes.clear();
        answer = 2;
        dialog->OnMessage(276, TesselUI::kNotifyClick, 0, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, 168);
        EXPECT_EQ(boxes[0].message, 167);
        EXPECT_TRUE(Idle());
        EXPECT_EQ(StoredNames(), before);
        EXPECT_EQ(CurrentLanguageId(), c.chosen);
        EXPECT_EQ(ReadSettingValue(L"exit_mode"), 2);
        EXPECT_EQ(Sent(kb, mark), std::vector<std::string>{});

        // Accepted.
        mark = kb->Reports().size();
        const int shown = waitsShown, ended = waitsEnded;
        answer = 1;
        dialog->OnMessage(276, TesselUI::kNotifyClick, 0, 0);
        Settle();
        EXPECT_EQ(waitsShown, shown + 1);
        EXPECT_EQ(waitsEnded, ended + 1);
        EXPECT_EQ(Sent(kb, mark), std::vector<std::string>{"restore"});

        EXPECT_EQ(CurrentLanguageId(), c.restored);
        EXPECT_EQ(ReadLanguageId(), c.restored);
        EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(273)->GetCurData(), c.restored);
        EXPECT_EQ(TitleOf(276), T(153)) << "the texts are set again in the restored language";
        const std::vector<std::wstring> firstRun = {T(65) + L" 1", T(65) + L" 2", T(65) + L" 3"};
        EXPECT_EQ(StoredNames(), firstRun);
        EXPECT_EQ(ListTexts(ProfileList()), firstRun);
        EXPECT_EQ(ProfileList()->GetCurSel(), 0);
        EXPECT_EQ(store.GetActiveProfile(), ProfileAt(0));
        std::vector<KeyAssignment> keys;
        for (int row = 0; row < 3; ++row) EXPECT_EQ(store.LoadProfileKeyAssignments(ProfileAt(row), keys), 0);
        for (auto [name, value] : {std::pair{L"fn_switch", L"0"}, std::pair{L"sleeptime", L"1"},
                                   std::pair{L"key_responsetime", L"1"}}) {
            std::wstring stored;
            EXPECT_TRUE(store.GetConfigValue(name, stored)) << WideToUtf8(name);
            EXPECT_EQ(stored, value) << WideToUtf8(name);
        }
        EXPECT_TRUE(dialog->Get<TesselUI::KeyLayerButton>(71)->GetCheck());
        EXPECT_FALSE(dialog->Get<TesselUI::KeyLayerButton>(72)->GetCheck());
        EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(281)->GetCurData(), 1);
        EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(283)->GetCurData(), 1);
        EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(106)->GetCurSel(), 0);
        EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(132)->GetCurSel(), 2);
        EXPECT_EQ(ReadSettingValue(L"exit_mode"), 0);
        EXPECT_FALSE(dialog->Get<TesselUI::CCheckButton>(274)->GetCheck());
        EXPECT_FALSE(fs::exists(autostart));
    }
}

// The list keeps at most 200 profiles: the 200th is added, the 201st only brings
// the limit's message box.
TEST_F(ProfileFlow, TheTwoHundredthProfileIsTheLast) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    {
        ProfileStore::Transaction group(ProfileStore::Instance());
        for (int n = 4; n <= 199; ++n) {
            ProfileRecord record;
            record.name = T(65) + L" " + std::to_wstring(n);
            ASSERT_NE(ProfileStore::Instance().AddProfile(record), 0);
        }
        ASSERT_TRUE(group.Commit());
    }
    // The refresh that follows a detection lists them.
    dialog->Queue().Append(kTaskRefresh);
    ASSERT_TRUE(PumpUntil([&] { return Idle() && ProfileList()->GetItemCount() == 199; }, 60000));

    dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(ProfileList()->GetItemCount(), 200);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(199)), T(65) + L" 200");
    EXPECT_EQ(ProfileList()->GetCurSel(), 199);
    Settle();
    EXPECT_TRUE(boxes.empty());

    const std::size_t mark = kb->Reports().size();
    const int shown = waitsShown;
    dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, 65);
    EXPECT_EQ(boxes[0].message, 295);
    EXPECT_TRUE(Idle()) << "nothing is queued";
    EXPECT_EQ(waitsShown, shown);
    EXPECT_EQ(ProfileList()->GetItemCount(), 200);
    EXPECT_EQ(ProfileList()->GetCurSel(), 199);
    EXPECT_EQ(StoredNames().size(), 200u);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Sent(kb, mark), std::vector<std::string>{});
}

// Default names follow the language: a profile stored under another language's
// default name is shown with the current language's word; a name the user gave
// is kept. Macro names beginning with "Macro" take the language's word in English,
// Spanish and Portuguese only. The stored names never change.
TEST_F(ProfileFlow, ALanguageChangeRelabelsDefaultNamesOnly) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const std::wstring english = T(65);  // the first start was in English
    ASSERT_NO_FATAL_FAILURE(RenameSelected(L"Gaming"));
    ASSERT_EQ(std::wstring(ProfileList()->GetItemText(0)), L"Gaming");
    // The macro page lists the stored macros.
    auto* macros = dialog->Get<TesselUI::DListBox>(234);
    ASSERT_NE(macros, nullptr);
    for (const wchar_t* name : {L"Macro 1", L"\u5b8f 2"})
        macros->AddString(name, static_cast<long>(ProfileStore::Instance().AddMacro(name)), 0);

    struct Step {
        int language;
        bool relabelsProfiles;  // "Profile" is another language's default name here
        bool relabelsMacros;
    } steps[] = {{2052, false, false}, {1033, false, true}, {1034, true, true}, {1046, false, true},
                 {1033, false, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.language);
        ChooseLanguage(s.language);
        const std::wstring base = s.relabelsProfiles ? T(65) : english;
        EXPECT_EQ(ListTexts(ProfileList()), (std::vector<std::wstring>{L"Gaming", base + L" 2", base + L" 3"}));
        EXPECT_EQ(ProfileList()->GetCurSel(), 0);
        const std::wstring macro = s.relabelsMacros ? T(331) : L"Macro";
        EXPECT_EQ(ListTexts(macros), (std::vector<std::wstring>{macro + L" 1", L"\u5b8f 2"}));
    }
    EXPECT_EQ(StoredNames(), (std::vector<std::wstring>{L"Gaming", english + L" 2", english + L" 3"}));

    // A profile added in Spanish takes the first Spanish name not shown; in English
    // it is shown with the English word, in Chinese as stored.
    ChooseLanguage(1034);
    const std::wstring spanish = T(65) + L" 1";
    dialog->OnMessage(61, TesselUI::kNotifyClick, 0, 0);
    Settle();
    ASSERT_EQ(ProfileList()->GetItemCount(), 4);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(3)), spanish);
    EXPECT_EQ(StoredNames().back(), spanish);
    ChooseLanguage(1033);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(3)), english + L" 1");
    EXPECT_EQ(ProfileList()->GetCurSel(), 3);
    ChooseLanguage(2052);
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(3)), spanish);
}

// A name with a blocked word (in any case, also inside a longer word) or an empty
// name is refused with a message box and the old name shown again; an accepted
// name is stored and becomes the old name of the next attempt.
TEST_F(ProfileFlow, RefusedNamesKeepTheOldName) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const int profile = ProfileAt(0);
    const std::wstring first = T(65) + L" 1";
    struct Case {
        const wchar_t* typed;
        bool accepted;
        const wchar_t* shown;  // null: the first-run name
    } cases[] = {
        {L"sb", false, nullptr},       {L"Team SB", false, nullptr}, {L"usbkey", false, nullptr},
        {L"", false, nullptr},         {L"\u4e2d\u56fd", false, nullptr},
        {L"Gaming", true, L"Gaming"},  {L"GCD", false, L"Gaming"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.typed));
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(RenameSelected(c.typed));
        const std::wstring shown = c.shown ? c.shown : first;
        EXPECT_EQ(std::wstring(ProfileList()->GetItemText(0)), shown);
        std::wstring stored;
        ASSERT_TRUE(ProfileStore::Instance().GetProfileName(profile, stored));
        EXPECT_EQ(stored, shown);
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].title, 33);
            EXPECT_EQ(boxes[0].message, 330);
        }
    }
    EXPECT_TRUE(Idle()) << "a rename sends nothing";
}

}  // namespace
