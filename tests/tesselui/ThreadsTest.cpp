// Other threads calling into windows as the program does: a worker ends a modal
// dialog with a posted message while it disables and enables the owner and asks
// for redraws, and a window is destroyed while its animation timer ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Fixtures.h"

using namespace tesseltest;
using namespace platform;

TEST(Threads, WorkerEndsAModalDialogWithAPostedResult) {
    TestDialog owner;
    ASSERT_NE(owner.Open(CRect(0, 0, 300, 200)), nullptr);
    TestDialog wait;
    ASSERT_NE(wait.Create(owner.GetSafeHwnd(), L"TesselClient", WS_POPUP, 0, CRect(20, 20, 120, 80)), nullptr);
    wait.GetPaintManager().SetPaintPause(0);
    auto* box = wait.Add(1, CRect(0, 0, 50, 50), RGB(1, 2, 3));
    std::atomic<bool> go{false};
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 20; ++i) {
            owner.EnableWindow(FALSE);
            box->UpdateControl(TRUE, FALSE);
            owner.EnableWindow(TRUE);
        }
        wait.DoOK();
    });
    go = true;
    EXPECT_EQ(wait.ShowModal(SW_SHOWNA), 1);
    worker.join();
    EXPECT_FALSE(IsWindow(wait.GetSafeHwnd()));
    EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST(Threads, WindowDestroyedWhileItsAnimationTimerTicks) {
    for (int round = 0; round < 5; ++round) {
        auto d = std::make_unique<TestDialog>();
        ASSERT_NE(d->Open(CRect(0, 0, 100, 100)), nullptr);
        std::vector<ColourBox*> boxes;
        for (UINT i = 0; i < 20; ++i) {
            auto* b = d->Add(i + 1, CRect(0, 0, 10, 10), 0);
            b->SetRunTimer(TRUE);
            b->AddMTimer();
            boxes.push_back(b);
        }
        ASSERT_NE(d->GetPaintManager().SetMTimer(1), 0u);
        ASSERT_TRUE(PumpUntil([&] { return boxes.back()->ticks >= 2; }));
        // Ticks keep arriving from the timer thread while the window goes.
        d->DestroyWindow();
        d.reset();
        PumpFor(10);
    }
}

TEST(Threads, RedrawRequestsAndPostsFromAnotherThreadAllArrive) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 100, 100)), nullptr);
    auto* box = d.Add(1, CRect(0, 0, 40, 40), RGB(0, 0, 255));
    ASSERT_TRUE(PumpUntil([&] { return box->draws > 0; }));
    std::atomic<int> delivered{0};
    struct Counter : ColourBox {
        using ColourBox::ColourBox;
        std::atomic<int>* count = nullptr;
        LRESULT OnWindowMessage(UINT msg, WPARAM, LPARAM) override {
            if (msg == WM_USER + 9) ++*count;
            return 0;
        }
    };
    auto* counter = new Counter(&d, 2, CRect(50, 50, 60, 60), 0);
    counter->count = &delivered;
    d.GetPaintManager().AddControl(counter, 1);
    const int drawsBefore = box->draws;
    std::thread asker([&] {
        for (int i = 0; i < 2000; ++i) {
            d.GetPaintManager().InvalidateRect(CRect(0, 0, 10, 10), FALSE);
            PostMessageW(d.GetSafeHwnd(), WM_USER + 9, 0, 0);
            if (i % 100 == 0) std::this_thread::yield();
        }
    });
    const bool all = PumpUntil([&] { return delivered.load() == 2000 && box->draws > drawsBefore; }, 10000);
    asker.join();
    EXPECT_TRUE(all);
    EXPECT_EQ(delivered.load(), 2000);
    EXPECT_GT(box->draws, drawsBefore);
}

// A click whose handler runs a nested loop (every device task shows the wait
// dialog) while the worker asks a control to redraw: the worker must get through,
// or the nested loop, waiting for the worker, never ends.
TEST(Threads, WorkerRedrawGetsThroughWhileAClickRunsANestedLoop) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 200, 100)), nullptr);
    auto* button = d.Add(1, CRect(0, 0, 50, 50), RGB(1, 2, 3));
    auto* status = d.Add(2, CRect(60, 0, 110, 50), RGB(4, 5, 6));
    std::atomic<bool> inHandler{false}, workerDone{false};
    bool nestedLoopEnded = false;
    button->onPress = [&] {
        inHandler = true;
        nestedLoopEnded = PumpUntil([&] { return workerDone.load(); }, 3000);
    };
    std::thread worker([&] {
        while (!inHandler) std::this_thread::yield();
        status->UpdateControl(TRUE, FALSE);
        workerDone = true;
    });
    Mouse(d, WM_MOUSEMOVE, 10, 10);
    Mouse(d, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    worker.join();
    EXPECT_TRUE(nestedLoopEnded);
    Mouse(d, WM_LBUTTONUP, 10, 10);
}

// The window thread paints and animates without pause while the worker makes
// every call the program's worker makes: disable and enable the main window, ask
// for redraws, set texts and images (through the window thread), and end the
// wait dialog. Run under ThreadSanitizer, this is where races show.
TEST(Threads, PaintLoopAgainstAWorkerHammeringItsCalls) {
    TestDialog owner;
    ASSERT_NE(owner.Open(CRect(0, 0, 240, 160)), nullptr);
    auto* spinner = owner.Add(1, CRect(0, 0, 40, 40), RGB(10, 20, 30));
    spinner->SetRunTimer(TRUE);
    spinner->redrawOnTick = true;
    spinner->AddMTimer();
    ASSERT_NE(owner.GetPaintManager().SetMTimer(5), 0u);
    auto* label = owner.Add(2, CRect(50, 0, 200, 30), RGB(40, 50, 60));
    const int rounds = 3, calls = 150;
    for (int round = 0; round < rounds; ++round) {
        TestDialog wait;
        ASSERT_NE(wait.Create(owner.GetSafeHwnd(), L"TesselClient", WS_POPUP, 0, CRect(20, 20, 120, 80)), nullptr);
        wait.GetPaintManager().SetPaintPause(0);
        auto* waitBox = wait.Add(1, CRect(0, 0, 50, 50), RGB(1, 2, 3));
        std::thread worker([&] {
            for (int i = 0; i < calls; ++i) {
                owner.EnableWindow(FALSE);
                spinner->UpdateControl(TRUE, FALSE);
                waitBox->UpdateControl(TRUE, FALSE);
                const std::wstring text = L"mode " + std::to_wstring(round * calls + i);
                label->RunOnWindowThread([&] {
                    label->SetControlTitle(text.c_str());
                    label->colour = RGB(i & 0xFF, 0, 0);
                    label->SetImage(L"no-such-image.png", 1);
                    label->UpdateControl(TRUE, FALSE);
                });
                owner.GetPaintManager().OnControlUpdate(label->GetRect(), TRUE, label);
                owner.EnableWindow(TRUE);
            }
            wait.DoOK();
        });
        EXPECT_EQ(wait.ShowModal(SW_SHOW), 1);
        worker.join();
    }
    EXPECT_EQ(label->GetTitle(), CString(L"mode " + std::to_wstring(rounds * calls - 1)));
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_GT(spinner->ticks, 0);
    EXPECT_GT(label->draws, 0);
}

// The worker streams live colours into one control as fast as it can while the
// window thread keeps painting: each of the worker's redraw requests must not
// become a task of its own, or the window thread, serving tasks ahead of
// painting, never gets back to painting and its queue grows without end.
TEST(Threads, WindowKeepsPaintingWhileAWorkerFloodsOneControlWithRedraws) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 200, 100)), nullptr);
    auto* view = d.Add(1, CRect(0, 0, 80, 80), RGB(0, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return view->draws > 0; }));
    const HWND hwnd = d.GetSafeHwnd();
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> mostPending{0};
    std::atomic<long long> requests{0};
    std::thread worker([&] {
        // Ends by itself at the latest after the window test's own wait limit, so
        // a window thread stuck serving requests shows as a failure, not a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (!stop && std::chrono::steady_clock::now() < end) {
            view->UpdateControl(TRUE, FALSE);
            ++requests;
            const std::size_t pending = PendingWindowTasks(hwnd);
            if (pending > mostPending) mostPending = pending;
        }
        view->UpdateControl(TRUE, FALSE);  // the last frame
    });
    // 60 paint rounds while the worker keeps asking.
    const int paintsBefore = d.Count(WM_PAINT);
    const bool painted = PumpUntil([&] { return d.Count(WM_PAINT) >= paintsBefore + 60; }, 20000);
    const bool workerStillAsking = !stop && requests > 0;
    stop = true;
    worker.join();
    EXPECT_TRUE(painted) << d.Count(WM_PAINT) - paintsBefore << " paints, " << requests << " requests";
    EXPECT_TRUE(workerStillAsking);
    EXPECT_LE(mostPending.load(), 2u) << "one pending request per control at most";
    // The last request is carried out once the worker stopped.
    const int drawsAfter = view->draws;
    EXPECT_TRUE(PumpUntil([&] { return view->draws > drawsAfter; }, 2000));
}
