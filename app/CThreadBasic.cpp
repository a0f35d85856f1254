/*
 * Runs ThreadBody repeatedly on one worker thread, with WaitBetweenPasses between passes, until
 * StopThread or JoinThread clears running_. mutex_ and signal_ carry both directions: wake_ cuts a
 * wait short, and finished_ tells StopThread that Run has left its loop.
 */
#include "app/CThreadBasic.h"

#include "base/Clock.h"

namespace keyloft {

CThreadBasic::~CThreadBasic() { JoinThread(); }

bool CThreadBasic::StartThread(int intervalMs) {
    if (running_.load()) return false;
    // A thread stopped earlier but not yet gone is waited for before the next one.
    if (thread_.joinable()) thread_.join();
    intervalMs_ = intervalMs;
    repeat_ = true;
    startTick_ = NowMs();
    {
        std::lock_guard lock(mutex_);
        finished_ = false;
        wake_ = false;
    }
    running_.store(true);
    thread_ = std::thread([this] { Run(); });
    return true;
}

bool CThreadBasic::StopThread(int waitMs) {
    const bool wasRunning = running_.exchange(false);
    if (!wasRunning && !thread_.joinable()) return true;
    WakeWorker();
    std::unique_lock lock(mutex_);
    // A negative wait counts as 0, which only checks finished_ once.
    const bool done = signal_.wait_for(lock, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs),
                                       [this] { return finished_; });
    lock.unlock();
    // On a timeout the thread stays joinable; the next StartThread or JoinThread joins it.
    if (done && thread_.joinable()) thread_.join();
    return done;
}

void CThreadBasic::JoinThread() {
    running_.store(false);
    if (!thread_.joinable()) return;
    WakeWorker();
    thread_.join();
}

void CThreadBasic::WaitBetweenPasses(int intervalMs) {
    std::unique_lock lock(mutex_);
    signal_.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return wake_ || !running_.load(); });
    wake_ = false;
}

void CThreadBasic::WakeWorker() {
    {
        std::lock_guard lock(mutex_);
        wake_ = true;
    }
    signal_.notify_all();
}

void CThreadBasic::Run() {
    while (running_.load()) {
        ThreadBody();
        if (!repeat_) break;
        if (!running_.load()) break;
        WaitBetweenPasses(intervalMs_);
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    signal_.notify_all();
}

}  // namespace keyloft
