#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/CThreadBasic.h"
#include "app/DeviceTaskQueue.h"

namespace keyloft {
namespace {

using namespace std::chrono_literals;

// Two appending threads and a worker that runs the front while it stays queued and
// appends follow-up tasks of its own: every code arrives once, each producer's
// codes in their order, and a running task never blocks an append.
TEST(DeviceTaskQueue, AppendsFromTwoThreadsWhileTheWorkerRunsTheFront) {
    DeviceTaskQueue queue;
    constexpr int kPerProducer = 2000;
    std::vector<int> ran;
    std::atomic<bool> producing{true};
    std::thread worker([&] {
        int followUps = 0;
        for (;;) {
            int code = 0;
            if (!queue.Front(code)) {
                if (!producing.load() && queue.Empty()) break;
                queue.WaitForTask(5ms);
                continue;
            }
            // While the task "runs", the queue is free for anybody.
            if (code > 0 && code % 500 == 0 && followUps < 4) {
                ++followUps;
                queue.Append(-code);
            }
            ran.push_back(code);
            queue.RemoveFront();
        }
    });
    auto produce = [&](int base) {
        for (int i = 1; i <= kPerProducer; ++i) queue.Append(base + i);
    };
    std::thread a(produce, 0), b(produce, 100000);
    a.join();
    b.join();
    producing = false;
    queue.Wake();
    worker.join();

    int lastA = 0, lastB = 100000, followUps = 0;
    for (int code : ran) {
        if (code < 0) {
            ++followUps;
        } else if (code < 100000) {
            EXPECT_EQ(code, lastA + 1);
            lastA = code;
        } else {
            EXPECT_EQ(code, lastB + 1);
            lastB = code;
        }
    }
    EXPECT_EQ(lastA, kPerProducer);
    EXPECT_EQ(lastB, 100000 + kPerProducer);
    EXPECT_EQ(followUps, 4);
}

TEST(DeviceTaskQueue, WaitEndsOnAppendOrWakeAndReportsWhetherWorkIsThere) {
    DeviceTaskQueue queue;
    std::thread t([&] {
        std::this_thread::sleep_for(20ms);
        queue.Append(6);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(queue.WaitForTask(-1ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    t.join();
    int code = 0;
    ASSERT_TRUE(queue.Front(code));
    EXPECT_EQ(code, 6);
    queue.RemoveFront();

    queue.Wake();
    EXPECT_FALSE(queue.WaitForTask(-1ms));  // woken, nothing queued
    EXPECT_FALSE(queue.WaitForTask(1ms));   // the wake was used up: a plain time-out
}

class CountingThread : public CThreadBasic {
public:
    ~CountingThread() override { JoinThread(); }
    std::atomic<int> passes{0};
    std::atomic<int> passMs{0};

protected:
    void ThreadBody() override {
        ++passes;
        if (passMs.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(passMs.load()));
    }
};

TEST(CThreadBasic, RunsPassesUntilStoppedAndStartsOnlyOnce) {
    CountingThread t;
    ASSERT_TRUE(t.StartThread(16));
    EXPECT_FALSE(t.StartThread(16));
    while (t.passes.load() < 3) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(t.StopThread(1000));
    EXPECT_FALSE(t.IsRunning());
    const int after = t.passes.load();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(t.passes.load(), after);
    // Started again after a stop, it runs again.
    ASSERT_TRUE(t.StartThread(16));
    while (t.passes.load() == after) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(t.StopThread(1000));
}

TEST(CThreadBasic, StopWaitsAtMostItsLimitForALongPass) {
    CountingThread t;
    t.passMs = 400;
    ASSERT_TRUE(t.StartThread(16));
    while (t.passes.load() == 0) std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.StopThread(50));  // the pass is still running
    EXPECT_LT(std::chrono::steady_clock::now() - start, 350ms);
    // The destructor waits for the pass, so it never runs on a dead object.
}

TEST(CThreadBasic, StopInterruptsTheWaitBetweenPasses) {
    CountingThread t;
    ASSERT_TRUE(t.StartThread(60000));
    while (t.passes.load() == 0) std::this_thread::sleep_for(1ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(t.StopThread(1000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 900ms);
}

}  // namespace
}  // namespace keyloft
