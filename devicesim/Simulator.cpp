/*
 * Picks the virtual keyboard from environment variables for the running program, and swaps one in
 * and out under the shared device manager for tests. InstallSimulatorFromEnvironment builds one
 * keyboard per process into a global that is never freed. It may also open the keyboard's report
 * log and control FIFO, and then makes the keyboard the default backend. ScopedVirtualKeyboard
 * owns its keyboard and remembers the manager's current backend. It installs the keyboard,
 * re-registers the models and rescans; its destructor clears the selection and the models and puts
 * the previous backend back.
 */
#include "devicesim/Simulator.h"

#include <cstdlib>

#include "device/HidBackend.h"
#include "devicesim/SimulatorControl.h"

namespace keyloft::devicesim {

namespace {
// Lives until the process ends: the manager may use it from its own destructor.
VirtualKeyboard* g_installed = nullptr;
}  // namespace

SimulatorChoice InstallSimulatorFromEnvironment(std::string* message) {
    const char* name = std::getenv("KEYLOFT_SIMULATOR");
    // Unset and empty both mean no simulator: nothing is installed and `message` is left as it
    // was.
    if (!name || !*name) return SimulatorChoice::None;
    std::optional<KeyboardSetup> setup = KeyboardSetup::FromName(name);
    if (!setup) {
        if (message) {
            *message = std::string("KEYLOFT_SIMULATOR=") + name +
                       " is not one of cable, receiver, receiver-unlinked; using the real HID library";
        }
        return SimulatorChoice::UnknownName;
    }
    // A second call keeps the first keyboard and its setup, even when the name differs.
    if (!g_installed) g_installed = new VirtualKeyboard(*setup);
    if (const char* log = std::getenv("KEYLOFT_SIMULATOR_LOG"); log && *log) {
        // A log or control failure only fills `message`; the keyboard is still installed and
        // Installed is returned.
        if (!g_installed->OpenLog(log) && message) {
            *message = std::string("cannot open KEYLOFT_SIMULATOR_LOG file ") + log;
        }
    }
    if (const char* control = std::getenv("KEYLOFT_SIMULATOR_CONTROL"); control && *control) {
        if (!StartSimulatorControl(*g_installed, control) && message)
            *message = std::string("cannot open KEYLOFT_SIMULATOR_CONTROL fifo ") + control;
    }
    // The backend is set only after the log is opened, so the log holds every report the manager
    // sends through it.
    SetDefaultHidBackend(g_installed);
    return SimulatorChoice::Installed;
}

VirtualKeyboard* InstalledSimulator() { return g_installed; }

void RegisterConfiguredModels(HidDeviceManager& hid) {
    // The release numbers match those the simulator's links report (0x0105 cable, 0x0203 receiver,
    // 0x0101 and 0x0102 for families 1 and 2), so each virtual interface matches its model.
    hid.AddDeviceModel(kVendorId, kK1CablePid, 0x0105, L"", kK1DeviceType, 0, L"VID_35C1&PID_4011");
    hid.AddDeviceModel(kVendorId, kK1BluetoothPid, 0x0105, L"", kK1DeviceType, 1, L"VID_35C1&PID_4013");
    hid.AddDeviceModel(kVendorId, kK1ReceiverPid, 0x0203, L"", kK1DeviceType, 2, L"VID_35C1&PID_4012");
    hid.AddDeviceModel(kVendorId, kK0CablePid, 0x0101, L"", kK0DeviceType, 0, L"VID_35C1&PID_2101");
    hid.AddDeviceModel(kVendorId, kK2CablePid, 0x0102, L"", kK2DeviceType, 0, L"VID_35C1&PID_3201");
    // Not in the shipped device list: the family 2 receiver, so that its receiver
    // packets can be sent on a receiver link.
    hid.AddDeviceModel(kVendorId, kK2ReceiverPid, 0x0202, L"", kK2DeviceType, 2, L"VID_35C1&PID_3202");
}

ScopedVirtualKeyboard::ScopedVirtualKeyboard(KeyboardSetup setup)
    : keyboard_(std::make_unique<VirtualKeyboard>(std::move(setup))) {
    // Family 1 and 2 get their own types; any other family value falls back to the K1 type.
    deviceType_ = keyboard_->Setup().family == 1   ? kK0DeviceType
                  : keyboard_->Setup().family == 2 ? kK2DeviceType
                                                   : kK1DeviceType;
    HidDeviceManager& hid = manager();
    // Saved before the swap so the destructor can hand it back; that backend must outlive this
    // object.
    previous_ = &hid.Backend();
    hid.UseBackend(keyboard_.get());
    // Clearing first leaves exactly the configured models registered, whatever an earlier user
    // left behind.
    hid.ClearDeviceModels();
    RegisterConfiguredModels(hid);
    Rescan();
}

ScopedVirtualKeyboard::~ScopedVirtualKeyboard() {
    HidDeviceManager& hid = manager();
    // Undoes the constructor in reverse order: the selection first, then the models, then the
    // backend.
    hid.SetSelectedType(0);
    hid.ClearDeviceModels();
    hid.UseBackend(previous_);
}

int ScopedVirtualKeyboard::Rescan() {
    HidDeviceManager& hid = manager();
    hid.CloseAll();
    hid.OpenAll();
    hid.SetOpened(1);
    // Type 0 is selected before the keyboard's type, so the type is set anew after each reopen
    // rather than left as it was.
    hid.SetSelectedType(0);
    hid.SetSelectedType(deviceType_);
    selector_ = hid.GetActiveMode();
    return selector_;
}

}  // namespace keyloft::devicesim
