/*
 * Turns stored light settings into device writes for the worker. Each send reads the current
 * setting from the store, picks packets by the keyboard family of the device type, and writes them
 * through the HID manager. Family 3 custom mode and task 11 both end in a per-key colour table,
 * built from light set rows and the latest snapshot of light positions. Effect frames first colour
 * the view, then send either a per-key table (screen mode) or the eight music zones. The arm flag
 * is consumed before each table or frame. The mode-selected flag is set after each report built by
 * Family1LightingReport.
 */
#include "lighting/LightingSender.h"

#include <algorithm>

#include "base/Clock.h"
#include "device/ChunkedTransfer.h"
#include "lighting/LightSettings.h"
#include "lighting/ScreenLight.h"
#include "store/FirstRunContent.h"

namespace keyloft {

bool NeedsEffectFrame(int deviceType, bool lightingPageCurrent, int attribute) {
    // A current lighting page and a music or screen attribute bit are both needed before the
    // family is looked at; family 2 and None always yield false.
    if (!lightingPageCurrent || !(attribute & (light_attr::kMusic | light_attr::kScreen))) return false;
    const KeyboardFamily family = FamilyOfDeviceType(deviceType);
    return family == KeyboardFamily::Family1 || family == KeyboardFamily::Family3;
}

int ZoneOfColumn(int column, int columns) {
    // Example with kZones at 8 and 16 columns: column 0 gives 1*8/32 = 0 and column 15 gives
    // 31*8/32 = 7. A column past the end counts as the last one.
    if (columns <= 0 || column < 0) return 0;
    // By the column's centre, so that the end columns take the end zones also
    // when there are fewer columns than zones.
    return (2 * std::min(column, columns - 1) + 1) * MusicEffects::kZones / (2 * columns);
}

LightingSender::LightingSender(HidDeviceManager& hid, ProfileStore& store) : hid_(hid), store_(store) {}

void LightingSender::SetLightPositions(LightPositions positions) {
    // The new table is built before the lock, so only the pointer swap is guarded. A worker
    // holding the previous snapshot keeps it alive until its send ends.
    auto next = std::make_shared<const LightPositions>(std::move(positions));
    std::lock_guard lock(positionsMutex_);
    positions_ = std::move(next);
}

// Returns a shared snapshot, so one upload or frame uses a single layout even if SetLightPositions
// runs meanwhile.
std::shared_ptr<const LightPositions> LightingSender::PositionsNow() const {
    std::lock_guard lock(positionsMutex_);
    return positions_;
}

LightPositions LightingSender::Positions() const { return *PositionsNow(); }

void LightingSender::SendLightMode(const LightingLink& link) { SendKeyboard(link); }

void LightingSender::SendAllLightModes(const LightingLink& link) {
    // A profile switch must bring the settings, not only the mode: family 1
    // sends settings once the mode-selected flag is set.
    modeSelected_ = true;
    SendKeyboard(link);
    SleepMs(kLightBoxPauseMs);
    SendLightBox(link);
}

void LightingSender::SendKeyboard(const LightingLink& link) {
    LightSetting s;
    if (!store_.GetLightSetting(link.profile, link.keyboardMode, s)) return;
    switch (FamilyOfDeviceType(link.deviceType)) {
    case KeyboardFamily::Family3: {
        CommandPacket p = Family3ModePacket(link.framing(), s);
        hid_.SendCommand(p.span(), false);
        // Custom mode sends the mode packet, then the custom-lighting command, then a short pause,
        // then the per-key table.
        if (s.mode == kCustomLightingMode) {
            CommandPacket custom = MakeCommand(link.framing(), cmd::kCustomLighting);
            hid_.SendCommand(custom.span(), false);
            SleepMs(kCustomModePauseMs);
            UploadCustomLighting(link.framing());
        }
        break;
    }
    case KeyboardFamily::Family1:
        // The first report after ClearModeSelected carries false; every later one carries true
        // until the flag is cleared again.
        hid_.WriteReport(Family1LightingReport(s, false, modeSelected_));
        modeSelected_ = true;
        break;
    case KeyboardFamily::Family2:
        // Framing A goes out as a feature report; any other framing goes out as a plain packet.
        if (link.framing() == Framing::A) {
            hid_.SendFeatureReport(Family2CableLightingReport(s));
        } else {
            hid_.WritePacket(Family2ReceiverLightingPacket(s).span());
        }
        break;
    case KeyboardFamily::None:
        break;
    }
}

void LightingSender::SendLightBox(const LightingLink& link) {
    LightSetting s;
    if (!store_.GetLightSetting(kLightBoxProfile, link.lightBoxMode, s)) return;
    switch (FamilyOfDeviceType(link.deviceType)) {
    case KeyboardFamily::Family3: {
        CommandPacket p = Family3LightBoxPacket(s);
        hid_.SendCommand(p.span(), false);
        break;
    }
    case KeyboardFamily::Family1:
    // Family 2 shares the family 1 light-box report, with its light-box argument true.
    case KeyboardFamily::Family2:
        hid_.WriteReport(Family1LightingReport(s, true, modeSelected_));
        modeSelected_ = true;
        break;
    case KeyboardFamily::None:
        break;
    }
}

void LightingSender::SendArm(Framing framing) {
    // exchange reads and clears the flag in one step, so an Arm from the UI thread is either seen
    // now or kept for the next send, never lost.
    bool armed = armed_.exchange(false);
    SendArmIfNeeded(hid_, framing, armed);
}

void LightingSender::UploadCustomLighting(Framing framing) {
    std::vector<KeyLight> lights;
    store_.LoadKeyLights(kKeyboardLightSet, lights);
    const PerKeyTable table = PerKeyTableOf(lights, *PositionsNow());
    SendArm(framing);
    SendPerKeyColourTable(hid_, framing, table);
}

void LightingSender::ApplyLighting(Framing framing) {
    CommandPacket p = MakeCommand(framing, cmd::kApplyLighting);
    hid_.WritePacket(p.span());
}

void LightingSender::SendEffectFrame(const LightingLink& link, const KeyGrid& grid, bool screenMode, int effect,
                                     float level, const ScreenLight& screen, LightingView& view) {
    if (grid.rows <= 0 || grid.columns <= 0) return;
    const Framing framing = link.framing();

    if (screenMode) {
        // Clamped to the matrix's 8 rows and 32 columns, so a larger grid size cannot index past
        // the array.
        const int rows = std::min(grid.rows, 8), columns = std::min(grid.columns, 32);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const std::uint8_t k = grid.matrix[r][c];
                if (k != 0xFF) view.SetKeyColor(k, screen.Cell(c, r));
            }
        }
        view.UpdateControl();
        SendArm(framing);
        PerKeyTable table{};
        const auto positions = PositionsNow();
        // The table is rebuilt from the view's key items, so the keyboard gets exactly the colours
        // the view now shows.
        for (const LightingView::KeyItem& item : view.GetKeyItems())
            PutKeyColour(table, *positions, item.keyValue, item.colour);
        SendLiveColourFrame(hid_, framing, table);
        return;
    }

    // zones_ keeps this frame's colours for Zones() after the call returns.
    zones_ = effects_.Compute(effect, level, NowMs());
    const int rows = std::min(grid.rows, 8), columns = std::min(grid.columns, 32);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::uint8_t k = grid.matrix[r][c];
            if (k != 0xFF) view.SetKeyColor(k, zones_[ZoneOfColumn(c, columns)]);
        }
    }
    view.UpdateControl();
    SendArm(framing);
    const auto stream = ZoneStream(zones_);
    SendEightColourFrame(hid_, framing, stream);
    if (effect == kEffectColourCyclingMeter) SleepMs(kCyclingFramePauseMs);
}

}  // namespace keyloft
