// The main window on its lighting pages: helpers that click the page's controls
// as mouse messages, wait for the worker, and read what the virtual keyboard
// stored.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KeyboardCtrl.h"
#include "MainWindowFixture.h"
#include "base/DeviceTask.h"
#include "devicesim/VirtualKeyboard.h"

namespace keyloft_window_test {

class LightingWindow : public MainWindow {
protected:
    // Waits until the tasks queued so far have run and their wait dialogs ended.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return Idle() && waitsEnded >= waitsShown; }, 20000))
            << waitsShown << " waits shown, " << waitsEnded << " ended";
    }

    // The keyboard's per-key colour table as far as the uploads reached (the
    // positions a framing carries).
    static std::array<std::uint8_t, 600> PerKeyTable(devicesim::ScopedVirtualKeyboard& kb) {
        return kb->State().perKeyColours;
    }
};

}  // namespace keyloft_window_test
