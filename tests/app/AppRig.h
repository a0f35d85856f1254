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
#include "store/ProfileStore.h"

namespace keyloft::testing {

using devicesim::KeyboardSetup;

struct AppRig {
    VirtualClock clock;
    ScopedClock scoped{clock};
    devicesim::VirtualKeyboard kb;
    HidDeviceManager hid{kb};
    std::filesystem::path dir;
    ProfileStore store;
    ControllerModel model;
    DeviceTaskQueue queue;

    // The keyboard found by a rescan and handled as `deviceType` (0: nothing plugged).
    explicit AppRig(KeyboardSetup setup, int deviceType = devicesim::kK1DeviceType) : kb(std::move(setup)) {
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("keyloft-app-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(store.Open(Directory(), kModel));
        devicesim::RegisterConfiguredModels(hid);
        hid.CloseAll();
        hid.OpenAll();
        hid.SetOpened(1);
        hid.SetSelectedType(0);
        hid.SetSelectedType(deviceType);
        model.worker.deviceType = deviceType;
        model.link.selector = hid.GetActiveMode();
        model.link.connected = model.link.selector >= 0;
        model.PublishLink();
        model.worker.keyboardPresent = model.link.connected;
        model.worker.connected = model.link.connected;
    }
    ~AppRig() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static constexpr const wchar_t* kModel = L"Keyloft K1";
    std::wstring Directory() const { return dir.wstring() + L"/"; }

    std::size_t Mark() {
        clock.ClearPauses();
        return kb.Reports().size();
    }

    // "<kind> <hex without trailing zeros>" for every report since `mark`.
    std::vector<std::string> SentSince(std::size_t mark) {
        std::vector<std::string> out;
        for (const auto& r : kb.ReportsAfter(mark))
            out.push_back(std::string(devicesim::ReportKindName(r.kind)) + " " + devicesim::HexBytes(r.bytes));
        return out;
    }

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
