// Key assignment as a user does it in the main window: clicks on the keyboard view
// and the function picker delivered as mouse messages to the window, the key menu's
// choice coming back as its window message, and what the virtual keyboard stored
// read back afterwards.
#include <algorithm>
#include <fstream>
#include <map>

#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MainWindowFixture.h"
#include "base/DeviceTask.h"
#include "device/CommandPacket.h"
#include "keys/KeyFunction.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;
using tesseltest::PumpUntil;
namespace W = ::platform;
namespace fs = std::filesystem;

constexpr int kKeyA = 4;
constexpr int kKeyB = 5;
constexpr int kVolumeUp = 234;
constexpr int kMute = 235;  // kept off the Fn layer by every layout
constexpr int kFnKey = 175;

class KeyAssignWindow : public MainWindow {
protected:
    TesselUI::KeyboardCtrl* View() { return dialog->Get<TesselUI::KeyboardCtrl>(68); }
    TesselUI::KeyFuncControl* Picker() { return dialog->Get<TesselUI::KeyFuncControl>(74); }

    void Click(CPoint at, bool right = false) {
        const W::LPARAM where = W::MAKELPARAM(at.x, at.y);
        const W::HWND hwnd = dialog->GetSafeHwnd();
        W::SendMessageW(hwnd, W::WM_MOUSEMOVE, 0, where);
        W::SendMessageW(hwnd, right ? W::WM_RBUTTONDOWN : W::WM_LBUTTONDOWN, right ? W::MK_RBUTTON : W::MK_LBUTTON,
                        where);
        W::SendMessageW(hwnd, right ? W::WM_RBUTTONUP : W::WM_LBUTTONUP, 0, where);
    }
    // Clicks the key in the keyboard view.
    void ClickKey(int code, bool right = false) {
        for (TesselUI::KEY_INFO* item : View()->GetKeyItems())
            if (static_cast<int>(item->keyValue) == code) {
                Click(View()->GetKeyClientRect(*item).CenterPoint(), right);
                return;
            }
        ADD_FAILURE() << "no key " << code << " in the view";
    }
    // Clicks the picker's item for a function code.
    void Pick(int data) {
        for (TesselUI::KeyFuncItem* item : Picker()->GetItems())
            if (item->data == data) {
                CRect r = item->rect;
                r.OffsetRect(Picker()->GetRect().left, Picker()->GetRect().top);
                Click(r.CenterPoint());
                return;
            }
        ADD_FAILURE() << "no picker item " << data;
    }
    int PickerIndexOf(int data) {
        const auto items = Picker()->GetItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->data == data) return static_cast<int>(i);
        return -2;
    }
    // Waits until the uploads queued so far have run.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= waitsShown; }, 60000))
            << waitsShown << " waits shown, " << waitsEnded << " ended";
    }
    KeyAssignment Row(int layer, int key) {
        KeyAssignment row;
        if (!ProfileStore::Instance().GetKeyAssignment(dialog->Model().keys.profile, layer, key, row)) row = {};
        return row;
    }
};

// The keys the keyboard holds, per (layer + 1, key).
int Held(devicesim::ScopedVirtualKeyboard& kb, int layer, int key) {
    const auto state = kb->State();
    const auto it = state.keyAssignments.find({layer + 1, key});
    return it == state.keyAssignments.end() ? -1 : it->second;
}

// The key packets (command 0x04, cable framing) the keyboard received from
// position `first` on, as whole reports.
std::vector<std::vector<std::uint8_t>> KeyPackets(devicesim::ScopedVirtualKeyboard& kb, std::size_t first) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : kb->ReportsAfter(first))
        if (r.bytes.size() > 1 + CommandOffset(Framing::A) && r.bytes[1 + CommandOffset(Framing::A)] == cmd::kKeyAssignment)
            out.push_back(r.bytes);
    return out;
}

// The report of one single-key packet: report id 0, then the framed command.
std::vector<std::uint8_t> KeyReport(int layer, int key, int value) {
    const CommandPacket p = MakeCommand(Framing::A, cmd::kKeyAssignment,
                                        {static_cast<std::uint8_t>(layer + 1), static_cast<std::uint8_t>(key),
                                         static_cast<std::uint8_t>(value)});
    std::vector<std::uint8_t> report{0};
    report.insert(report.end(), p.bytes.begin(), p.bytes.end());
    return report;
}

TEST_F(KeyAssignWindow, AKeyTakesFunctionsOnBothLayers) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();

    // Normal layer: A becomes volume up, sent as one key packet.
    ClickKey(kKeyA);
    EXPECT_EQ(dialog->Model().keys.selectedKey, kKeyA);
    std::size_t mark = kb->Reports().size();
    Pick(kVolumeUp);
    Settle();
    EXPECT_EQ(KeyPackets(kb, mark), (std::vector<std::vector<std::uint8_t>>{KeyReport(0, kKeyA, kVolumeUp)}));
    EXPECT_EQ(Held(kb, 0, kKeyA), kVolumeUp);
    EXPECT_EQ(Row(0, kKeyA).macro_type, kKindKey);
    EXPECT_EQ(Row(0, kKeyA).macro_value, kVolumeUp);
    EXPECT_EQ(Picker()->GetCheckedIndex(), PickerIndexOf(kVolumeUp));
    EXPECT_FALSE(dialog->Model().keys.singleKey) << "the upload consumed the single-key flag";
    // Shown as assigned, with the caption of a key function.
    auto keyA = [&]() -> TesselUI::KEY_INFO* {
        for (auto* item : View()->GetKeyItems())
            if (static_cast<int>(item->keyValue) == kKeyA) return item;
        return nullptr;
    };
    ASSERT_NE(keyA(), nullptr);
    EXPECT_TRUE(keyA()->checked);
    EXPECT_EQ(std::wstring(keyA()->tip1), T(205));
    SavePage("keys-assigned-en");

    // Fn layer: A becomes B; the normal layer's volume up stays.
    dialog->OnMessage(70, TesselUI::kNotifyClick, 0, 0);
    EXPECT_EQ(dialog->Model().keys.layer, 1);
    EXPECT_FALSE(keyA()->checked) << "the Fn layer has no function for A yet";
    SavePage("keys-fn-layer-en");
    ClickKey(kKeyA);
    EXPECT_EQ(Picker()->GetCheckedIndex(), -1);
    Pick(kKeyB);
    Settle();
    EXPECT_EQ(Held(kb, 1, kKeyA), kKeyB);
    EXPECT_EQ(Held(kb, 0, kKeyA), kVolumeUp);

    // The key menu: its rows in order; disable, then back to its own function.
    ClickKey(kKeyA, true);
    ASSERT_EQ(menus.size(), 1u);
    std::vector<int> commands;
    for (const auto& row : menus[0]) commands.push_back(row.command);
    EXPECT_EQ(commands, (std::vector<int>{606, 608, 609, 607}));
    EXPECT_EQ(menus[0][3].title, T(202));
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeyMenuChoice, 0, kKeyMenuDisable);
    Settle();
    EXPECT_EQ(Held(kb, 1, kKeyA), 1);
    EXPECT_EQ(Row(1, kKeyA).macro_type, kKindDisabled);
    EXPECT_EQ(Row(1, kKeyA).macro_desc, T(202));
    mark = kb->Reports().size();
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeyMenuChoice, 0, kKeyMenuDefault);
    Settle();
    EXPECT_EQ(KeyPackets(kb, mark), (std::vector<std::vector<std::uint8_t>>{KeyReport(1, kKeyA, 0)})) << "its own function is sent as value 0";
    EXPECT_EQ(Row(1, kKeyA).macro_type, kKindDefault);
    EXPECT_FALSE(keyA()->checked);
    EXPECT_EQ(View()->GetSelectItem(), -1);

    // Back on the normal layer the view shows volume up again; switching layers
    // sent nothing.
    const std::size_t before = kb->Reports().size();
    dialog->OnMessage(69, TesselUI::kNotifyClick, 0, 0);
    EXPECT_TRUE(keyA()->checked);
    ClickKey(kKeyA);
    EXPECT_EQ(Picker()->GetCheckedIndex(), PickerIndexOf(kVolumeUp));
    EXPECT_EQ(kb->Reports().size(), before);
    EXPECT_TRUE(boxes.empty());
}

// Every refusal shows its message box and sends and stores nothing.
TEST_F(KeyAssignWindow, RefusalsSendNothing) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const int profile = dialog->Model().keys.profile;
    // 200 remapped keys on the normal layer (codes 300 and up: not in the view).
    {
        ProfileStore& store = ProfileStore::Instance();
        for (int i = 0; i < 200; ++i) {
            KeyAssignment row;
            row.profile = profile;
            row.fn_layer = 0;
            row.key_code = 300 + i;
            row.macro_type = kKindKey;
            row.macro_value = kKeyB;
            ASSERT_GE(store.SaveKeyAssignment(row), 1);
        }
    }
    struct Case {
        const char* what;
        int layer;
        int key;
        bool viaMenu;
        int title, message;
        bool selectionCleared;
    };
    const Case cases[] = {
        {"key kept off the Fn layer", 1, kMute, false, 205, 260, true},
        {"Fn key from the picker", 0, kFnKey, false, 366, 365, false},
        {"Fn key's menu", 0, kFnKey, true, 366, 365, true},
        {"too many keys on the layer", 0, kKeyA, false, 368, 367, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog->OnMessage(c.layer ? 70 : 69, TesselUI::kNotifyClick, 0, 0);
        boxes.clear();
        menus.clear();
        const std::size_t sent = kb->Reports().size();
        const int waits = waitsShown;
        ClickKey(c.key, c.viaMenu);
        if (!c.viaMenu) Pick(kVolumeUp);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].message, c.message);
        EXPECT_TRUE(menus.empty());
        if (c.selectionCleared) {
            EXPECT_EQ(View()->GetSelectItem(), -1);
        }
        EXPECT_EQ(Row(c.layer, c.key).macro_type, kKindDefault);
        EXPECT_EQ(waitsShown, waits);
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(kb->Reports().size(), sent);
    }
    // The Fn-layer refusal also forgot the key.
    dialog->OnMessage(70, TesselUI::kNotifyClick, 0, 0);
    ClickKey(kMute);
    Pick(kVolumeUp);
    EXPECT_EQ(dialog->Model().keys.selectedKey, 0);
}

// A profile switch uploads the keys of the profile switched to, all of them.
TEST_F(KeyAssignWindow, SwitchingProfilesUploadsTheirKeys) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const int second = static_cast<int>(ProfileList()->GetItemData(1));
    KeyAssignment row;
    row.profile = second;
    row.fn_layer = 1;
    row.key_code = kKeyB;
    row.macro_type = kKindKey;
    row.macro_value = kVolumeUp;
    ASSERT_GE(ProfileStore::Instance().SaveKeyAssignment(row), 1);
    const int resets = kb->State().keyResets;
    ProfileList()->SetCurSel(1);
    dialog->OnMessage(67, TesselUI::kNotifyClick, 0, 0);
    Settle();
    EXPECT_EQ(dialog->Model().keys.profile, second);
    EXPECT_EQ(kb->State().keyResets, resets + 1);
    EXPECT_EQ(Held(kb, 1, kKeyB), kVolumeUp);
}

// The same assignment reaches keyboards of the other two families in their own
// protocols.
TEST_F(KeyAssignWindow, TheOtherFamiliesStoreTheAssignmentTheirWay) {
    for (bool family1 : {true, false}) {
        SCOPED_TRACE(family1 ? "family 1" : "family 2");
        devicesim::ScopedVirtualKeyboard kb(family1 ? devicesim::KeyboardSetup::Family1()
                                                    : devicesim::KeyboardSetup::Family2());
        OpenOnKeysPage();
        ClickKey(kKeyA);
        Pick(kVolumeUp);
        Settle();
        const auto state = kb->State();
        if (family1) {
            const int position = dialog->Description().KeyIndexByCode().at(kKeyA);
            EXPECT_EQ(state.family1.keyTable[2 * position], kVolumeUp);
            EXPECT_EQ(state.family1.keyTable[2 * position + 1], 0x20);
        } else {
            const bool found = std::any_of(state.family2.simpleSlots.begin(), state.family2.simpleSlots.end(),
                                           [](const auto& slot) { return slot.second == std::pair{kKeyA, kVolumeUp}; });
            EXPECT_TRUE(found) << "no simple slot holds A = volume up";
        }
        dialog.reset();
        ProfileStore::Instance().Close();
    }
}

// Another process asks for a key's software function (0x444): a profile switch
// makes the profile current as a choice in the list does (shown, stored as the
// active one, its keys sent); a program start runs the program.
TEST_F(KeyAssignWindow, SoftwareFunctionsSwitchTheProfileAndStartPrograms) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const int third = static_cast<int>(ProfileList()->GetItemData(2));
    const int id = ProfileStore::Instance().AddKeyOtherData({L"", std::to_wstring(third), kKindProfileSwitch});
    ASSERT_GE(id, 1);
    ASSERT_EQ(dialog->Profiles()->SelectedIndex(), 0);
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeySoftwareFunction, 0, id);
    EXPECT_EQ(dialog->Model().keys.profile, third);
    EXPECT_EQ(ProfileList()->GetCurSel(), 2);
    EXPECT_EQ(dialog->Profiles()->SelectedIndex(), 2);
    EXPECT_EQ(ProfileStore::Instance().GetActiveProfile(), third);
    EXPECT_EQ(dialog->Queue().Snapshot(), (std::vector<int>{kTaskUploadKeys, kTaskSendLightingAndLightBox}));
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
    // An unknown id does nothing.
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeySoftwareFunction, 0, 99999);
    EXPECT_EQ(dialog->Model().keys.profile, third);

    // A program-start function starts the program, which outlives the request.
    const fs::path program = folders.Root() / "started.sh";
    const fs::path mark = folders.Root() / "started.mark";
    std::ofstream(program) << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    const int start = ProfileStore::Instance().AddKeyOtherData({L"Script", program.wstring(), kKindProgram});
    ASSERT_GE(start, 1);
    W::SendMessageW(dialog->GetSafeHwnd(), kMsgKeySoftwareFunction, 0, start);
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(mark); }, 60000)) << "the program was not started";
}

}  // namespace

namespace {

// The other two key tasks as the window's worker runs them, for the three
// families: both layers written whole (task 8) and the keys that played a deleted
// macro reset (task 7) are the third family's; the first two get neither.
TEST_F(KeyAssignWindow, WholeUploadsAndDeletedMacroKeysFollowEachFamily) {
    struct Family {
        const char* name;
        devicesim::KeyboardSetup setup;
    };
    for (const Family& f : {Family{"family 3", devicesim::KeyboardSetup::Cable()},
                            Family{"family 1", devicesim::KeyboardSetup::Family1()},
                            Family{"family 2", devicesim::KeyboardSetup::Family2()}}) {
        SCOPED_TRACE(f.name);
        const bool third = f.setup.family == 3;
        devicesim::ScopedVirtualKeyboard kb(f.setup);
        OpenOnKeysPage();
        ProfileStore& store = ProfileStore::Instance();
        const int profile = dialog->Model().keys.profile;
        const int macro = store.AddMacro(L"Macro 1");
        ASSERT_GE(macro, 1);
        auto save = [&](int layer, int key, int kind, int value) {
            KeyAssignment row;
            row.profile = profile;
            row.fn_layer = layer;
            row.key_code = key;
            row.macro_type = kind;
            row.macro_value = value;
            ASSERT_GE(store.SaveKeyAssignment(row), 1);
        };
        save(0, kKeyA, kKindKey, kVolumeUp);
        save(1, kKeyB, kKindKey, kKeyA);
        save(0, kKeyB, kKindMacro, macro);

        // Task 8 writes both layers of the third family; the other two have no
        // such task and are sent nothing. Their whole upload is task 6's.
        std::size_t mark = kb->Reports().size();
        dialog->QueueTaskWithWait(kTaskResetAndUploadKeys);
        Settle();
        if (!third) {
            EXPECT_EQ(kb->Reports().size(), mark);
            dialog->QueueTaskWithWait(kTaskUploadKeys);
            Settle();
        }
        const auto state = kb->State();
        if (third) {
            EXPECT_EQ(state.keyAssignments.at({1, kKeyA}), kVolumeUp);
            EXPECT_EQ(state.keyAssignments.at({2, kKeyB}), kKeyA);
            EXPECT_EQ(state.keyFunctionBlocks.count({1, kKeyB}), 1u) << "the macro key's long upload";
        } else if (f.setup.family == 1) {
            const int position = dialog->Description().KeyIndexByCode().at(kKeyA);
            EXPECT_EQ(state.family1.keyTable[2 * position], kVolumeUp);
            EXPECT_FALSE(state.family1.slots.empty()) << "the macro key's slot";
        } else {
            EXPECT_TRUE(std::any_of(state.family2.simpleSlots.begin(), state.family2.simpleSlots.end(),
                                    [](const auto& s) { return s.second == std::pair{kKeyA, kVolumeUp}; }));
            EXPECT_FALSE(state.family2.longSlots.empty()) << "the macro key's long slot";
        }

        // Task 7 after the macro was deleted: only the third family's keyboard and
        // store forget the key; the others are left alone.
        dialog->Model().keys.deletedMacroId = macro;
        mark = kb->Reports().size();
        dialog->QueueTaskWithWait(kTaskClearDeletedMacro);
        Settle();
        if (third) {
            EXPECT_EQ(kb->State().keyAssignments.at({1, kKeyB}), 0);
            EXPECT_EQ(Row(0, kKeyB).macro_type, kKindDefault);
            EXPECT_EQ(Row(0, kKeyA).macro_value, kVolumeUp) << "other keys keep their functions";
        } else {
            EXPECT_EQ(kb->Reports().size(), mark);
            EXPECT_EQ(Row(0, kKeyB).macro_type, kKindMacro);
        }
        dialog.reset();
        ProfileStore::Instance().Close();
    }
}

}  // namespace
