// The main window following the keyboard: interfaces plugged and unplugged while
// it runs (the device-change message as the udev watcher delivers it), links
// switching between receiver and cable, a receiver without its keyboard, and the
// keyboard settings that must survive a restart.
#include <fstream>
#include <sstream>

#include "MainWindowFixture.h"
#include "MPicture.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using tesseltest::PumpUntil;
namespace W = ::platform;
namespace fs = std::filesystem;

// The name the watcher gives a hidraw interface of the keyboard's cable or receiver.
std::string InterfaceName(const char* pid, const char* extra = "") {
    return std::string("\\\\?\\HID#VID_35C1&PID_") + pid + "&MI_02#7&1A2B3C4D&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}" +
           extra;
}
const char* const kBluetoothHidService = "{00001812-0000-1000-8000-00805F9B34FB}";

class ConnectionWindow : public MainWindow {
protected:
    bool ShowsKeyboard() { return TitleOf(56) == T(60) && Tabs()->IsVisible() && Idle(); }
    bool ShowsNoKeyboard() { return TitleOf(56) == T(61) && !Tabs()->IsVisible() && Idle(); }
    std::wstring LinkIcon() {
        auto* icon = dialog->Get<TesselUI::MPicture>(47);
        return icon ? std::wstring(icon->GetImagePath()) : L"<none>";
    }
    // Nothing happens for a while: the queue stays empty and the status line as it was.
    void ExpectNoChange(const std::wstring& status) {
        EXPECT_TRUE(Idle());
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(TitleOf(56), status);
    }
};

TEST_F(ConnectionWindow, PluggedAndUnpluggedWhileRunning) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 5000));

    // The cable goes in; a Bluetooth LE notification naming the same ids, and an
    // unrelated device, change nothing; the cable's own arrival is followed.
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011", kBluetoothHidService));
    ExpectNoChange(T(61));
    DeviceChange(true, "\\\\?\\HID#VID_046D&PID_C52B&MI_00#7&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    ExpectNoChange(T(61));
    DeviceChange(true, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 5000)) << WideToUtf8(TitleOf(56));
    EXPECT_EQ(dialog->Model().FramingSelector(), 0);
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_EQ(LinkIcon(), L"icon/mode_usb.png");

    // Unplugged: the removal of a link that is not connected is ignored, the
    // cable's removal brings the home page back.
    kb->Unplug(0);
    DeviceChange(false, InterfaceName("4012"));
    ExpectNoChange(T(60));
    DeviceChange(false, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 5000)) << WideToUtf8(TitleOf(56));
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_FALSE(dialog->KeyboardPresent());

    // And in again: followed without a restart.
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 5000));
}

TEST_F(ConnectionWindow, CableAndReceiverTakeTurns) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Receiver());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 5000));
    EXPECT_EQ(dialog->Model().FramingSelector(), 2);
    EXPECT_EQ(LinkIcon(), L"icon/mode_24g.png");
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Model().FramingSelector() == 0 && Idle(); }, 5000));
    EXPECT_EQ(LinkIcon(), L"icon/mode_usb.png");
    // What is sent now goes in the cable's framing, to the cable.
    const std::size_t mark = kb->Reports().size();
    dialog->OnMessage(72, TesselUI::kNotifyClick, 0, 0);
    const auto sent = kb->ReportsAfter(mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().mode, 0);
    EXPECT_EQ(sent.back().bytes[4], 0x33) << "framing A";
    EXPECT_EQ(kb->State().fnSwitch, 1);

    // The cable goes again: back to the receiver and its framing.
    kb->Unplug(0);
    DeviceChange(false, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Model().FramingSelector() == 2 && ShowsKeyboard(); }, 5000));
    EXPECT_EQ(LinkIcon(), L"icon/mode_24g.png");
    const std::size_t later = kb->Reports().size();
    dialog->OnMessage(71, TesselUI::kNotifyClick, 0, 0);
    const auto again = kb->ReportsAfter(later);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back().mode, 2);
    EXPECT_EQ(again.back().bytes[4], 0x10) << "framing B: the command right after the header";
    EXPECT_EQ(kb->State().fnSwitch, 0);
}

// The receiver's interface answers for a keyboard that is not linked (link byte
// 0): it stays offline, so there is no link to command through and no pages.
TEST_F(ConnectionWindow, AReceiverWithoutItsKeyboardOffersNoPages) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::ReceiverUnlinked());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61) && kb->State().statusQueries > 0; }, 5000))
        << WideToUtf8(TitleOf(56));
    EXPECT_EQ(dialog->Model().FramingSelector(), -1);
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_FALSE(dialog->Control(47)->IsVisible());
    EXPECT_EQ(TitleOf(39), L"");
    // Key tasks are dropped: the profile switch sends no key packet.
    const std::size_t mark = kb->Reports().size();
    dialog->QueueTaskWithWait(6);
    EXPECT_TRUE(PumpUntil([&] { return Idle(); }, 3000));
    for (const auto& r : kb->ReportsAfter(mark)) EXPECT_NE(r.bytes[4], 0x04) << "a key packet went out";
}

// The configuration's patterns are compared as written: one written in lower case
// never matches the (upper-case) interface names.
TEST_F(ConnectionWindow, ALowerCasePatternNeverMatches) {
    // The program's data, but a device list whose cable pattern is written in
    // lower case.
    ASSERT_TRUE(UseProgramWithConfig(folders.Root() / "program", [](std::string& text) {
        const std::string cable = "hid_interface=\"VID_35C1&amp;PID_4011\"";
        const auto at = text.find(cable);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, cable.size(), "hid_interface=\"vid_35c1&amp;pid_4011\"");
    }));

    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 5000));
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    ExpectNoChange(T(61));
    // The receiver's pattern is still upper case and matches; its rescan finds the
    // cable too.
    DeviceChange(true, InterfaceName("4012"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 5000));
}

// Sleep time and key response time reach the keyboard, are stored, and are shown
// again after a restart.
TEST_F(ConnectionWindow, KeyboardSettingsSurviveARestart) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard() && ProfileList()->GetItemCount() == 3; }, 8000));
    struct Setting {
        int control;
        int value;
    };
    for (const Setting s : {Setting{281, 3}, Setting{283, 2}}) {
        auto* box = dialog->Get<TesselUI::MComboBox>(s.control);
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->SelectData(s.value), 0);
        dialog->OnMessage(s.control, TesselUI::kNotifyClick, 0, 0);
    }
    EXPECT_EQ(kb->State().sleepTime, 3);
    EXPECT_EQ(kb->State().keyResponseTime, 2);

    dialog.reset();
    ProfileStore::Instance().Close();
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard() && ProfileList()->GetItemCount() == 3; }, 8000));
    EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(281)->GetCurData(), 3);
    EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(283)->GetCurData(), 2);
}

}  // namespace
