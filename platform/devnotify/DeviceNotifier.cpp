/*
 * Watches device events for one subsystem on a thread of its own and hands each add or remove to a
 * handler, along with an interface name derived from the device's path. Start launches the watcher
 * and blocks until it reports whether the udev monitor came up. The watcher polls the monitor's
 * socket together with a pipe. Stop writes one byte to that pipe, which ends the loop, then joins
 * the thread and closes both pipe ends. The handler runs on the watcher thread.
 */
#include "platform/devnotify/DeviceNotifier.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>
#include <fcntl.h>

#include <atomic>
#include <charconv>
#include <future>
#include <thread>
#include <vector>

#include "device/HidInterfaceName.h"

namespace keyloft::platform {
namespace {

constexpr unsigned kBusUsb = 0x03;
constexpr unsigned kBusBluetooth = 0x05;

// Empty pieces from leading, doubled or trailing slashes are skipped, so "/a//b/" gives "a" and
// "b". The views point into the caller's string, which must outlive them.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Only text that is hex digits to its very end is accepted, so "12G4" and the empty string fail; a
// value too large for unsigned fails with a range error.
bool Hex(std::string_view text, unsigned& value) {
    if (text.empty()) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "0003:35C1:4011.0005": bus, vendor and product of a HID device folder.
bool HidFolder(std::string_view part, unsigned& bus, unsigned& vendor, unsigned& product) {
    // The size check keeps all three substr calls inside the part; a part with the separators in
    // place but a non-hex field is still rejected by Hex.
    if (part.size() < 19 || part[4] != ':' || part[9] != ':' || part[14] != '.') return false;
    return Hex(part.substr(0, 4), bus) && Hex(part.substr(5, 4), vendor) && Hex(part.substr(10, 4), product);
}

// "1-2.3:1.2": a USB interface folder; its number is what follows the last '.'.
int UsbInterfaceNumber(std::string_view part) {
    const std::size_t colon = part.find(':');
    const std::size_t dot = part.rfind('.');
    // For "1-2.3:1.2" the colon is at 5 and the last dot at 7, so "2" is parsed; a part whose only
    // dot lies before the colon, as in "1-2.3:1", gives -1.
    if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon) return -1;
    unsigned n = 0;
    const std::string_view digits = part.substr(dot + 1);
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n, 10);
    // Numbers above 0xFF, signs and trailing characters all give -1.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || n > 0xFF) return -1;
    return static_cast<int>(n);
}

}  // namespace

std::string InterfaceNameFromDevpath(std::string_view devpath) {
    const std::vector<std::string_view> parts = Split(devpath);
    // The first part shaped like a HID folder decides the name; a path without one yields an empty
    // string.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        unsigned bus = 0, vendor = 0, product = 0;
        if (!HidFolder(parts[i], bus, vendor, product)) continue;
        // The node is the path's last part ("hidraw3"), the HID folder's otherwise.
        const std::string_view node = parts.back();
        int interfaceNumber = -1;
        // Only on USB is the part before the HID folder read as an interface folder; other buses,
        // or a HID folder first in the path, pass -1.
        if (bus == kBusUsb && i > 0) interfaceNumber = UsbInterfaceNumber(parts[i - 1]);
        std::string name = HidInterfaceName(static_cast<std::uint16_t>(vendor), static_cast<std::uint16_t>(product),
                                            interfaceNumber, node);
        if (bus == kBusBluetooth) {
            const std::string prefix = "\\\\?\\HID#";
            // The braced service name goes in right after the first prefix.size() characters of
            // the name.
            name.insert(prefix.size(), "{" + std::string(kBleHidService) + "}_");
        }
        return name;
    }
    return {};
}

struct DeviceNotifier::Impl {
    std::thread watcher;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> running{false};

    void Watch(Handler handler, std::string subsystem, Source source, std::promise<bool> ready);
};

DeviceNotifier::DeviceNotifier() : impl_(std::make_unique<Impl>()) {}

DeviceNotifier::~DeviceNotifier() { Stop(); }

bool DeviceNotifier::Running() const { return impl_->running.load(); }

bool DeviceNotifier::Start(Handler handler, const std::string& subsystem, Source source) {
    // A second Start while a watcher thread exists is refused, so the pipe is never replaced under
    // a running thread.
    if (impl_->watcher.joinable()) return false;
    if (::pipe2(impl_->wakePipe, O_CLOEXEC) != 0) return false;
    std::promise<bool> ready;
    std::future<bool> started = ready.get_future();
    impl_->watcher = std::thread(&Impl::Watch, impl_.get(), std::move(handler), subsystem, source, std::move(ready));
    // Blocks until Watch has either set up its monitor or given up; on failure the thread has
    // already returned, so the join is quick and the pipe is closed for a later Start.
    if (started.get()) return true;
    impl_->watcher.join();
    for (int& fd : impl_->wakePipe) {
        ::close(fd);
        fd = -1;
    }
    return false;
}

void DeviceNotifier::Stop() {
    if (!impl_->watcher.joinable()) return;
    const char b = 'q';
    // Any byte works: the watcher only checks that the pipe became readable.
    [[maybe_unused]] ssize_t w = ::write(impl_->wakePipe[1], &b, 1);
    impl_->watcher.join();
    for (int& fd : impl_->wakePipe) {
        ::close(fd);
        fd = -1;
    }
}

void DeviceNotifier::Impl::Watch(Handler handler, std::string subsystem, Source source, std::promise<bool> ready) {
    udev* context = udev_new();
    if (!context) {
        ready.set_value(false);
        return;
    }
    // Events from the daemon come after its rules ran (the node is then usable);
    // without a daemon (a container, an early boot) only the kernel's come.
    if (source == Source::Auto) source = ::access("/run/udev/control", F_OK) == 0 ? Source::Udev : Source::Kernel;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, source == Source::Udev ? "udev" : "kernel");
    bool ok = monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor, subsystem.c_str(), nullptr) >= 0 &&
              udev_monitor_enable_receiving(monitor) >= 0;
    const int fd = ok ? udev_monitor_get_fd(monitor) : -1;
    ok = ok && fd >= 0;
    if (!ok) {
        if (monitor) udev_monitor_unref(monitor);
        udev_unref(context);
        ready.set_value(false);
        return;
    }
    // running is set before the promise is fulfilled, so Running() is already true when Start
    // returns true.
    running = true;
    ready.set_value(true);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe is checked before the monitor, so Stop ends the loop even while device
        // events are waiting.
        if (fds[1].revents) break;
        if (!(fds[0].revents & POLLIN)) continue;
        udev_device* dev = udev_monitor_receive_device(monitor);
        if (!dev) continue;
        const char* action = udev_device_get_action(dev);
        const char* devpath = udev_device_get_devpath(dev);
        const char* sub = udev_device_get_subsystem(dev);
        const std::string_view act = action ? action : "";
        // Other actions, and events without a devpath, are dropped.
        if ((act == "add" || act == "remove") && devpath) {
            DeviceNotification n;
            n.arrival = act == "add";
            n.subsystem = sub ? sub : "";
            n.devpath = devpath;
            n.interfaceName = InterfaceNameFromDevpath(n.devpath);
            // The handler is called on this thread while the event is still referenced; it is
            // released only after the handler returns.
            if (handler) handler(n);
        }
        udev_device_unref(dev);
    }
    running = false;
    udev_monitor_unref(monitor);
    udev_unref(context);
}

}  // namespace keyloft::platform
