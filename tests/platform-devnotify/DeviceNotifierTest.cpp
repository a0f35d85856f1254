#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/devnotify/DeviceNotifier.h"

namespace keyloft::platform {
namespace {

TEST(InterfaceNameFromDevpath, BuildsTheNamesThePatternsMatch) {
    struct Case {
        const char* devpath;
        const char* name;
    };
    const Case cases[] = {
        // A keyboard's third USB interface.
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.2/0003:35C1:4011.0005/hidraw/hidraw3",
         "\\\\?\\HID#VID_35C1&PID_4011&MI_02#HIDRAW3#{4D1E55B2-F16F-11CF-88CB-001111000030}"},
        // Behind a hub, lower-case hex in the path.
        {"/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2.4/1-2.4:1.3/0003:35c1:4012.000A/hidraw/hidraw11",
         "\\\\?\\HID#VID_35C1&PID_4012&MI_03#HIDRAW11#{4D1E55B2-F16F-11CF-88CB-001111000030}"},
        // Bluetooth: the LE HID service in the name, no interface number.
        {"/devices/virtual/misc/uhid/0005:35C1:4013.0007/hidraw/hidraw5",
         "\\\\?\\HID#{00001812-0000-1000-8000-00805F9B34FB}_VID_35C1&PID_4013#HIDRAW5#{4D1E55B2-F16F-11CF-88CB-001111000030}"},
        // Another bus: no interface number.
        {"/devices/platform/i2c/0018:06CB:7E7E.0001/hidraw/hidraw0",
         "\\\\?\\HID#VID_06CB&PID_7E7E#HIDRAW0#{4D1E55B2-F16F-11CF-88CB-001111000030}"},
        // Not HID devices, or not well-formed ones.
        {"/devices/virtual/net/veth0", ""},
        {"/devices/x/0003:35C1:40G1.0005/hidraw/hidraw3", ""},
        {"/devices/x/0003:35C1.4011:0005/hidraw/hidraw3", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(InterfaceNameFromDevpath(c.devpath), c.name) << c.devpath;
}

// The monitor itself on a real kernel event. This machine has no HID devices to
// plug, so the event is a network interface's, the one kind a sandbox may make.
TEST(DeviceNotifier, ReportsRealKernelEventsOfItsSubsystem) {
    struct Seen {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<DeviceNotification> events;
    } seen;
    DeviceNotifier notifier;
    if (!notifier.Start(
            [&](const DeviceNotification& n) {
                std::lock_guard l(seen.mutex);
                seen.events.push_back(n);
                seen.cv.notify_all();
            },
            "net", DeviceNotifier::Source::Kernel))
        GTEST_SKIP() << "no netlink uevent socket here";
    EXPECT_TRUE(notifier.Running());
    if (std::system("ip link add kldevnote0 type veth peer name kldevnote1 2>/dev/null") != 0)
        GTEST_SKIP() << "cannot make a network interface here";
    std::system("ip link del kldevnote0 2>/dev/null");

    auto has = [&](bool arrival) {
        for (const DeviceNotification& n : seen.events)
            if (n.arrival == arrival && n.devpath.find("kldevnote0") != std::string::npos && n.subsystem == "net" &&
                n.interfaceName.empty())
                return true;
        return false;
    };
    std::unique_lock l(seen.mutex);
    EXPECT_TRUE(seen.cv.wait_for(l, std::chrono::seconds(5), [&] { return has(true) && has(false); }))
        << seen.events.size() << " events";
    l.unlock();
    notifier.Stop();
    EXPECT_FALSE(notifier.Running());
}

}  // namespace
}  // namespace keyloft::platform
