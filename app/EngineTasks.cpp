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
// False when the upload was cut off.
bool RunKeyTask(int code, HidDeviceManager& hid, ProfileStore& store, KeyState& keys) {
    switch (code) {
        case kTaskUploadKeys: return UploadKeyFunctions(hid, store, keys);
        case kTaskClearDeletedMacro: return ClearDeletedMacro(hid, store, keys);
        case kTaskResetAndUploadKeys: return UploadAllKeyFunctions(hid, store, keys);
        default: return true;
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

// The key fields a task works on: what it was queued with, on the link and
// device type the worker talks to now. A copy, so the UI thread's own KeyState
// is never written from here.
KeyState EngineTasks::KeysFor(const TaskContext& context) const {
    KeyState keys;
    keys.profile = context.profile;
    keys.layer = context.layer;
    keys.selectedKey = context.selectedKey;
    keys.singleKey = context.singleKey;
    keys.deletedMacroId = context.deletedMacroId;
    keys.deviceType = model_.worker.deviceType.load();
    keys.selector = model_.link.selector;
    keys.fnLayerDisabled = model_.keys.fnLayerDisabled;
    keys.keyPositions = model_.keys.keyPositions;
    keys.stop = &stop_;
    return keys;
}

LightingLink EngineTasks::LinkForLighting(const TaskContext& context) const {
    LightingLink link;
    link.deviceType = model_.worker.deviceType.load();
    link.framingSelector = model_.link.selector;
    link.profile = context.profile;
    link.keyboardMode = context.lightingMode;
    link.lightBoxMode = context.lightBoxMode;
    return link;
}

void EngineTasks::RunKeyboardTask(int code, KeyboardFamily family, const TaskContext& context) {
    if (family == KeyboardFamily::None || stop_) return;
    KeyState keys = KeysFor(context);
    bool whole = true;
    switch (code) {
        case kTaskRefresh: Refresh(family); break;
        case kTaskUploadKeys:
        case kTaskResetAndUploadKeys:
            whole = RunKeyTask(code, hid_, store_, keys);
            break;
        case kTaskClearDeletedMacro:
            // Only the third family keeps macros on the keyboard's keys.
            if (family != KeyboardFamily::Family3) return;
            whole = RunKeyTask(code, hid_, store_, keys);
            hooks_.ReloadCurrentProfile();
            break;
        case kTaskSendLighting: lighting_.SendLightMode(LinkForLighting(context)); break;
        case kTaskSendLightingAndLightBox: lighting_.SendAllLightModes(LinkForLighting(context)); break;
        case kTaskUploadKeyColours: lighting_.UploadCustomLighting(model_.CurrentFraming()); break;
        case kTaskRestoreDefaults: RestoreDefaults(family, context); break;
        default: return;
    }
    if (whole || stop_) return;
    // Cut off by the keyboard going away (not by the program ending): the keyboard
    // now holds part of a profile, so the whole one goes again when it is back
    // (once: a resend that fails too waits for the user). A rescan tells at once
    // whether it is still there, so the tasks behind this one are dropped rather
    // than sent to an interface that is gone.
    if (!context.resend) cutOff_ = family;
    hooks_.RescanAndDetect(kTaskRemoval);
}

bool EngineTasks::TakeResendFor(KeyboardFamily family) {
    if (cutOff_ == KeyboardFamily::None || cutOff_ != family) return false;
    cutOff_ = KeyboardFamily::None;
    return true;
}

void EngineTasks::ChooseDeviceType(int deviceType) {
    if (deviceType == model_.worker.deviceType.load()) return;
    const int before = hid_.SelectedType();
    hid_.SetSelectedType(deviceType);
    const int selector = hid_.GetActiveMode();
    if (selector < 0) {
        // Nothing of that model answers: keep talking to the keyboard we have.
        hid_.SetSelectedType(before);
        return;
    }
    model_.worker.deviceType = deviceType;
    model_.link.selector = selector;
    model_.PublishLink();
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

void EngineTasks::RestoreDefaults(KeyboardFamily family, const TaskContext& context) {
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
            {
                KeyState keys = KeysFor(context);
                keys.singleKey = false;
                if (!RunKeyTask(kTaskUploadKeys, hid_, store_, keys)) return;
            }
            FinishRestoreFamily1(hid_);
            return;
        case KeyboardFamily::None: return;
    }
}

void EngineTasks::SetEffectSources(EffectSources sources) {
    std::lock_guard lock(effectsMutex_);
    effects_ = std::move(sources);
}

void EngineTasks::SendEffectFrame() {
    EffectSources effects;
    {
        std::lock_guard lock(effectsMutex_);
        effects = effects_;
    }
    if (!effects.screen || !effects.view || stop_) return;
    const bool screenMode = (model_.worker.lightingAttribute.load() & light_attr::kScreen) != 0;
    const int effect = effects.effect ? effects.effect() : 0;
    const float level = effects.level ? effects.level() : 0.0f;
    lighting_.SendEffectFrame(LinkForLighting(model_.Published()), effects.grid, screenMode, effect, level,
                              *effects.screen, *effects.view);
}

void EngineTasks::RunStatusPoll() {
    if (stop_) return;
    // The idle worker looks for unasked reports a few times a second: whatever
    // arrived since is waiting in the interface's queue, so the read need not wait.
    const StatusOutcome outcome = keyloft::RunStatusPoll(
        hid_, model_.worker.deviceType.load(), model_.link,
        [this](LinkState& link) {
            hooks_.Relink(link);
            model_.PublishLink();
        },
        0);
    model_.PublishLink();
    if (outcome.battery >= 0) hooks_.ShowBattery(outcome.battery);
}

void EngineTasks::Pause(int ms) { SleepMs(ms); }

std::int64_t EngineTasks::MsUntilStatusQuery() const {
    if (model_.link.lastQueryMs < 0) return 0;
    const std::int64_t due = model_.link.lastQueryMs + kStatusQueryIntervalMs - NowMs();
    return due < 0 ? 0 : due;
}

}  // namespace keyloft
