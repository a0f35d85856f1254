/*
 * Keeps the queued tasks in a deque under one mutex, with a condition variable that Append and
 * Wake notify and WaitForTask sleeps on.
 */
#include "app/DeviceTaskQueue.h"

namespace keyloft {

// The context source runs before Append takes the lock; the mutex is not recursive, so a source
// that touched the queue would otherwise deadlock.
void DeviceTaskQueue::Append(int code) { Append(code, source_ ? source_() : TaskContext{}); }

void DeviceTaskQueue::Append(int code, const TaskContext& context) {
    {
        std::lock_guard lock(mutex_);
        codes_.push_back({code, context});
    }
    // Notifies after unlocking so a woken waiter does not block at once on the mutex.
    changed_.notify_all();
}

bool DeviceTaskQueue::Front(int& code) const {
    std::lock_guard lock(mutex_);
    if (codes_.empty()) return false;
    code = codes_.front().code;
    return true;
}

bool DeviceTaskQueue::Front(QueuedTask& task) const {
    std::lock_guard lock(mutex_);
    if (codes_.empty()) return false;
    task = codes_.front();
    return true;
}

void DeviceTaskQueue::RemoveFront() {
    std::lock_guard lock(mutex_);
    if (!codes_.empty()) codes_.pop_front();
}

bool DeviceTaskQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return codes_.empty();
}

std::size_t DeviceTaskQueue::Size() const {
    std::lock_guard lock(mutex_);
    return codes_.size();
}

std::vector<int> DeviceTaskQueue::Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<int> codes;
    codes.reserve(codes_.size());
    for (const QueuedTask& t : codes_) codes.push_back(t.code);
    return codes;
}

void DeviceTaskQueue::Clear() {
    std::lock_guard lock(mutex_);
    codes_.clear();
}

bool DeviceTaskQueue::WaitForTask(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The woken_ flag persists until a wait consumes it, so a Wake that comes before the wait
    // still ends it.
    const auto ready = [this] { return !codes_.empty() || woken_; };
    if (timeout.count() < 0)
        changed_.wait(lock, ready);
    else
        changed_.wait_for(lock, timeout, ready);
    // Every return clears woken_, so one Wake ends at most one wait; a wake or timeout with
    // nothing queued returns false.
    woken_ = false;
    return !codes_.empty();
}

void DeviceTaskQueue::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    changed_.notify_all();
}

}  // namespace keyloft
