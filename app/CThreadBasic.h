// The worker-thread base of the main controller: one thread that runs a pass
// (ThreadBody), then waits the interval (16 ms), until it is stopped.
//
// The wait between passes is WaitBetweenPasses, which a derived class may replace
// (the controller sleeps on its task queue while no keyboard is present, so an
// idle program does not wake 60 times a second); StopThread interrupts it.
//
// Threads: StartThread and StopThread belong to the owner's thread; ThreadBody
// and WaitBetweenPasses run on the worker. StopThread gives the worker at most
// the given time to finish its pass; the destructor waits for it whatever that
// takes, so a pass never outlives the object it runs on. A derived class must call
// StopThread (or JoinThread) in its own destructor, before its members go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace keyloft {

class CThreadBasic {
public:
    CThreadBasic() = default;
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Only when not running: interval := intervalMs, repeat := true, start tick :=
    // now, running := true, start the thread. False if it was already running.
    bool StartThread(int intervalMs = 16);
    // running := false; if it was running, waits at most `waitMs` for the thread to
    // finish. True when the thread has finished (or never ran).
    bool StopThread(int waitMs = 1000);
    // Waits for the thread however long it takes (used by destructors).
    void JoinThread();

    bool IsRunning() const { return running_.load(); }
    int IntervalMs() const { return intervalMs_; }
    std::int64_t StartTick() const { return startTick_; }

protected:
    // One pass of the worker.
    virtual void ThreadBody() = 0;
    // Called between passes on the worker; the default sleeps the interval unless
    // the thread is being stopped. Overrides must return soon after StopThread
    // (call WakeWorker-aware waits, see the .cpp) or StopThread waits in vain.
    virtual void WaitBetweenPasses(int intervalMs);
    // Ends a WaitBetweenPasses in progress; StopThread calls it. Derived classes
    // that wait on something else override it to wake that too (and call this).
    virtual void WakeWorker();

private:
    void Run();

    std::atomic<bool> running_{false};
    bool repeat_ = false;
    int intervalMs_ = 16;
    std::int64_t startTick_ = 0;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable signal_;
    bool finished_ = false;  // the "finished" event (manual reset)
    bool wake_ = false;
};

}  // namespace keyloft
