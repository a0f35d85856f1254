// Which keyboards are there and over which link they answer: the rescan, the mode
// detection that shows the result in the main window, and the filter that turns
// device-interface notifications into tasks.
//
// The window is reached through DiscoveryView, whose calls the controller carries
// out on the window's thread; that keeps this logic testable against a recorder.
//
// Threads: Rescan and DetectMode run on the worker; TaskForDeviceChange on the UI
// thread (it only reads patterns and sets a connected flag, which is atomic).
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "config/DeviceRecords.h"

namespace keyloft {

class HidDeviceManager;

// A mode of the configuration's device list with the connected flag the controller
// keeps for it.
struct ModeSlot {
    ModeEntry entry;
    std::atomic<int> connected{0};

    explicit ModeSlot(ModeEntry e) : entry(std::move(e)) {}
    ModeSlot(const ModeSlot& o) : entry(o.entry), connected(o.connected.load()) {}
};

// Main-window controls that the discovery changes, by id.
enum DiscoveryControl : int {
    kArea35 = 35,
    kPageTitle = 39,
    kPageIcon = 40,
    kBatteryControl = 46,
    kLinkModeIcon = 47,
    kArea48 = 48,
    kPageTabs = 49,
    kStatusText = 56,
    kRestoreButton = 276,
};

class DiscoveryView {
public:
    virtual ~DiscoveryView() = default;
    // The device list's states.
    virtual void ResetDeviceStates() = 0;
    virtual void SetDeviceState(int deviceType) = 0;
    // Closes the pop-ups of the old state (an open message box answers "declined").
    virtual void ClosePopups() = 0;
    virtual void SetStatusText(int textId) = 0;
    // Makes the page tabs at positions 1 to 4 visible, also those the layout hid.
    virtual void ShowAllPageTabs() = 0;
    virtual void SelectTab(int position) = 0;
    virtual void SetVisible(int controlId, bool visible) = 0;
    virtual void SetImage(int controlId, const std::wstring& image) = 0;
    // A language text on a control; 0 empties it.
    virtual void SetText(int controlId, int textId) = 0;
    virtual void SetFeatureFlags(int flags) = 0;
    virtual void QueueTask(int code) = 0;
};

struct RescanOutcome {
    bool present = false;    // at least one interface was opened
    bool connected = false;  // a configured mode answers
    int firstConnectedType = 0;  // device type of the first answering mode, 0 if none
};

// Closes and reopens every interface and marks the modes that answer.
RescanOutcome Rescan(HidDeviceManager& hid, std::vector<ModeSlot>& modes, DiscoveryView& view);

// Controller state that the mode detection reads and sets.
struct DiscoveryState {
    bool present = false;
    bool connected = false;
    int deviceType = 301;
    int framingSelector = -1;  // set here: 0 cable, 2 receiver, -1 none
};

// Shows the outcome of the last rescan in the window and queues the follow-up tasks.
void DetectMode(HidDeviceManager& hid, DiscoveryState& state, DiscoveryView& view);

// Device-change notification with its interface name (any case). Returns the task to
// queue (2 arrival, 3 removal) or 0; a removal clears the matching mode's flag.
int TaskForDeviceChange(std::vector<ModeSlot>& modes, std::string_view interfaceName, bool arrival);

}  // namespace keyloft
