// The main window following the keyboard: interfaces plugged and unplugged while
// it runs (the device-change message as the udev watcher delivers it), links
// switching between receiver and cable, a receiver without its keyboard, and the
// keyboard settings that must survive a restart.
#include <fstream>
#include <sstream>

#include "CDeviceCtrl.h"
#include "MainWindowFixture.h"
#include "MPicture.h"
#include "base/DeviceTask.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;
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
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 60000));

    // The cable goes in; a Bluetooth LE notification naming the same ids, and an
    // unrelated device, change nothing; the cable's own arrival is followed.
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011", kBluetoothHidService));
    ExpectNoChange(T(61));
    DeviceChange(true, "\\\\?\\HID#VID_046D&PID_C52B&MI_00#7&0&0000#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    ExpectNoChange(T(61));
    DeviceChange(true, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000)) << WideToUtf8(TitleOf(56));
    EXPECT_EQ(dialog->Model().FramingSelector(), 0);
    EXPECT_EQ(Tabs()->GetSelectItem(), 1);
    EXPECT_EQ(LinkIcon(), L"icon/mode_usb.png");

    // Unplugged: the removal of a link that is not connected is ignored, the
    // cable's removal brings the home page back.
    kb->Unplug(0);
    DeviceChange(false, InterfaceName("4012"));
    ExpectNoChange(T(60));
    DeviceChange(false, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 60000)) << WideToUtf8(TitleOf(56));
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_FALSE(dialog->KeyboardPresent());

    // And in again: followed without a restart.
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000));
}

TEST_F(ConnectionWindow, CableAndReceiverTakeTurns) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Receiver());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000));
    EXPECT_EQ(dialog->Model().FramingSelector(), 2);
    EXPECT_EQ(LinkIcon(), L"icon/mode_24g.png");
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    ASSERT_TRUE(PumpUntil([&] { return dialog->Model().FramingSelector() == 0 && Idle(); }, 60000));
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
    ASSERT_TRUE(PumpUntil([&] { return dialog->Model().FramingSelector() == 2 && ShowsKeyboard(); }, 60000));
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
    ASSERT_TRUE(PumpUntil([&] { return Idle() && TitleOf(56) == T(61) && kb->State().statusQueries > 0; }, 60000))
        << WideToUtf8(TitleOf(56));
    EXPECT_EQ(dialog->Model().FramingSelector(), -1);
    EXPECT_FALSE(Tabs()->IsVisible());
    EXPECT_EQ(Tabs()->GetSelectItem(), 0);
    EXPECT_FALSE(dialog->Control(47)->IsVisible());
    EXPECT_EQ(TitleOf(39), L"");
    // Key tasks are dropped: the profile switch sends no key packet.
    const std::size_t mark = kb->Reports().size();
    dialog->QueueTaskWithWait(6);
    EXPECT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
    for (const auto& r : kb->ReportsAfter(mark)) EXPECT_NE(r.bytes[4], 0x04) << "a key packet went out";
}

// The receiver is plugged while its keyboard is off, asleep or out of range: the
// receiver's interfaces stay open and are polled, so the keyboard's unasked
// status report when it links is read and the pages come. A link that drops
// hides them again, and the next link brings them back, without a restart.
TEST_F(ConnectionWindow, AKeyboardThatLinksThroughItsReceiverIsShownWhenItComes) {
    struct Step {
        int link;
        bool shown;
    };
    struct Case {
        const char* name;
        devicesim::KeyboardSetup (*setup)();
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"linked after the start", devicesim::KeyboardSetup::ReceiverUnlinked,
         {{devicesim::kLinkReceiver, true}}},
        {"link lost and back", devicesim::KeyboardSetup::Receiver,
         {{devicesim::kLinkNone, false}, {devicesim::kLinkReceiver, true}, {devicesim::kLinkNone, false},
          {devicesim::kLinkReceiver, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devicesim::ScopedVirtualKeyboard kb(c.setup());
        Open();
        const bool linked = c.setup().links.front().link != devicesim::kLinkNone;
        ASSERT_TRUE(PumpUntil([&] { return linked ? ShowsKeyboard() : ShowsNoKeyboard(); }, 60000));
        for (const Step& step : c.steps) {
            kb->SetLink(2, step.link);
            kb->PushStatusReport(2);
            // The page changes come from the worker's detection, which publishes
            // the link it found when it is done.
            EXPECT_TRUE(PumpUntil([&] {
                return (step.shown ? ShowsKeyboard() : ShowsNoKeyboard()) &&
                       dialog->Model().FramingSelector() == (step.shown ? 2 : -1);
            }, 60000)) << "link " << step.link << ": " << WideToUtf8(TitleOf(56)) << ", selector "
                       << dialog->Model().FramingSelector();
            EXPECT_TRUE(dialog->KeyboardPresent()) << "the receiver is still plugged";
        }
        dialog.reset();
        ProfileStore::Instance().Close();
    }
}

// Where no udev monitor can start (containers, sandboxes) the worker looks at the
// interfaces every 2 s while it runs: a keyboard plugged later is found and one
// unplugged is let go.
TEST_F(ConnectionWindow, WithoutDeviceNotificationsTheKeyboardIsStillFound) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Nothing());
    deviceNotifications = false;
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 60000));
    EXPECT_TRUE(dialog->LookingOutForDevices());
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    EXPECT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000));
    kb->Unplug(0);
    EXPECT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 60000));
}

// Choosing another model in the device list must not make the worker speak that
// model's protocol to the keyboard that is connected: the device type changes
// together with the interface commands go to, and here no interface of the
// chosen model answers.
TEST_F(ConnectionWindow, AnotherModelChosenInTheDeviceListKeepsTheKeyboardsProtocol) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    auto* devices = dialog->Get<TesselUI::CDeviceCtrl>(57);
    ASSERT_NE(devices, nullptr);
    // The first family's model shown in the list as if it were plugged too.
    devices->SetDeviceState(devicesim::kK0DeviceType, TesselUI::CDeviceCtrl::kStateConnected);
    Tabs()->SetSelectItem(0);
    dialog->OnTabChanged(0);
    SavePage("device-list-two-models");  // also draws the rows, which places them
    CPoint row(-1, -1);
    for (const TesselUI::DeviceItem& item : devices->GetItems())
        if (item.type == devicesim::kK0DeviceType && item.state != TesselUI::CDeviceCtrl::kStateHidden) {
            CRect r = item.rect;
            r.OffsetRect(devices->GetRect().left, devices->GetRect().top);
            row = r.CenterPoint();
        }
    ASSERT_GE(row.x, 0) << "the model's row was not drawn";
    const W::LPARAM where = W::MAKELPARAM(row.x, row.y);
    W::SendMessageW(dialog->GetSafeHwnd(), W::WM_MOUSEMOVE, 0, where);
    W::SendMessageW(dialog->GetSafeHwnd(), W::WM_LBUTTONDOWN, W::MK_LBUTTON, where);
    W::SendMessageW(dialog->GetSafeHwnd(), W::WM_LBUTTONUP, 0, where);
    ASSERT_EQ(devices->GetCurDeviceType(), devicesim::kK0DeviceType);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
    EXPECT_EQ(dialog->Model().worker.deviceType.load(), devicesim::kK1DeviceType);

    // A key upload afterwards still goes in the keyboard's own protocol.
    const std::size_t mark = kb->Reports().size();
    dialog->QueueTaskWithWait(kTaskUploadKeys);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000));
    const auto sent = kb->ReportsAfter(mark);
    ASSERT_FALSE(sent.empty());
    for (const auto& r : sent) EXPECT_EQ(r.bytes[1], 0xAA) << devicesim::HexBytes(r.bytes);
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
    ASSERT_TRUE(PumpUntil([&] { return ShowsNoKeyboard(); }, 60000));
    kb->Plug({0, devicesim::kK1CablePid, 0x0105, devicesim::kLinkCable, true});
    DeviceChange(true, InterfaceName("4011"));
    ExpectNoChange(T(61));
    // The receiver's pattern is still upper case and matches; its rescan finds the
    // cable too.
    DeviceChange(true, InterfaceName("4012"));
    EXPECT_TRUE(PumpUntil([&] { return ShowsKeyboard(); }, 60000));
}

// Sleep time and key response time reach the keyboard, are stored, and are shown
// again after a restart.
TEST_F(ConnectionWindow, KeyboardSettingsSurviveARestart) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    Open();
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard() && ProfileList()->GetItemCount() == 3; }, 60000));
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
    ASSERT_TRUE(PumpUntil([&] { return ShowsKeyboard() && ProfileList()->GetItemCount() == 3; }, 60000));
    EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(281)->GetCurData(), 3);
    EXPECT_EQ(dialog->Get<TesselUI::MComboBox>(283)->GetCurData(), 2);
}

}  // namespace
