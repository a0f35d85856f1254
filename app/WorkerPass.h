// One pass of the main controller's worker, kept apart from the window so its
// rules can be run against recording fakes: which task runs when, which are
// dropped while no keyboard answers, when the main window is disabled and the wait
// dialog ended, and what an idle pass does.
//
// The controller supplies the state it shares with the worker (read here without a
// lock: the UI thread writes it only together with queuing a task, the worker
// writes it during rescans) and two sides: the window side (carried out on the
// window's thread by the controller) and the device side (the engines).
//
// Threads: RunWorkerPass runs on the worker only.
#pragma once

#include <atomic>

#include "app/DeviceTaskQueue.h"
#include "base/DeviceTask.h"
#include "device/CommandPacket.h"

namespace keyloft {


// State the worker reads. Atomic so that the two threads may look at it without
// a lock and without a data race.
struct WorkerState {
    std::atomic<bool> keyboardPresent{false};
    std::atomic<bool> connected{false};
    std::atomic<int> deviceType{301};
    std::atomic<int> currentPage{0};        // 0 home, 1 keys, 2 macros, 3 lighting, 4 settings
    std::atomic<int> lightingAttribute{0};  // attribute flags of the selected lighting mode
};

// What the worker asks of the main window; the controller carries each call out on
// the window's own thread.
class WorkerWindow {
public:
    virtual ~WorkerWindow() = default;
    virtual void EnableMainWindow(bool enable) = 0;
    // The current wait dialog's OK action, if a wait dialog is shown.
    virtual void EndWaitDialog() = 0;
};

// The device work of each task and of an idle pass.
class WorkerDevice {
public:
    virtual ~WorkerDevice() = default;
    // Codes 1, 2, 3 and 15 to 21: run whatever the keyboard's state.
    virtual void RunAnyTimeTask(int code) = 0;
    // Codes 5 to 13 for a present, connected keyboard of a known family; code 7
    // reaches it only for family 3. `context` is the state the task was queued
    // with (profile, layer, key, lighting modes).
    virtual void RunKeyboardTask(int code, KeyboardFamily family, const TaskContext& context) = 0;
    // Code 4 with a device type chosen in the device list: handle that type from
    // now on if one of its interfaces answers (the device type and the interface
    // commands go to change together), else change nothing. Sends nothing.
    virtual void ChooseDeviceType(int deviceType) = 0;
    // An idle pass with a keyboard present: one software lighting frame.
    virtual void SendEffectFrame() = 0;
    virtual void RunStatusPoll() = 0;
    // The pause after a task that ended the wait dialog (100 ms on the protocol clock).
    virtual void Pause(int ms) = 0;
};

// Runs one pass: the front task if there is one, else the idle work. Returns true
// when it ran or dropped a task.
bool RunWorkerPass(DeviceTaskQueue& queue, const WorkerState& state, WorkerWindow& window, WorkerDevice& device);

// Whether the idle pass has anything to do; without a keyboard the worker can sleep
// on the queue until a task arrives.
inline bool WorkerHasIdleWork(const WorkerState& state) { return state.keyboardPresent.load(); }

// Whether an idle pass sends a software lighting frame: the stream needs the 16 ms
// cadence, everything else can wait for the next status poll.
bool WorkerIsStreaming(const WorkerState& state);

}  // namespace keyloft
