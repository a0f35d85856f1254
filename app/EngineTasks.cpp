#include "app/EngineTasks.h"

#include "base/Clock.h"
#include "device/DeviceCommands.h"
#include "device/HidDeviceManager.h"
#include "keys/KeyUpload.h"
#include "lighting/LightSettings.h"
#include "update/UpdateService.h"

namespace keyloft {
namespace {

// Task 6: one key or all; task 7: the keys of a deleted macro; task 8: both layers.
void RunKeyTask(int code, HidDeviceManager& hid, ProfileStore& store, KeyState& keys) {
    switch (code) {
        case kTaskUploadKeys: UploadKeyFunctions(hid, store, keys); return;
        case kTaskClearDeletedMacro: ClearDeletedMacro(hid, store, keys); return;
        case kTaskResetAndUploadKeys: UploadAllKeyFunctions(hid, store, keys); return;
        default: return;
    }
}

}  // namespace

int HidReleaseNumbers::FirmwareRevision() {
    int revision = 0;
    return hid_.GetFirmwareRevision(revision) ? revision : -1;
}

int HidReleaseNumbers::ReceiverRevision() {
    int revision = 0;
    return hid_.GetReceiverRevision(revision) ? revision : -1;
}

EngineTasks::EngineTasks(HidDeviceManager& hid, ProfileStore& store, LightingSender& lighting,
                         ControllerModel& model, EngineTaskHooks& hooks, UpdateService* update)
    : hid_(hid), store_(store), lighting_(lighting), model_(model), hooks_(hooks), update_(update) {}

void EngineTasks::RunAnyTimeTask(int code) {
    switch (code) {
        case kTaskStartup:
            // The start-up work is done once; a second task 1 (queued again by a
            // notification that arrived early) must not restart the visualizer.
            if (startupDone_) return;
            startupDone_ = true;
            hooks_.RescanAndDetect(code);
            hooks_.StartVisualizer();
            return;
        case kTaskArrival:
        case kTaskRemoval:
            hooks_.RescanAndDetect(code);
            return;
        case kTaskStartFirmwareTool:
            hooks_.StartFirmwareTool();
            return;
        default:
            if (code >= kTaskCheckSoftware && code <= kTaskDownloadReceiverTool && update_) update_->RunCommand(code);
            return;
    }
}

void EngineTasks::SyncKeyState() {
    model_.keys.deviceType = model_.worker.deviceType.load();
    model_.keys.selector = model_.link.selector;
}

LightingLink EngineTasks::LinkForLighting() const {
    LightingLink link;
    link.deviceType = model_.worker.deviceType.load();
    link.framingSelector = model_.link.selector;
    link.profile = model_.keys.profile;
    link.keyboardMode = model_.lightingMode;
    link.lightBoxMode = model_.lightBoxMode;
    return link;
}

void EngineTasks::RunKeyboardTask(int code, KeyboardFamily family) {
    if (family == KeyboardFamily::None) return;
    SyncKeyState();
    switch (code) {
        case kTaskRefresh: Refresh(family); return;
        case kTaskUploadKeys:
        case kTaskResetAndUploadKeys:
            RunKeyTask(code, hid_, store_, model_.keys);
            return;
        case kTaskClearDeletedMacro:
            // Only the third family keeps macros on the keyboard's keys.
            if (family != KeyboardFamily::Family3) return;
            RunKeyTask(code, hid_, store_, model_.keys);
            hooks_.ReloadCurrentProfile();
            return;
        case kTaskSendLighting: lighting_.SendLightMode(LinkForLighting()); return;
        case kTaskSendLightingAndLightBox: lighting_.SendAllLightModes(LinkForLighting()); return;
        case kTaskUploadKeyColours: lighting_.UploadCustomLighting(model_.CurrentFraming()); return;
        case kTaskRestoreDefaults: RestoreDefaults(family); return;
        default: return;
    }
}

void EngineTasks::Refresh(KeyboardFamily family) {
    const int flags = model_.featureFlags;
    if (flags & 2) hooks_.RefreshMacroPage();
    if (flags & 1) {
        if (family == KeyboardFamily::Family2) {
            ReadSlotTable();
        } else if (family == KeyboardFamily::Family3) {
            const int level = QueryBattery(hid_, model_.worker.deviceType.load(), model_.CurrentFraming());
            if (level >= 0) hooks_.ShowBattery(level);
        }
        hooks_.RefreshProfilesAndSettings();
    }
    if (flags & 4) hooks_.RefreshLightingPages();
}

void EngineTasks::ReadSlotTable() {
    std::array<std::uint8_t, kFeatureBlockSize> block{};
    // A failed read leaves the previous table marked unread rather than half new.
    slotTable_.read = ReadFamily2SlotTable(hid_, block);
    if (slotTable_.read) slotTable_.bytes = block;
}

void EngineTasks::RestoreDefaults(KeyboardFamily family) {
    switch (family) {
        case KeyboardFamily::Family3:
            RestoreDefaultsFamily3(hid_, model_.CurrentFraming());
            hooks_.ReloadAfterRestore();
            return;
        case KeyboardFamily::Family2:
            RestoreDefaultsFamily2(hid_, model_.link.selector);
            hooks_.ReloadAfterRestore();
            return;
        case KeyboardFamily::Family1:
            // The first family has no restore command for its keys: the program
            // writes the fresh store's key table, then tells the keyboard to
            // restore the rest.
            hooks_.ReloadAfterRestore();
            SyncKeyState();
            model_.keys.singleKey = false;
            RunKeyTask(kTaskUploadKeys, hid_, store_, model_.keys);
            FinishRestoreFamily1(hid_);
            return;
        case KeyboardFamily::None: return;
    }
}

void EngineTasks::SendEffectFrame() {
    if (!effects_.screen || !effects_.view) return;
    const bool screenMode = (model_.worker.lightingAttribute.load() & light_attr::kScreen) != 0;
    const int effect = effects_.effect ? effects_.effect() : 0;
    const float level = effects_.level ? effects_.level() : 0.0f;
    lighting_.SendEffectFrame(LinkForLighting(), effects_.grid, screenMode, effect, level, *effects_.screen,
                              *effects_.view);
}

void EngineTasks::RunStatusPoll() {
    const StatusOutcome outcome = keyloft::RunStatusPoll(hid_, model_.worker.deviceType.load(), model_.link,
                                                         [this](LinkState& link) {
                                                             hooks_.Relink(link);
                                                             model_.PublishLink();
                                                         });
    model_.PublishLink();
    if (outcome.battery >= 0) hooks_.ShowBattery(outcome.battery);
}

void EngineTasks::Pause(int ms) { SleepMs(ms); }

}  // namespace keyloft
