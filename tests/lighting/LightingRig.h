// A lighting test bench: a virtual keyboard under a device manager of its own,
// on virtual time, and a profile store in a fresh temporary folder.
#pragma once

#include "base/Clock.h"
#include "device/HidDeviceManager.h"
#include "devicesim/Simulator.h"
#include "devicesim/VirtualKeyboard.h"
#include "store/ProfileStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace keyloft::testing {

using devicesim::KeyboardSetup;

struct LightingRig {
    VirtualClock clock;
    ScopedClock scoped{clock};
    devicesim::VirtualKeyboard kb;
    HidDeviceManager hid{kb};
    std::filesystem::path dir;
    ProfileStore store;

    // The keyboard found by a rescan and handled as `deviceType`; the store is
    // opened for the model name `model`.
    explicit LightingRig(KeyboardSetup setup, int deviceType = devicesim::kK1DeviceType,
                         const wchar_t* model = L"test")
        : kb(std::move(setup)) {
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("keyloft-lighting-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(store.Open(dir.wstring() + L"/", model));
        devicesim::RegisterConfiguredModels(hid);
        hid.CloseAll();
        hid.OpenAll();
        hid.SetOpened(1);
        hid.SetSelectedType(0);
        hid.SetSelectedType(deviceType);
    }
    ~LightingRig() {
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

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
};

// A stored lighting mode's settings (the name is the mode's text number).
inline LightSetting Setting(int profile, int mode, int brightness, int speed, int direction, int colorindex,
                            int colour = 0x0000FF, int colorful = 0) {
    LightSetting s;
    s.profile = profile;
    s.name = L"40";
    s.mode = mode;
    s.brightness = brightness;
    s.speed = speed;
    s.direction = direction;
    s.colorindex = colorindex;
    s.color_value = colour;
    s.colorful = colorful;
    return s;
}

}  // namespace keyloft::testing
