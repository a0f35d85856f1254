// The worker thread's side of the lighting: the device tasks that write the
// lighting to the keyboard (task 9 SendLightMode, task 10 SendAllLightModes,
// task 11 UploadCustomLighting, the apply command) and the software lighting
// frames of the music and screen modes (SendEffectFrame).
//
// Owned by the controller, living as long as it. The settings are read from the
// store when a task runs, so a task queued before several changes sends the
// latest values. The arm flag (command 0x09 before the next per-key upload or
// effect frame) and the family 1 mode-selected flag are atomics that the UI
// thread sets or clears while the worker reads them; the light positions are
// replaced as a whole under a lock (the UI thread loads layouts while the worker
// sends). Everything else runs on the worker thread only.
//
// Failure: sends are not examined (the next send of the same target repairs a
// lost packet); a colour transfer stops at the first report that cannot be
// written. A target whose selected mode has no stored row is not sent.
#pragma once

#include "device/CommandPacket.h"
#include "device/HidDeviceManager.h"
#include "lighting/LightingPackets.h"
#include "lighting/LightingView.h"
#include "lighting/MusicEffects.h"
#include "store/ProfileStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace keyloft {

class ScreenLight;
class Visualizer;

// What a send needs to know of the controller's state when it runs.
struct LightingLink {
    int deviceType = 0;        // selects the family
    int framingSelector = -1;  // GetActiveMode() after the last rescan
    int profile = 0;           // the profile whose lighting is sent
    int keyboardMode = 0;      // selected mode of the lighting page
    int lightBoxMode = 0;      // selected mode of the light box page
    Framing framing() const { return FramingForSelector(framingSelector); }
};

// The layout's key matrix and its size, for the screen frame.
struct KeyGrid {
    std::array<std::array<std::uint8_t, 32>, 8> matrix{};  // 0xFF: no key
    int rows = 0;
    int columns = 0;
};

// Whether the worker's idle pass sends a software lighting frame: the lighting
// page is current, its mode is a music (0x200) or screen (0x400) mode, and the
// keyboard is of family 1 or 3 (family 2 gets only the mode packets).
bool NeedsEffectFrame(int deviceType, bool lightingPageCurrent, int attribute);

// The music effects light the keyboard in 8 zones; the keyboard view shows them
// as bands of the key matrix's columns, zone 0 on the left: the zone of
// `column` in a matrix of `columns` columns.
int ZoneOfColumn(int column, int columns);

class LightingSender {
public:
    static constexpr int kLightBoxPauseMs = 50;
    static constexpr int kCustomModePauseMs = 10;
    static constexpr int kCyclingFramePauseMs = 30;

    LightingSender(HidDeviceManager& hid, ProfileStore& store);

    // The arm flag starts set: the first per-key upload or effect frame after
    // the program starts is preceded by command 0x09.
    void Arm() { armed_ = true; }
    bool Armed() const { return armed_; }
    void ClearModeSelected() { modeSelected_ = false; }
    bool ModeSelected() const { return modeSelected_; }

    // The light position of every key (the layout's key index): given after each
    // layout load, from the UI thread, while the worker may be sending.
    void SetLightPositions(LightPositions positions);
    LightPositions Positions() const;

    // Task 9: the keyboard's selected mode.
    void SendLightMode(const LightingLink& link);
    // Task 10: the keyboard, 50 ms, the light box (family 1 sends settings, not
    // just the mode).
    void SendAllLightModes(const LightingLink& link);
    // Task 11: light set 128 as the per-key colour table.
    void UploadCustomLighting(Framing framing);
    // The apply button: command 0x0A through WritePacket. Sent straight from the
    // UI thread (the device manager lets it fall between worker packets).
    void ApplyLighting(Framing framing);

    // One software lighting frame (the idle pass of the worker). `screenMode`:
    // the page's mode has attribute 0x400, else it is a music mode playing
    // `effect` at `level`. The view shows the frame's colours on the keys of the
    // grid. Nothing happens for a key grid of no rows or columns.
    void SendEffectFrame(const LightingLink& link, const KeyGrid& grid, bool screenMode, int effect, float level,
                         const ScreenLight& screen, LightingView& view);

    MusicEffects& Effects() { return effects_; }
    const std::array<std::uint32_t, 8>& Zones() const { return zones_; }

private:
    void SendKeyboard(const LightingLink& link);
    void SendLightBox(const LightingLink& link);
    void SendArm(Framing framing);

    HidDeviceManager& hid_;
    ProfileStore& store_;
    std::shared_ptr<const LightPositions> PositionsNow() const;

    mutable std::mutex positionsMutex_;
    std::shared_ptr<const LightPositions> positions_ = std::make_shared<LightPositions>();
    std::atomic<bool> armed_{true};
    std::atomic<bool> modeSelected_{false};
    MusicEffects effects_;
    std::array<std::uint32_t, 8> zones_{};
};

}  // namespace keyloft
