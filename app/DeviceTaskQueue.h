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
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace keyloft {

class DeviceTaskQueue {
public:
    void Append(int code);
    // False when the queue is empty; otherwise the front code, left in place.
    bool Front(int& code) const;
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
    std::deque<int> codes_;
    bool woken_ = false;
};

}  // namespace keyloft
