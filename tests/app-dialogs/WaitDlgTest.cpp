// The wait dialog on the UI thread: where it opens, its window and animation, and
// ending it through DoOK, also before its window exists.
#include <gtest/gtest.h>

#include "CGifPicture.h"
#include "DialogsFixture.h"
#include "app/WaitDlg.h"

using namespace dialogtest;
using namespace platform;
using keyloft::WaitDlg;

namespace {

class WaitDialogs : public ::testing::Test {
protected:
    ProgramFolder folder{1033};
    Owner owner;
};

}  // namespace

// Centred over the owner's window rectangle with integer halves, 102 x 102,
// wherever the owner is and whatever its size (odd sizes round toward the top-left).
TEST_F(WaitDialogs, OpensCentredOverTheOwnerWhereverItIs) {
    const CRect owners[] = {CRect(0, 0, 1280, 720), CRect(300, 200, 1101, 653), CRect(-40, -30, 400, 301),
                            CRect(900, 500, 960, 541)};
    ASSERT_NE(owner.Open(owners[0]), nullptr);
    for (const CRect& place : owners) {
        SCOPED_TRACE(testing::Message() << place.left << "," << place.top << " " << place.Width() << "x"
                                        << place.Height());
        owner.MoveWindow(place.left, place.top, place.Width(), place.Height());
        const RECT o = WindowRect(owner.GetSafeHwnd());
        const int x = o.left + ((o.right - o.left) - 102) / 2;
        const int y = o.top + ((o.bottom - o.top) - 102) / 2;
        WaitDlg dialog;
        RECT seen{};
        owner.RunDuring([&] {
            if (!dialog.GetSafeHwnd()) return false;
            seen = WindowRect(dialog.GetSafeHwnd());
            dialog.DoOK();
            return true;
        });
        EXPECT_EQ(dialog.ShowOver(owner.GetSafeHwnd()), 1);
        EXPECT_EQ(seen.left, x);
        EXPECT_EQ(seen.top, y);
        EXPECT_EQ(seen.right - seen.left, 102);
        EXPECT_EQ(seen.bottom - seen.top, 102);
    }
    EXPECT_FALSE(owner.gaveUp);
}

// The window and its animation: named "WaitDlg", layered and topmost, the GIF
// control 30 inset by one pixel, and its frames moving on while the dialog waits.
TEST_F(WaitDialogs, ShowsTheRunningAnimationInATopmostLayeredWindow) {
    ASSERT_NE(owner.Open(CRect(100, 100, 900, 700)), nullptr);
    WaitDlg dialog;
    CGifPicture* gif = nullptr;
    int firstFrame = -1, framesSeen = 0, lastFrame = -1, frameCount = 0;
    CRect gifRect;
    DWORD exStyle = 0;
    CString name;
    owner.RunDuring([&] {
        HWND h = FindPopup(L"WaitDlg");
        if (!h) return false;
        if (!gif) {
            gif = dynamic_cast<CGifPicture*>(dialog.GetControl(WaitDlg::kAnimationId));
            exStyle = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
            if (!gif) return true;
            gifRect = gif->GetRect();
            frameCount = gif->GetFrameCount();
            firstFrame = lastFrame = gif->GetActiveFrame();
            UpdateWindow(h);
            SaveWindowImage(h, "app-dialogs-wait.png");
        }
        if (gif->GetActiveFrame() != lastFrame) {
            lastFrame = gif->GetActiveFrame();
            ++framesSeen;
        }
        if (framesSeen < 3) return false;
        dialog.DoOK();
        return true;
    });
    EXPECT_EQ(dialog.ShowOver(owner.GetSafeHwnd()), 1);
    // The dialog's controls went with its window: only what was read while it was up.
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gifRect, CRect(1, 1, 101, 101));
    EXPECT_GT(frameCount, 1) << "loading.gif did not load";
    EXPECT_GE(framesSeen, 3) << "the animation stood still (first frame " << firstFrame << ")";
    EXPECT_EQ(exStyle & (WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST),
              DWORD(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TOPMOST));
    EXPECT_FALSE(owner.gaveUp);
}

// A task can finish before the UI thread gets to show its wait dialog: the early
// DoOK must still end it, not leave a modal dialog up for good.
TEST_F(WaitDialogs, DoOkBeforeTheWindowExistsStillEndsIt) {
    ASSERT_NE(owner.Open(CRect(100, 100, 900, 700)), nullptr);
    owner.RunDuring([] { return false; });  // only the give-up guard
    WaitDlg dialog;
    dialog.DoOK();
    EXPECT_EQ(dialog.ShowOver(owner.GetSafeHwnd()), 1);
    EXPECT_FALSE(owner.gaveUp);
    EXPECT_TRUE(owner.IsWindowEnabled());
}
