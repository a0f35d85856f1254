// A controller bench without a window: a virtual keyboard under a device manager
// of its own on virtual time, a profile store in a fresh temporary folder, the
// controller's model and task queue.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ControllerModel.h"
#include "app/DeviceTaskQueue.h"
#include "base/Clock.h"
#include "device/HidDeviceManager.h"
#include "devicesim/Simulator.h"
#include "devicesim/VirtualKeyboard.h"
#include "lighting/LightingRig.h"
#include "store/ProfileStore.h"

namespace keyloft::testing {

// The lighting bench (keyboard, device manager, virtual time, store) with the
// controller's model set from the rescan, and its task queue.
struct AppRig : LightingRig {
    static constexpr const wchar_t* kModel = L"Keyloft K1";
    ControllerModel model;
    DeviceTaskQueue queue;

    // The keyboard found by a rescan and handled as `deviceType` (0: nothing plugged).
    explicit AppRig(KeyboardSetup setup, int deviceType = devicesim::kK1DeviceType)
        : LightingRig(std::move(setup), deviceType, kModel) {
        model.worker.deviceType = deviceType;
        model.link.selector = hid.GetActiveMode();
        model.link.connected = model.link.selector >= 0;
        model.PublishLink();
        model.worker.keyboardPresent = model.link.connected;
        model.worker.connected = model.link.connected;
        // As the controller's window thread does: a task takes the state it is
        // queued in.
        queue.SetContextSource([this] {
            TaskContext c = model.CurrentContext();
            model.keys.singleKey = false;
            return c;
        });
    }

    std::wstring Directory() const { return dir.wstring() + L"/"; }

    int Key(int layer, int key, int kind, int value) {
        KeyAssignment a;
        a.profile = model.keys.profile;
        a.fn_layer = layer;
        a.key_code = key;
        a.macro_type = kind;
        a.macro_value = value;
        return store.SaveKeyAssignment(a);
    }
};

}  // namespace keyloft::testing
