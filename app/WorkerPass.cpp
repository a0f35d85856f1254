#include "app/WorkerPass.h"

#include "lighting/LightingSender.h"

namespace keyloft {

namespace {

bool RunsAnyTime(int code) { return code == 1 || code == 2 || code == 3 || (code >= 15 && code <= 21); }
bool NeedsKeyboard(int code) { return code >= 4 && code <= 13; }
bool EndsWaitDialog(int code) { return (code >= 6 && code <= 11) || code == 13; }

}  // namespace

bool WorkerIsStreaming(const WorkerState& state) {
    return state.keyboardPresent.load() &&
           NeedsEffectFrame(state.deviceType.load(), state.currentPage.load() == 3, state.lightingAttribute.load());
}

bool RunWorkerPass(DeviceTaskQueue& queue, const WorkerState& state, WorkerWindow& window, WorkerDevice& device) {
    QueuedTask task;
    if (queue.Front(task)) {
        const int code = task.code;
        if (RunsAnyTime(code)) {
            device.RunAnyTimeTask(code);
        } else if (NeedsKeyboard(code) && state.keyboardPresent.load() && state.connected.load()) {
            window.EnableMainWindow(false);
            const KeyboardFamily family = FamilyOfDeviceType(state.deviceType.load());
            // A task queued for a keyboard of another family (it was unplugged
            // and another came) would speak the wrong protocol: it is dropped.
            const bool sameKeyboard = task.context.deviceType == 0 ||
                                      FamilyOfDeviceType(task.context.deviceType) == family;
            const bool familyTask =
                code != kTaskNothing && code != 12 && family != KeyboardFamily::None && sameKeyboard;
            if (code == kTaskNothing && task.context.chosenDeviceType != 0)
                device.ChooseDeviceType(task.context.chosenDeviceType);
            if (familyTask && (code != kTaskClearDeletedMacro || family == KeyboardFamily::Family3))
                device.RunKeyboardTask(code, family, task.context);
            if (EndsWaitDialog(code)) {
                window.EndWaitDialog();
                device.Pause(100);
            }
            window.EnableMainWindow(true);
        } else if (NeedsKeyboard(code) && EndsWaitDialog(code)) {
            // Dropped for want of a keyboard: the wait dialog shown for it is
            // ended all the same, or it would stay over the disabled window with
            // nothing left to end it.
            window.EndWaitDialog();
        }
        // Everything else (unknown codes, keyboard tasks without a keyboard) is
        // dropped; the front goes whether its handler succeeded or not.
        queue.RemoveFront();
        return true;
    }
    if (state.keyboardPresent.load()) {
        if (WorkerIsStreaming(state)) device.SendEffectFrame();
        device.RunStatusPoll();
    }
    return false;
}

}  // namespace keyloft
