// Uploads that do not end as planned: the keyboard unplugged in the middle, the
// receiver pulled while the cable is in, the program quitting. The upload must
// stop at once instead of sending to an interface that is gone, no wait dialog
// may stay up, and the keyboard must end up with the whole profile the window
// shows once it is back.
#include <map>
#include <string>

#include "MainWindowFixture.h"
#include "base/DeviceTask.h"
#include "device/CommandPacket.h"
#include "keys/KeyFunction.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using tesseltest::PumpUntil;
namespace W = ::platform;

constexpr int kKeys = 20;

std::string InterfaceName(const char* pid) {
    return std::string("\\\\?\\HID#VID_35C1&PID_") + pid +
           "&MI_02#7&1A2B3C4D&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}";
}

class InterruptedUpload : public MainWindow {
protected:
    // Twenty keys on the second profile (a full upload takes seconds), none on
    // the others; returns what the keyboard must hold once it has that profile.
    std::map<std::pair<int, int>, int> TwentyKeysOnTheSecondProfile() {
        std::map<std::pair<int, int>, int> wanted;
        const int profile = static_cast<int>(ProfileList()->GetItemData(1));
        for (int k = 4; k < 4 + kKeys; ++k) {
            KeyAssignment key;
            key.profile = profile;
            key.key_code = k;
            key.macro_type = kKindKey;
            key.macro_value = 30;
            EXPECT_NE(ProfileStore::Instance().SaveKeyAssignment(key), 0);
            wanted[{1, k}] = 30;
        }
        return wanted;
    }
    // A click on the second profile, then the wait until `n` of its keys are in.
    void StartUploadAndWaitForKeys(devicesim::ScopedVirtualKeyboard& kb, std::size_t n) {
        ProfileList()->SetCurSel(1);
        dialog->OnMessage(67, TesselUI::kNotifyClick, 1, 0);
        ASSERT_TRUE(PumpUntil([&] { return kb->State().keyAssignments.size() >= n; }, 60000));
    }
    bool ShowsKeyboard() { return TitleOf(56) == T(60) && Tabs()->IsVisible() && Idle(); }
};

// Unplugged after three of twenty keys: the upload stops at the first send that
// fails, the home page comes with no wait dialog left, and when the keyboard is
// plugged in again the profile goes again, whole, once.
TEST_F(InterruptedUpload, AnUnplugStopsTheUploadAndTheReturnMakesItWhole) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const auto wanted = TwentyKeysOnTheSecondProfile();
    StartUploadAndWaitForKeys(kb, 3);
    kb->Unplug(0);
    DeviceChange(false, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61); }, 60000));
    EXPECT_FALSE(waitOpen) << "the wait dialog stayed up";
    EXPECT_TRUE(dialog->IsWindowEnabled());
    EXPECT_LT(kb->State().keyAssignments.size(), static_cast<std::size_t>(kKeys));
    // The keys left were not sent to the vanished interface one by one.
    EXPECT_LT(kb->VanishedInterfaceUses(), 8);

    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    const std::size_t back = kb->Reports().size();
    DeviceChange(true, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000));
    EXPECT_EQ(kb->State().keyAssignments, wanted);
    int resets = 0;
    for (const auto& r : kb->ReportsAfter(back)) resets += r.bytes[5] == cmd::kKeyReset ? 1 : 0;
    EXPECT_EQ(resets, 1) << "one upload of the profile, not more";
    EXPECT_EQ(ProfileList()->GetCurSel(), 1);
}

// The keyboard talks through its receiver while the cable is plugged in; the
// receiver is pulled in the middle of an upload. Nothing more goes to the
// receiver's vanished interface: the cable takes over and gets the whole profile.
TEST_F(InterruptedUpload, TheCableTakesOverWhenTheReceiverGoesMidUpload) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Receiver());
    OpenOnKeysPage();
    const auto wanted = TwentyKeysOnTheSecondProfile();
    StartUploadAndWaitForKeys(kb, 3);
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    const std::size_t switched = kb->Reports().size();
    kb->Unplug(2);
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard() && dialog->Model().FramingSelector() == 0; }, 60000));
    EXPECT_FALSE(waitOpen);
    EXPECT_LT(kb->VanishedInterfaceUses(), 8);
    for (const auto& r : kb->ReportsAfter(switched)) EXPECT_EQ(r.mode, 0) << devicesim::HexBytes(r.bytes);
    EXPECT_EQ(kb->State().keyAssignments, wanted);
}

// The user quits while a long upload runs: the worker stops before the next
// packet, so the process can end at once (a second start meanwhile would be
// answered by a program that shows nothing).
TEST_F(InterruptedUpload, QuittingStopsTheUploadAtTheNextPacket) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    TwentyKeysOnTheSecondProfile();
    StartUploadAndWaitForKeys(kb, 2);
    dialog->StopWorker();
    const std::size_t stopped = kb->Reports().size();
    PumpUntil([] { return false; }, 600);
    EXPECT_EQ(kb->Reports().size(), stopped) << "the upload went on after the worker was stopped";
    EXPECT_LT(kb->State().keyAssignments.size(), static_cast<std::size_t>(kKeys));
}

}  // namespace
