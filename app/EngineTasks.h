// The device side of the worker: every task code of the device task queue run on
// the engines (key uploads, lighting, device commands, updates) for the three
// keyboard families, and the idle pass's effect frame and status poll.
//
// The window is reached through EngineTaskHooks: rescans with mode detection, the
// page refreshes, the battery level, reloading after a restore. The controller
// carries each hook out on the window's thread and returns when it is done (a
// cross-thread send), because the worker goes on from what the hook changed: the
// family 1 restore uploads the key table of the store that the reload refilled.
//
// Owned by the controller beside the model, the store, the lighting sender and
// the update service it uses; all of them must outlive it. Every operation runs
// on the worker thread. Send failures are not reported: the task ends and the
// pass goes on, and the status poll re-learns the keyboard's state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "app/ControllerModel.h"
#include "app/WorkerPass.h"
#include "lighting/LightingSender.h"
#include "update/UpdateHost.h"

namespace keyloft {

class HidDeviceManager;
class ProfileStore;
class ScreenLight;
class UpdateService;

class EngineTaskHooks {
public:
    virtual ~EngineTaskHooks() = default;
    // Tasks 1, 2 and 3: rescan and detect the mode (sets the model's presence,
    // connection, device type and link).
    virtual void RescanAndDetect(int code) = 0;
    // Task 1, after its rescan: initialise and start the music visualizer.
    virtual void StartVisualizer() = 0;
    // The status poll found the link changed: rescan and detect the mode, and set
    // `link`'s connected flag and selector to what was found.
    virtual void Relink(LinkState& link) = 0;
    // Task 5's page refreshes, in the order the task runs them.
    virtual void RefreshMacroPage() = 0;
    virtual void RefreshProfilesAndSettings() = 0;
    virtual void RefreshLightingPages() = 0;
    // A battery level 0..100 for the battery control.
    virtual void ShowBattery(int level) = 0;
    // After task 7 took the deleted macro off the keys: show the profile again.
    virtual void ReloadCurrentProfile() = 0;
    // After the device side of a restore: the macro page, the profile list with
    // its settings and the lighting pages, from the fresh store.
    virtual void ReloadAfterRestore() = 0;
    // Task 21: start the firmware update tool that task 19 unpacked.
    virtual void StartFirmwareTool() = 0;
};

// Where the idle pass's software lighting frame comes from. A frame is sent only
// when `screen` and `view` are set.
struct EffectSources {
    const ScreenLight* screen = nullptr;
    LightingView* view = nullptr;  // the lighting page's keyboard view
    KeyGrid grid;
    std::function<int()> effect;   // the music effect playing
    std::function<float()> level;  // the visualizer's level
};

// The slot table the refresh of a family 2 keyboard reads: 13 long slots and 10
// simple slots, each holding a key code (0 free).
struct Family2SlotTable {
    bool read = false;
    std::array<std::uint8_t, 28> bytes{};
};

// The release numbers that the firmware checks compare with the server's: those
// of the opened keyboard and receiver interfaces. Any thread.
class HidReleaseNumbers final : public ReleaseNumberSource {
public:
    explicit HidReleaseNumbers(HidDeviceManager& hid) : hid_(hid) {}
    int FirmwareRevision() override;
    int ReceiverRevision() override;

private:
    HidDeviceManager& hid_;
};

class EngineTasks final : public WorkerDevice {
public:
    EngineTasks(HidDeviceManager& hid, ProfileStore& store, LightingSender& lighting, ControllerModel& model,
                EngineTaskHooks& hooks, UpdateService* update = nullptr);

    // Any thread (the window's thread gives a new key grid after each layout load).
    void SetEffectSources(EffectSources sources);

    // WorkerDevice
    void RunAnyTimeTask(int code) override;
    void RunKeyboardTask(int code, KeyboardFamily family, const TaskContext& context) override;
    void ChooseDeviceType(int deviceType) override;
    void SendEffectFrame() override;
    void RunStatusPoll() override;
    void Pause(int ms) override;

    // Any thread: the program is ending; a running upload stops before its next
    // packet and nothing more is sent.
    void Stop() { stop_ = true; }

    // Worker: after a rescan found a connected keyboard of `family`. True once
    // after an upload to a keyboard of that family was cut off (the interface
    // went away mid-task): its profile must be sent again.
    bool TakeResendFor(KeyboardFamily family);

    // How long the status poll may sleep before the next periodic query is due
    // (milliseconds from now, at least 0).
    std::int64_t MsUntilStatusQuery() const;

    const Family2SlotTable& LastSlotTable() const { return slotTable_; }
    bool StartupDone() const { return startupDone_; }

private:
    void Refresh(KeyboardFamily family);
    void RestoreDefaults(KeyboardFamily family, const TaskContext& context);
    void ReadSlotTable();
    KeyState KeysFor(const TaskContext& context) const;
    LightingLink LinkForLighting(const TaskContext& context) const;

    HidDeviceManager& hid_;
    ProfileStore& store_;
    LightingSender& lighting_;
    ControllerModel& model_;
    EngineTaskHooks& hooks_;
    UpdateService* update_;
    std::mutex effectsMutex_;
    EffectSources effects_;
    Family2SlotTable slotTable_;
    bool startupDone_ = false;
    std::atomic<bool> stop_{false};
    KeyboardFamily cutOff_ = KeyboardFamily::None;  // an upload of this family was cut off
};

}  // namespace keyloft
