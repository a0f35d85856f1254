// The codes of the device task queue: what the UI thread (and the worker itself)
// asks the worker to do with the keyboard. The key functions queue some of them,
// the program's worker runs them all, so the one list lives here.
#pragma once

namespace keyloft {

enum DeviceTask : int {
    kTaskStartup = 1,
    kTaskArrival = 2,
    kTaskRemoval = 3,
    kTaskNothing = 4,
    kTaskRefresh = 5,
    kTaskUploadKeys = 6,
    kTaskClearDeletedMacro = 7,
    kTaskResetAndUploadKeys = 8,
    kTaskSendLighting = 9,
    kTaskSendLightingAndLightBox = 10,
    kTaskUploadKeyColours = 11,
    kTaskRestoreDefaults = 13,
    kTaskCheckSoftware = 15,
    kTaskCheckFirmware = 16,
    kTaskCheckReceiverFirmware = 17,
    kTaskDownloadSoftware = 18,
    kTaskDownloadFirmwareTool = 19,
    kTaskDownloadReceiverTool = 20,
    kTaskStartFirmwareTool = 21,
};

}  // namespace keyloft
