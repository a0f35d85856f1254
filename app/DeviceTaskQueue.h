// The device task queue: small integer task codes that the UI thread (user
// actions, device notifications) and the worker itself (mode detection) append,
// and that the worker runs one at a time from the front.
//
// Threads: every operation may be called from any thread. Each one takes the
// queue's own lock for its few instructions only, so nothing of the queue is held
// while a task runs and a running task may append further tasks. The front stays
// in the queue while its task runs; the worker removes it afterwards.
//
// The worker sleeps in WaitForTask while there is nothing to do (no keyboard, so no
// frames or polls either); Append and Wake end that sleep at once.
//
// Each task carries a snapshot of the controller's state at the moment it was
// queued (TaskContext): a message that changes the current profile while an
// upload runs must not change what that upload sends. The snapshot comes from
// the context source the controller installs; it is called outside the queue's
// lock, on the appending thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace keyloft {

// What a keyboard task works on, fixed when it is queued.
struct TaskContext {
    int profile = 0;
    int layer = 0;
    int selectedKey = 0;
    bool singleKey = false;      // task 6: only the selected key
    int deletedMacroId = 0;      // task 7
    int lightingMode = 0;        // tasks 9 and 10
    int lightBoxMode = 0;
    int deviceType = 0;          // the device type handled when queued (0: any)
    int chosenDeviceType = 0;    // task 4: the device type chosen in the device list
    bool resend = false;         // sends again what an earlier upload left unfinished
};

struct QueuedTask {
    int code = 0;
    TaskContext context;
};

class DeviceTaskQueue {
public:
    // Appends with the context source's snapshot (a default context without one).
    void Append(int code);
    void Append(int code, const TaskContext& context);
    // False when the queue is empty; otherwise the front code, left in place.
    bool Front(int& code) const;
    bool Front(QueuedTask& task) const;
    // Where Append(code) takes its snapshot from. Set once, before other threads
    // append.
    void SetContextSource(std::function<TaskContext()> source) { source_ = std::move(source); }
    // Removes the front code, if any.
    void RemoveFront();
    bool Empty() const;
    std::size_t Size() const;
    std::vector<int> Snapshot() const;
    void Clear();

    // Blocks until the queue holds a task, Wake is called or `timeout` passes.
    // A negative timeout waits without limit. True when the queue is not empty.
    bool WaitForTask(std::chrono::milliseconds timeout);
    // Ends a WaitForTask in progress (or the next one) without a task: the worker
    // has something else to look at (a keyboard arrived, it is being stopped).
    void Wake();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QueuedTask> codes_;
    std::function<TaskContext()> source_;
    bool woken_ = false;
};

}  // namespace keyloft
