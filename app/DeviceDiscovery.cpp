/*
 * Rescans the HID interfaces and marks which configured modes answer, then shows the result in the
 * main window through DiscoveryView and queues follow-up tasks, and maps device-change
 * notifications onto task codes. DetectMode reads presence, connection and device type from
 * DiscoveryState. It selects that device type on the manager before asking for the active mode,
 * and stores that mode as the state's framing selector. Rescan and TaskForDeviceChange share the
 * ModeSlot connected flags: Rescan sets them, a removal clears one.
 */
#include "app/DeviceDiscovery.h"

#include "base/WideString.h"
#include "device/HidDeviceManager.h"
#include "device/HidInterfaceName.h"

namespace keyloft {
namespace {

constexpr std::string_view kBleHidService = "00001812-0000-1000-8000-00805F9B34FB";
constexpr int kTextKeyboardPage = 51;
constexpr int kTextConnected = 60;
constexpr int kTextNoKeyboard = 61;

void HideDevicePages(DiscoveryView& view) {
    view.SelectTab(0);
    view.SetVisible(kArea48, false);
    view.SetVisible(kPageTabs, false);
    view.SetVisible(kBatteryControl, false);
    view.SetVisible(kLinkModeIcon, false);
    view.SetText(kPageTitle, 0);
    view.SetImage(kPageIcon, L"");
}

void ShowDevicePages(DiscoveryView& view, const wchar_t* linkIcon) {
    view.SetVisible(kArea48, true);
    view.SetVisible(kPageTabs, true);
    view.SetVisible(kBatteryControl, true);
    view.SetVisible(kLinkModeIcon, true);
    view.SetImage(kLinkModeIcon, linkIcon);
    view.SetText(kPageTitle, kTextKeyboardPage);
    view.SetImage(kPageIcon, L"icon/icon_keyboard.png");
}

}  // namespace

RescanOutcome Rescan(HidDeviceManager& hid, std::vector<ModeSlot>& modes, DiscoveryView& view) {
    RescanOutcome out;
    hid.CloseAll();
    hid.OpenAll();
    hid.SetOpened(1);
    hid.SetSelectedType(0);
    std::vector<DeviceEntry> entries;
    hid.GetEntries(entries);
    view.ResetDeviceStates();
    // A flag from an earlier rescan is never cleared here, only set for modes that answer now;
    // only a removal in TaskForDeviceChange clears it.
    for (ModeSlot& slot : modes) {
        const ModeEntry& m = slot.entry;
        if (hid.FindEntry(m.vendorId, m.productId, m.name, m.mode) < 0) continue;
        out.connected = true;
        // Takes the first answering mode in list order whose type is not 0.
        if (out.firstConnectedType == 0) out.firstConnectedType = m.deviceType;
        slot.connected = 1;
        view.SetDeviceState(m.deviceType);
    }
    // Counts opened interfaces whether or not any configured mode matched, so present can be true
    // while connected stays false.
    out.present = !entries.empty();
    return out;
}

void DetectMode(HidDeviceManager& hid, DiscoveryState& state, DiscoveryView& view) {
    view.ClosePopups();
    if (!state.present) {
        view.SetStatusText(kTextNoKeyboard);
        HideDevicePages(view);
        return;
    }
    // Commands go to the interfaces of the keyboard being handled. (Selecting one
    // fixed type here would leave every other family without an interface.)
    hid.SetSelectedType(state.deviceType);
    state.framingSelector = hid.GetActiveMode();
    view.SetStatusText(kTextConnected);
    const int type = state.deviceType;
    // Types up to 200 (including negative ones) and 300 to 399 show all tabs on tab 1. Types 201
    // to 299 also get the restore button and feature flags 0x47, on tab 0 for selector 1 or 2.
    // Types 400 and above change no tabs here. The default type 301 takes the first branch.
    if (type <= 200 || (type >= 300 && type <= 399)) {
        view.ShowAllPageTabs();
        view.SelectTab(1);
    } else if (type <= 299) {
        view.SetFeatureFlags(0);
        view.ShowAllPageTabs();
        view.SelectTab(state.framingSelector == 1 || state.framingSelector == 2 ? 0 : 1);
        view.SetVisible(kRestoreButton, true);
        view.SetFeatureFlags(0x47);
    }
    // Selector 0 shows the cable pages and queues tasks 16, 17 and 5. Selectors 1 and 2 depend on
    // the connected flag. Any other value, such as -1, hides the device pages.
    switch (state.framingSelector) {
    case 0:
        ShowDevicePages(view, L"icon/mode_usb.png");
        view.SelectTab(1);
        view.QueueTask(16);
        view.QueueTask(17);
        view.QueueTask(5);
        return;
    case 1:
    case 2:
        if (state.connected) {
            ShowDevicePages(view, L"icon/mode_24g.png");
            if (type < 400) view.SelectTab(1);
            view.QueueTask(5);
        } else {
            view.SetImage(kLinkModeIcon, L"icon/mode_24g.png");
            view.SetStatusText(kTextNoKeyboard);
            view.SelectTab(0);
            view.SetVisible(kPageTabs, false);
            view.SetVisible(kArea35, false);
            view.SetVisible(kArea48, false);
            view.SetVisible(kBatteryControl, false);
            view.SetVisible(kLinkModeIcon, false);
            view.SetText(kPageTitle, 0);
            view.SetImage(kPageIcon, L"");
        }
        return;
    default:
        view.SetStatusText(kTextNoKeyboard);
        HideDevicePages(view);
        return;
    }
}

int TaskForDeviceChange(std::vector<ModeSlot>& modes, std::string_view interfaceName, bool arrival) {
    // On removal only slots flagged connected are examined, so a second removal of the same
    // interface finds none and returns 0.
    const std::string name = AsciiUpper(interfaceName);
    for (ModeSlot& slot : modes) {
        if (!arrival && slot.connected.load() != 1) continue;
        // A name containing the kBleHidService string returns 0 at the first slot examined, so
        // such interfaces never queue a task.
        if (name.find(kBleHidService) != std::string::npos) return 0;
        // Patterns are compared as written, so only upper-case ones can match.
        const std::string pattern = WideToUtf8(slot.entry.interfacePattern);
        // An empty pattern would be found in every name, so it is skipped.
        if (pattern.empty() || name.find(pattern) == std::string::npos) continue;
        if (arrival) return 2;
        slot.connected = 0;
        return 3;
    }
    return 0;
}

}  // namespace keyloft
