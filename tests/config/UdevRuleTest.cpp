// The shipped udev rule grants the seat's user the keyboard's nodes that the
// program opens, and no other: the boot keyboard and media interfaces carry
// every keystroke. udevadm cannot test rules without the devices, so the rule
// file is read by a small evaluator of the keys it uses, against the device
// chains the kernel builds for each of the keyboard's hidraw nodes. What the
// program opens comes from running the device manager, with every configured
// model registered, over the virtual keyboard.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/AppPaths.h"
#include "config/DeviceDescription.h"
#include "config/DeviceModelRegistration.h"
#include "device/HidBackend.h"
#include "device/HidDeviceManager.h"
#include "devicesim/VirtualKeyboard.h"
#include "FakeDeviceHost.h"
#include "base/WideString.h"

namespace keyloft {
namespace {

// One device of a node's chain: the node itself first, then its parents.
struct Device {
    std::string kernel, subsystem, driver;
    std::map<std::string, std::string> attrs;
};
using Chain = std::vector<Device>;

struct Key {
    std::string name, attr, op, value;
};

// A rule's keys; an unknown key or operator fails the test rather than being
// skipped, so the evaluator never reads a rule as less than it grants.
std::vector<Key> ParseRule(const std::string& line) {
    std::vector<Key> keys;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == ',')) ++at;
        if (at >= line.size()) break;
        Key k;
        while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
            k.name += line[at++];
        if (at < line.size() && line[at] == '{') {
            const std::size_t close = line.find('}', at);
            k.attr = line.substr(at + 1, close - at - 1);
            at = close + 1;
        }
        while (at < line.size() && std::string("=!+:-").find(line[at]) != std::string::npos) k.op += line[at++];
        EXPECT_TRUE(at < line.size() && line[at] == '"') << "no value in: " << line;
        const std::size_t end = line.find('"', at + 1);
        k.value = line.substr(at + 1, end - at - 1);
        at = end + 1;
        keys.push_back(k);
    }
    return keys;
}

bool Glob(const std::string& pattern, const std::string& text) {
    std::size_t start = 0;
    for (;;) {  // udev's "a|b" alternatives
        const std::size_t bar = pattern.find('|', start);
        if (fnmatch(pattern.substr(start, bar - start).c_str(), text.c_str(), 0) == 0) return true;
        if (bar == std::string::npos) return false;
        start = bar + 1;
    }
}

// Runs the rules for one node at its "add" event; answers its tags.
std::set<std::string> Evaluate(const std::vector<std::string>& rules, const Chain& chain) {
    std::map<std::string, std::string> env;
    std::set<std::string> tags;
    std::string skipTo;
    for (const std::string& line : rules) {
        const std::vector<Key> keys = ParseRule(line);
        if (!skipTo.empty()) {
            if (keys.size() == 1 && keys[0].name == "LABEL" && keys[0].value == skipTo) skipTo.clear();
            continue;
        }
        bool matches = true;
        std::vector<const Key*> parentKeys;
        for (const Key& k : keys) {
            const bool equal = k.op == "==";
            if (k.op != "==" && k.op != "!=") continue;  // an assignment
            std::string actual;
            if (k.name == "ACTION") actual = "add";
            else if (k.name == "KERNEL") actual = chain[0].kernel;
            else if (k.name == "SUBSYSTEM") actual = chain[0].subsystem;
            else if (k.name == "DRIVER") actual = chain[0].driver;
            else if (k.name == "ENV") actual = env[k.attr];
            else if (k.name == "KERNELS" || k.name == "SUBSYSTEMS" || k.name == "DRIVERS" || k.name == "ATTRS") {
                EXPECT_TRUE(equal) << "a negated parent key: " << line;
                parentKeys.push_back(&k);
                continue;
            } else {
                ADD_FAILURE() << "a key the evaluator does not know: " << k.name << " in " << line;
                return {};
            }
            if (Glob(k.value, actual) != equal) matches = false;
        }
        if (matches && !parentKeys.empty()) {
            // Every parent key on one and the same device of the chain.
            bool found = false;
            for (const Device& d : chain) {
                bool all = true;
                for (const Key* k : parentKeys) {
                    std::string actual;
                    if (k->name == "KERNELS") actual = d.kernel;
                    else if (k->name == "SUBSYSTEMS") actual = d.subsystem;
                    else if (k->name == "DRIVERS") actual = d.driver;
                    else if (d.attrs.count(k->attr)) actual = d.attrs.at(k->attr);
                    else { all = false; break; }
                    if (!Glob(k->value, actual)) all = false;
                }
                if (all) found = true;
            }
            matches = found;
        }
        if (!matches) continue;
        for (const Key& k : keys) {
            if (k.op == "==" || k.op == "!=") continue;
            if (k.name == "ENV" && k.op == "=") env[k.attr] = k.value;
            else if (k.name == "TAG" && k.op == "+=") tags.insert(k.value);
            else if (k.name == "GOTO" && k.op == "=") skipTo = k.value;
            else if (k.name == "LABEL") continue;
            else ADD_FAILURE() << "an assignment the evaluator does not know: " << k.name << k.op << " in " << line;
        }
    }
    return tags;
}

std::vector<std::string> RuleLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        lines.push_back(line.substr(first));
    }
    return lines;
}

std::string Hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// The chain of a hidraw node on USB interface `number` of a device.
Chain UsbNode(int vendor, int product, int number) {
    char hid[32], itf[16], num[8];
    std::snprintf(hid, sizeof hid, "0003:%04X:%04X.0007", vendor, product);
    std::snprintf(itf, sizeof itf, "1-4:1.%d", number);
    std::snprintf(num, sizeof num, "%02x", number);
    return {
        {"hidraw3", "hidraw", "", {}},
        {hid, "hid", "hid-generic", {{"country", "00"}}},
        {itf, "usb", "usbhid", {{"bInterfaceNumber", num}, {"bInterfaceClass", "03"}, {"bNumEndpoints", "01"}}},
        {"1-4", "usb", "usb", {{"idVendor", Hex4(vendor)}, {"idProduct", Hex4(product)}, {"bNumInterfaces", " 4"}}},
        {"usb1", "usb", "usb", {{"idVendor", "1d6b"}, {"idProduct", "0002"}}},
    };
}

// Over Bluetooth LE the keyboard is one HID device behind the host's uhid.
Chain BluetoothNode(int vendor, int product) {
    char hid[32];
    std::snprintf(hid, sizeof hid, "0005:%04X:%04X.0009", vendor, product);
    return {{"hidraw5", "hidraw", "", {}}, {hid, "hid", "hid-generic", {}}, {"uhid", "misc", "", {}}};
}

// Forwards to the virtual keyboard and notes which interfaces stay open.
class OpenedInterfaces : public HidBackend {
public:
    explicit OpenedInterfaces(devicesim::VirtualKeyboard& kb) : kb_(kb) {}
    bool Init() override { return kb_.Init(); }
    void Shutdown() override { kb_.Shutdown(); }
    std::vector<HidInterfaceInfo> Enumerate() override {
        const auto list = kb_.Enumerate();
        for (const HidInterfaceInfo& i : list) byPath_[i.path] = i;
        return list;
    }
    HidHandle* Open(const std::string& path) override {
        HidHandle* h = kb_.Open(path);
        if (h) open_[h] = byPath_[path];
        return h;
    }
    void Close(HidHandle* h) override {
        open_.erase(h);
        kb_.Close(h);
    }
    int Write(HidHandle* h, const std::uint8_t* d, std::size_t n) override { return kb_.Write(h, d, n); }
    int ReadTimeout(HidHandle* h, std::uint8_t* d, std::size_t n, int ms) override {
        return kb_.ReadTimeout(h, d, n, ms);
    }
    int SendFeatureReport(HidHandle* h, const std::uint8_t* d, std::size_t n) override {
        return kb_.SendFeatureReport(h, d, n);
    }
    int GetFeatureReport(HidHandle* h, std::uint8_t* d, std::size_t n) override {
        return kb_.GetFeatureReport(h, d, n);
    }
    // (product id, interface number) of every interface held open.
    std::set<std::pair<int, int>> Held() const {
        std::set<std::pair<int, int>> held;
        for (const auto& [h, info] : open_) held.insert({info.productId, info.interfaceNumber});
        return held;
    }

private:
    devicesim::VirtualKeyboard& kb_;
    std::map<std::string, HidInterfaceInfo> byPath_;
    std::map<HidHandle*, HidInterfaceInfo> open_;
};

TEST(UdevRule, GrantsExactlyTheInterfacesTheProgramOpensOfEveryConfiguredModel) {
    const std::vector<std::string> rules = RuleLines(std::filesystem::path(KEYLOFT_RUNTIME_DIR) / "udev/70-keyloft.rules");
    ASSERT_FALSE(rules.empty());
    SetProgramDirectory(KEYLOFT_RUNTIME_DIR);
    testing::FakeDeviceHost host;
    DeviceDescription description;
    std::vector<ModeEntry> modes;
    ASSERT_TRUE(description.Load(host, [&](const ModeEntry& mode) { modes.push_back(mode); }));
    SetProgramDirectory("");
    ASSERT_GE(modes.size(), 5u);

    for (const ModeEntry& mode : modes) {
        SCOPED_TRACE(WideToUtf8(mode.description) + " " + Hex4(mode.productId));
        if (mode.mode == 1) {
            // Bluetooth LE: one node with the keystrokes in it, never granted.
            EXPECT_EQ(Evaluate(rules, BluetoothNode(mode.vendorId, mode.productId)).count("uaccess"), 0u);
            continue;
        }
        // The keyboard plugged over this mode's link, every configured model known.
        devicesim::KeyboardSetup setup;
        setup.family = mode.deviceType <= 200 ? 1 : mode.deviceType < 300 ? 2 : 3;
        devicesim::LinkSetup link;
        link.mode = mode.mode;
        link.productId = static_cast<std::uint16_t>(mode.productId);
        setup.links = {link};
        devicesim::VirtualKeyboard kb(setup);
        OpenedInterfaces backend(kb);
        std::set<int> present, held;
        {
            HidDeviceManager manager(backend);
            for (const HidInterfaceInfo& i : kb.Enumerate())
                if (i.productId == mode.productId) present.insert(i.interfaceNumber);
            ASSERT_GE(present.size(), 4u);
            for (const ModeEntry& m : modes) RegisterDeviceModel(manager, m);
            manager.OpenAll();
            for (const auto& [product, number] : backend.Held())
                if (product == mode.productId) held.insert(number);
        }
        EXPECT_FALSE(held.empty()) << "the program opens nothing of this model";
        EXPECT_EQ(held.count(0), 0u) << "the program opens the boot keyboard";
        std::set<int> granted;
        for (int number : present)
            if (Evaluate(rules, UsbNode(mode.vendorId, mode.productId, number)).count("uaccess")) granted.insert(number);
        EXPECT_EQ(granted, held);
    }
    // Another product of the same maker, or another maker's keyboard, gets nothing.
    EXPECT_EQ(Evaluate(rules, UsbNode(0x35C1, 0x9999, 2)).count("uaccess"), 0u);
    EXPECT_EQ(Evaluate(rules, UsbNode(0x046D, 0x4011, 2)).count("uaccess"), 0u);
}

}  // namespace
}  // namespace keyloft
