/*
 * Tests the discovery steps against a virtual keyboard under a HID device manager on virtual time,
 * with every window change recorded as a short string. Rescan runs first and its present and
 * connected results are copied into a DiscoveryState before DetectMode reads them, so the two are
 * always called in that order. TaskForDeviceChange is tested on its own: it turns an interface
 * path and an arrival or removal into a task code, and keeps the connected mark in the mode slots
 * it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DeviceDiscovery.h"
#include "base/Clock.h"
#include "base/WideString.h"
#include "device/HidDeviceManager.h"
#include "devicesim/Simulator.h"
#include "devicesim/VirtualKeyboard.h"

namespace keyloft {
namespace {

using devicesim::KeyboardSetup;

// Records the window changes in order, in a compact form.
struct ViewRecorder : DiscoveryView {
    // Each view call as text, such as "image 47 icon/mode_usb.png", so a case can ask for a call
    // by exact string.
    std::vector<std::string> calls;
    // Queued task codes are kept apart from the calls, so a case can compare their order and count
    // as a whole.
    std::vector<int> tasks;
    void ResetDeviceStates() override { calls.push_back("reset"); }
    void SetDeviceState(int type) override { calls.push_back("state " + std::to_string(type)); }
    void ClosePopups() override { calls.push_back("close-popups"); }
    void SetStatusText(int id) override { calls.push_back("status " + std::to_string(id)); }
    void ShowAllPageTabs() override { calls.push_back("tabs 1-4"); }
    void SelectTab(int p) override { calls.push_back("tab " + std::to_string(p)); }
    void SetVisible(int id, bool v) override { calls.push_back((v ? "show " : "hide ") + std::to_string(id)); }
    void SetImage(int id, const std::wstring& image) override {
        calls.push_back("image " + std::to_string(id) + " " + WideToUtf8(image));
    }
    void SetText(int id, int text) override { calls.push_back("text " + std::to_string(id) + " " + std::to_string(text)); }
    void SetFeatureFlags(int f) override { calls.push_back("flags " + std::to_string(f)); }
    void QueueTask(int code) override { tasks.push_back(code); }

    // Exact match anywhere in the record; order is not checked.
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Walks the record backwards; rfind with position 0 only tests the "status " prefix. Returns
    // an empty string when no status was ever set.
    std::string LastStatus() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("status ", 0) == 0) return *it;
        return "";
    }
};

// The vendor is fixed at 0x35C1, and the type defaults to 301, which is why the cases expect
// "state 301".
ModeEntry Mode(int mode, int pid, const wchar_t* pattern, int type = 301) {
    ModeEntry m;
    m.deviceType = type;
    m.mode = mode;
    m.vendorId = 0x35C1;
    m.productId = pid;
    m.interfacePattern = pattern;
    return m;
}

// Slots 0 and 2 hold the 0x4011 and 0x4012 interfaces, the ones the cases treat as cable and
// receiver.
std::vector<ModeSlot> ShippedModes() {
    return {ModeSlot(Mode(0, 0x4011, L"VID_35C1&PID_4011")), ModeSlot(Mode(1, 0x4013, L"VID_35C1&PID_4013")),
            ModeSlot(Mode(2, 0x4012, L"VID_35C1&PID_4012"))};
}

// Members are built in declaration order: scoped takes clock and hid takes kb, so neither may move
// above what it uses.
struct Rig {
    VirtualClock clock;
    ScopedClock scoped{clock};
    devicesim::VirtualKeyboard kb;
    HidDeviceManager hid{kb};
    std::vector<ModeSlot> modes = ShippedModes();
    ViewRecorder view;
    DiscoveryState state;

    // The models are registered before any rescan can look for them.
    explicit Rig(KeyboardSetup setup) : kb(std::move(setup)) { devicesim::RegisterConfiguredModels(hid); }

    // Only present and connected are copied, leaving deviceType as it was; the other-family test
    // copies the found type by hand.
    void RescanAndDetect() {
        const RescanOutcome r = Rescan(hid, modes, view);
        state.present = r.present;
        state.connected = r.connected;
        DetectMode(hid, state, view);
    }
};

TEST(DeviceDiscovery, TheWindowFollowsTheLink) {
    struct Case {
        const char* what;
        KeyboardSetup setup;
        int selector;
        bool connected;
        std::vector<std::string> expected;  // calls that must be there
        std::vector<std::string> absent;    // calls that must not
        std::vector<int> tasks;
    };
    // A selector of -1 means no link was chosen; the cable queues 16, 17 and 5 while the receiver
    // queues only 5.
    const Case cases[] = {
        {"cable", KeyboardSetup::Cable(), 0, true,
         {"state 301", "tabs 1-4", "show 49", "image 47 icon/mode_usb.png", "text 39 51", "tab 1"}, {},
         {16, 17, 5}},
        {"receiver", KeyboardSetup::Receiver(), 2, true,
         {"state 301", "show 49", "image 47 icon/mode_24g.png", "tab 1"}, {}, {5}},
        // Cable plugged while the receiver link is active: framing A wins.
        {"both", KeyboardSetup::CableAndReceiver(), 0, true, {"image 47 icon/mode_usb.png"}, {}, {16, 17, 5}},
        // The receiver is there but has no keyboard linked to it: present, not
        // connected, no interface answers, so no link is chosen and no page offered.
        {"receiver without keyboard", KeyboardSetup::ReceiverUnlinked(), -1, false,
         {"tab 0", "hide 49", "hide 48", "hide 46", "hide 47"}, {"state 301", "show 49"}, {}},
        {"nothing", KeyboardSetup::Nothing(), -1, false, {"tab 0", "hide 49", "hide 48"}, {"show 49"}, {}},
    };
    for (const Case& c : cases) {
        Rig rig(c.setup);
        rig.RescanAndDetect();
        // Every setup but "nothing" counts as present, the unlinked receiver included.
        EXPECT_EQ(rig.state.present, c.what != std::string("nothing")) << c.what;
        ASSERT_FALSE(rig.view.calls.empty()) << c.what;
        EXPECT_EQ(rig.view.calls.front(), "reset") << c.what;
        EXPECT_EQ(rig.state.framingSelector, c.selector) << c.what;
        EXPECT_EQ(rig.state.connected, c.connected) << c.what;
        // The connected marks are summed, so either slot marked is enough to count as connected.
        EXPECT_EQ(rig.modes[0].connected.load() + rig.modes[2].connected.load() > 0, c.connected) << c.what;
        for (const std::string& call : c.expected) EXPECT_TRUE(rig.view.Has(call)) << c.what << ": " << call;
        for (const std::string& call : c.absent) EXPECT_FALSE(rig.view.Has(call)) << c.what << ": " << call;
        EXPECT_EQ(rig.view.tasks, c.tasks) << c.what;
        EXPECT_TRUE(rig.view.Has("close-popups")) << c.what;
        // The last status decides: 60 when connected, 61 otherwise, whatever came before it.
        EXPECT_EQ(rig.view.LastStatus(), c.connected ? "status 60" : "status 61") << c.what;
    }
}

// A keyboard of another family is handled through its own interfaces.
TEST(DeviceDiscovery, OtherFamiliesGetTheirInterfaces) {
    Rig rig(KeyboardSetup::Family2());
    // A fourth slot for the second family's cable interface, with its own device type.
    rig.modes.push_back(ModeSlot(Mode(0, devicesim::kK2CablePid, L"VID_35C1&PID_3201", devicesim::kK2DeviceType)));
    const RescanOutcome r = Rescan(rig.hid, rig.modes, rig.view);
    ASSERT_TRUE(r.connected);
    EXPECT_EQ(r.firstConnectedType, devicesim::kK2DeviceType);
    rig.state.present = r.present;
    rig.state.connected = r.connected;
    // The found type is passed on, so detection handles the keyboard through that family's
    // interfaces.
    rig.state.deviceType = r.firstConnectedType;
    DetectMode(rig.hid, rig.state, rig.view);
    EXPECT_EQ(rig.state.framingSelector, 0);
    EXPECT_TRUE(rig.view.Has("show 276"));
    EXPECT_TRUE(rig.view.Has("flags 71"));
}

TEST(DeviceDiscovery, NotificationsBecomeTasksOnlyForConfiguredInterfaces) {
    const std::string cable = "\\\\?\\hid#vid_35c1&pid_4011&mi_02#hidraw3#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::string receiver = "\\\\?\\HID#VID_35C1&PID_4012&MI_02#HIDRAW4#{4D1E55B2-F16F-11CF-88CB-001111000030}";
    const std::string ble =
        "\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_VID_35C1&PID_4011#HIDRAW5#{4D1E55B2-F16F-11CF-88CB-001111000030}";
    const std::string other = "\\\\?\\HID#VID_046D&PID_C52B&MI_02#HIDRAW6#{4D1E55B2-F16F-11CF-88CB-001111000030}";

    std::vector<ModeSlot> modes = ShippedModes();
    // An arrival on a configured interface gives task 2 whatever the case of the path.
    EXPECT_EQ(TaskForDeviceChange(modes, cable, true), 2);  // the name is upper-cased first
    EXPECT_EQ(TaskForDeviceChange(modes, receiver, true), 2);
    // The test expects 0 here even though the path contains the pattern's text.
    EXPECT_EQ(TaskForDeviceChange(modes, ble, true), 0);
    EXPECT_EQ(TaskForDeviceChange(modes, other, true), 0);

    // Removals count only for modes marked connected, and clear the mark.
    EXPECT_EQ(TaskForDeviceChange(modes, cable, false), 0);
    // The mark is set by hand: a removal on the Bluetooth path leaves it alone, the cable's
    // removal gives 3 and clears it, and a second removal gives 0.
    modes[0].connected = 1;
    EXPECT_EQ(TaskForDeviceChange(modes, ble, false), 0);
    EXPECT_EQ(modes[0].connected.load(), 1);
    EXPECT_EQ(TaskForDeviceChange(modes, cable, false), 3);
    EXPECT_EQ(modes[0].connected.load(), 0);
    EXPECT_EQ(TaskForDeviceChange(modes, cable, false), 0);

    // A pattern written in lower case never matches.
    std::vector<ModeSlot> lower = {ModeSlot(Mode(0, 0x4011, L"vid_35c1&pid_4011"))};
    EXPECT_EQ(TaskForDeviceChange(lower, cable, true), 0);
}

}  // namespace
}  // namespace keyloft
