// The main controller's state that has no window: what the worker reads to run a
// task (device type, link, profile, layer, single-key flag, lighting modes) and
// what the profile operations change.
//
// The controller owns one ControllerModel. The UI thread writes its fields only
// together with queuing the task that reads them, and the worker writes the link
// fields during rescans and status polls, so the two never write one field at
// the same time (the worker's flags are atomics in WorkerState).
//
// The framing selector lives in `link.selector`: the status poll and the mode
// detection change it there (worker thread) and publish it to `framingSelector`,
// which is what the UI thread reads when it sends a setting itself; the worker
// copies it into `keys.selector` (and the device type into `keys.deviceType`)
// before a key upload.
#pragma once

#include <atomic>
#include <mutex>

#include "app/DeviceTaskQueue.h"
#include "app/WorkerPass.h"
#include "device/DeviceCommands.h"
#include "keys/KeyState.h"

namespace keyloft {

struct ControllerModel {
    WorkerState worker;  // keyboard present, connected, device type, page, lighting attribute
    KeyState keys;       // current profile, layer, selected key, single-key flag, deleted macro
    LinkState link;      // framing selector, connected, time of the last status query
    int lightingMode = 0;   // mode selected on the lighting page
    int lightBoxMode = 0;   // mode selected on the light box page
    int featureFlags = 0x7F;  // 1 key functions, 2 macros, 4 lighting, 0x40 further pages

    std::atomic<int> framingSelector{-1};  // link.selector as last published

    ControllerModel() { keys.profile = 1; }

    // Worker: after link.selector changed.
    void PublishLink() { framingSelector = link.selector; }
    int FramingSelector() const { return framingSelector.load(); }
    Framing CurrentFraming() const { return FramingForSelector(framingSelector.load()); }

    // UI thread: the current state as a task queued now would see it.
    TaskContext CurrentContext() const {
        TaskContext c;
        c.profile = keys.profile;
        c.layer = keys.layer;
        c.selectedKey = keys.selectedKey;
        c.singleKey = keys.singleKey;
        c.deletedMacroId = keys.deletedMacroId;
        c.lightingMode = lightingMode;
        c.lightBoxMode = lightBoxMode;
        c.deviceType = worker.deviceType.load();
        return c;
    }
    // UI thread: makes the current profile, layer and modes what tasks queued
    // from other threads (the worker's own follow-ups) work on.
    void PublishKeys() {
        TaskContext c = CurrentContext();
        c.singleKey = false;  // a single-key upload is only ever asked for by the UI
        std::lock_guard lock(publishedMutex_);
        published_ = c;
    }
    // Any thread: what the UI thread published last.
    TaskContext Published() const {
        std::lock_guard lock(publishedMutex_);
        return published_;
    }

private:
    mutable std::mutex publishedMutex_;
    TaskContext published_;
};

}  // namespace keyloft
