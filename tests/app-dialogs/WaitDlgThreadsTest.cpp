// The wait dialog ended by a worker thread while the UI thread runs its modal loop,
// as the device tasks end it; run under the thread sanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DialogsFixture.h"
#include "app/WaitDlg.h"

using namespace dialogtest;
using keyloft::WaitDlg;

namespace {

class WaitDialogThreads : public ::testing::TestWithParam<int> {
protected:
    ProgramFolder folder{1033};
    Owner owner;
};

}  // namespace

// The worker waits `delay` ms after starting (0: it races the window's creation),
// then ends the dialog; ShowOver must return 1 each time, with no dialog left open.
TEST_P(WaitDialogThreads, WorkerEndsTheDialogWhileTheModalLoopRuns) {
    ASSERT_NE(owner.Open(CRect(100, 100, 900, 700)), nullptr);
    const int delayMs = GetParam();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        owner.RunDuring([] { return false; });  // only the give-up guard
        WaitDlg dialog;
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            dialog.DoOK();
            ended = true;
        });
        const int result = dialog.ShowOver(owner.GetSafeHwnd());
        worker.join();
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(ended.load());
        EXPECT_EQ(FindPopup(L"WaitDlg"), nullptr);
        EXPECT_FALSE(owner.gaveUp);
        if (owner.gaveUp || result != 1) break;
    }
    EXPECT_TRUE(owner.IsWindowEnabled());
}

INSTANTIATE_TEST_SUITE_P(Delays, WaitDialogThreads, ::testing::Values(0, 1, 30));
