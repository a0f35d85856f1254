// Notifications of HID interfaces arriving and leaving, from the kernel through
// libudev, each with the interface's Windows-style name (device/HidInterfaceName.h)
// so that the configuration's interface patterns ("VID_35C1&PID_4011") and the
// Bluetooth LE service filter keep their meaning.
//
// The name comes from the event's device path alone
// (".../1-2:1.2/0003:35C1:4011.0005/hidraw/hidraw3": bus, vendor, product, the USB
// interface number and the node), since a removed device can no longer be looked up.
// Interfaces on the Bluetooth bus get the LE HID service identifier in their name.
//
// Source: the udev daemon's events (after its rules gave the node its permissions)
// where a daemon runs, else the kernel's own.
//
// Threads: Start and Stop on one owner thread; the handler runs on the notifier's
// own watcher thread (post to the window from there). libudev objects live and die
// on that thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace keyloft::platform {

struct DeviceNotification {
    bool arrival = false;          // false: removal
    std::string subsystem;
    std::string devpath;           // as the kernel reports it
    std::string interfaceName;     // Windows-style upper-case name; empty for a non-HID path
};

class DeviceNotifier {
public:
    enum class Source { Auto, Udev, Kernel };
    using Handler = std::function<void(const DeviceNotification&)>;

    DeviceNotifier();
    ~DeviceNotifier();
    DeviceNotifier(const DeviceNotifier&) = delete;
    DeviceNotifier& operator=(const DeviceNotifier&) = delete;

    // Starts watching `subsystem`; false when libudev cannot open a monitor (no
    // netlink in a sandbox, say) or it is already running. Only "add" and "remove"
    // events are passed on.
    bool Start(Handler handler, const std::string& subsystem = "hidraw", Source source = Source::Auto);
    void Stop();
    bool Running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The Windows-style interface name of a hidraw device path; empty when the path
// names no HID device.
std::string InterfaceNameFromDevpath(std::string_view devpath);

// The Bluetooth LE HID service identifier that interface names of such devices carry.
inline constexpr std::string_view kBleHidService = "00001812-0000-1000-8000-00805F9B34FB";

}  // namespace keyloft::platform
