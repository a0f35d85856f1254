// Window messages reaching controls: hover and presses, overlaps, hidden and
// disabled controls, capture children, the wheel, keyboard focus and Tab order,
// and notifications arriving at the dialog.
#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace tesseltest;
using namespace platform;

namespace {

// Each test gets a fresh 200 x 150 popup from TestDialog::Open, already shown and with no paint
// pause; if Create fails, the ASSERT in SetUp is fatal, so the test body never runs.
class Routing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dialog.Open(CRect(0, 0, 200, 150)), nullptr); }
    TestDialog dialog;
};

}  // namespace

// The point (60, 60) lies inside both rectangles (10..100 and 50..150), so this checks that the
// control added later, which lies on top, wins. The expected notes pin both the order and the
// content: ColourBox sends kNotifyPress with 11, 22 on a press and kNotifyClick with 0, 0 on a
// release, and the dialog records them under the control's id, 6.
TEST_F(Routing, LaterOverlappingControlTakesThePressAndNotifies) {
    auto* under = dialog.Add(5, CRect(10, 10, 100, 100), RGB(255, 0, 0));
    auto* over = dialog.Add(6, CRect(50, 50, 150, 120), RGB(0, 255, 0));
    // The move comes first so the hover control is set before the press arrives.
    Mouse(dialog, WM_MOUSEMOVE, 60, 60);
    EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), over);
    Mouse(dialog, WM_LBUTTONDOWN, 60, 60, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 60, 60);
    EXPECT_TRUE(under->presses.empty());
    ASSERT_EQ(over->presses.size(), 1u);
    EXPECT_EQ(over->presses[0], CPoint(60, 60));
    EXPECT_EQ(over->releases, 1);
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{6, kNotifyPress, 11, 22}, {6, kNotifyClick, 0, 0}}));
    EXPECT_EQ(dialog.GetPaintManager().GetFocusControl(), over);
    EXPECT_FALSE(dialog.GetPaintManager().IsCaptured());
}

// Each of the two points lies inside exactly one control: one is hidden with SetVisible, the other
// is switched off with SetRresponse. Neither may become the hover control, take a press or cause a
// note.
TEST_F(Routing, HiddenAndUnresponsiveControlsGetNoMouse) {
    auto* hidden = dialog.Add(5, CRect(10, 10, 100, 100), RGB(255, 0, 0));
    auto* deaf = dialog.Add(6, CRect(110, 10, 190, 100), RGB(0, 0, 255));
    hidden->SetVisible(FALSE);
    deaf->SetRresponse(FALSE);
    for (CPoint p : {CPoint(20, 20), CPoint(120, 20)}) {
        Mouse(dialog, WM_MOUSEMOVE, p.x, p.y);
        EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), nullptr);
        Mouse(dialog, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        Mouse(dialog, WM_LBUTTONUP, p.x, p.y);
    }
    EXPECT_TRUE(hidden->presses.empty());
    EXPECT_TRUE(deaf->presses.empty());
    EXPECT_TRUE(dialog.notes.empty());
}

// TestDialog records the wParam of each WM_NCLBUTTONDOWN in captionPresses. A single HTCAPTION
// entry therefore means a press on empty ground at (100, 100), outside the only control (10..50),
// was turned into a caption press.
TEST_F(Routing, PressOnEmptyAreaMovesTheWindowOnlyWithDragToMove) {
    dialog.Add(5, CRect(10, 10, 50, 50), RGB(255, 0, 0));
    Mouse(dialog, WM_MOUSEMOVE, 100, 100);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    EXPECT_EQ(dialog.captionPresses, (std::vector<WPARAM>{HTCAPTION}));
    Mouse(dialog, WM_LBUTTONUP, 100, 100);
    dialog.EnableWndDrag(FALSE);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    EXPECT_EQ(dialog.captionPresses.size(), 1u);
    // A press on a control never moves the window.
    dialog.EnableWndDrag(TRUE);
    // Drag-to-move is on again here, so only the press falling on the control keeps the count at
    // 1.
    Mouse(dialog, WM_MOUSEMOVE, 20, 20);
    Mouse(dialog, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    EXPECT_EQ(dialog.captionPresses.size(), 1u);
}

// The point (60, 60) lies inside all three children. `disabled` is added last and would be on top,
// but it is built with enabled = 0, so the press falls through to `second`.
TEST_F(Routing, NestedPressGoesToTheLastEnabledChildUnderThePoint) {
    // A panel passes its children's notifications on with the child's id.
    auto* parent = new MPanel(&dialog, 5, CRect(0, 0, 200, 150));
    dialog.GetPaintManager().AddControl(parent, 1);
    auto* first = new ColourBox(parent, 7, CRect(10, 10, 100, 100), 0);
    auto* second = new ColourBox(parent, 8, CRect(50, 50, 150, 140), 0);
    auto* disabled = new ColourBox(parent, 9, CRect(40, 40, 160, 145), 0, 1, 0);
    parent->AddChild(first, 1);
    parent->AddChild(second, 1);
    parent->AddChild(disabled, 1);
    Mouse(dialog, WM_MOUSEMOVE, 60, 60);
    Mouse(dialog, WM_LBUTTONDOWN, 60, 60, MK_LBUTTON);
    EXPECT_EQ(parent->GetCaptureChild(), second);
    EXPECT_EQ(second->presses.size(), 1u);
    EXPECT_TRUE(first->presses.empty());
    EXPECT_TRUE(disabled->presses.empty());
    // While the button is down, moves go to the capture child even outside it.
    const size_t before = second->moves.size();
    // (5, 5) lies outside `second`, and MK_LBUTTON marks the button as still down.
    Mouse(dialog, WM_MOUSEMOVE, 5, 5, MK_LBUTTON);
    EXPECT_EQ(second->moves.size(), before + 1);
    Mouse(dialog, WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(second->releases, 1);
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{8, kNotifyPress, 11, 22}, {8, kNotifyClick, 0, 0}}));
}

// `plain` never calls SetDblClk, so the double-click reaches its press handler: one press, no
// double-click. `wants` receives OnControlLButtonDblClk instead, and because of SetNotifyDblClk
// the dialog gets a kNotifyDoubleClick note carrying the MK_LBUTTON flags.
TEST_F(Routing, DoubleClickWithoutTheFlagActsAsASecondPress) {
    auto* plain = dialog.Add(5, CRect(10, 10, 90, 90), 0);
    auto* wants = dialog.Add(6, CRect(110, 10, 190, 90), 0);
    wants->SetDblClk(TRUE);
    wants->SetNotifyDblClk(TRUE);
    Mouse(dialog, WM_MOUSEMOVE, 20, 20);
    Mouse(dialog, WM_LBUTTONDBLCLK, 20, 20, MK_LBUTTON);
    EXPECT_EQ(plain->presses.size(), 1u);
    EXPECT_EQ(plain->doubleClicks, 0);
    // The release ends the first press, so the second double-click starts with no button down.
    Mouse(dialog, WM_LBUTTONUP, 20, 20);
    Mouse(dialog, WM_MOUSEMOVE, 120, 20);
    Mouse(dialog, WM_LBUTTONDBLCLK, 120, 20, MK_LBUTTON);
    EXPECT_TRUE(wants->presses.empty());
    EXPECT_EQ(wants->doubleClicks, 1);
    ASSERT_FALSE(dialog.notes.empty());
    EXPECT_EQ(dialog.notes.back().id, 6u);
    EXPECT_EQ(dialog.notes.back().code, kNotifyDoubleClick);
    EXPECT_EQ(dialog.notes.back().w, MK_LBUTTON);
}

// Both boxes share one rectangle, so `other`, added later, becomes the hover control. After the
// takesWheel flags are swapped, the hover control refuses and the manager has to fall back to
// `hover`. Three entries of direction 1 mean one call for each step.
TEST_F(Routing, WheelTriesTheHoverControlThenTheOthersOncePerStep) {
    auto* hover = dialog.Add(5, CRect(10, 10, 90, 90), 0);
    auto* other = dialog.Add(6, CRect(10, 10, 90, 90), 0);
    other->takesWheel = true;
    Mouse(dialog, WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), other);
    other->takesWheel = false;
    hover->takesWheel = true;
    POINT screen{20, 20};
    ClientToScreen(dialog.GetSafeHwnd(), &screen);
    // Three steps down (negative delta), screen coordinates as the system gives them.
    const WPARAM w = static_cast<WPARAM>(static_cast<WORD>(static_cast<short>(-360))) << 16;
    // WM_MOUSEWHEEL carries screen coordinates in lParam, which is why the point went through
    // ClientToScreen.
    SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEWHEEL, w, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(hover->wheel, (std::vector<UINT>{1, 1, 1}));
    EXPECT_TRUE(other->wheel.empty());
}

// On WM_MOUSELEAVE the hover is dropped, the box gets a last move at (−1, −1), and mouse tracking
// ends.
TEST_F(Routing, LeaveDropsTheHoverControl) {
    auto* box = dialog.Add(5, CRect(10, 10, 90, 90), 0);
    Mouse(dialog, WM_MOUSEMOVE, 20, 20);
    ASSERT_EQ(dialog.GetPaintManager().GetHoverControl(), box);
    SendMessageW(dialog.GetSafeHwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(dialog.GetPaintManager().GetHoverControl(), nullptr);
    EXPECT_EQ(box->moves.back(), CPoint(-1, -1));
    EXPECT_FALSE(dialog.GetPaintManager().IsMouseTracking());
}

// All four controls share one rectangle. `skip` has no tab stop and `hidden` is invisible, so only
// a and b form the cycle. With just two stops, Shift+Tab also lands on the other one.
TEST_F(Routing, TabMovesFocusOnlyWithoutCtrlOrAlt) {
    auto* a = dialog.Add(1, CRect(0, 0, 10, 10), 0);
    auto* skip = dialog.Add(2, CRect(0, 0, 10, 10), 0);
    auto* b = dialog.Add(3, CRect(0, 0, 10, 10), 0);
    auto* hidden = dialog.Add(4, CRect(0, 0, 10, 10), 0);
    a->SetTabStop(TRUE);
    b->SetTabStop(TRUE);
    hidden->SetTabStop(TRUE);
    hidden->SetVisible(FALSE);
    (void)skip;
    PaintManager& pm = dialog.GetPaintManager();
    struct Case {
        std::vector<int> held;
        MControl* from;
        BOOL moved;
        MControl* to;
    } cases[] = {
        {{}, nullptr, TRUE, a},
        {{}, a, TRUE, b},
        {{}, b, TRUE, a},  // wraps
        {{VK_SHIFT}, a, TRUE, b},
        {{VK_SHIFT}, b, TRUE, a},
        {{VK_CONTROL}, a, FALSE, a},
        {{VK_MENU}, a, FALSE, a},
    };
    // Each case sets its own starting focus and modifier keys and releases the keys afterwards, so
    // no case depends on the one before. With Ctrl or Alt held, PreTranslateMessage returns FALSE
    // and the focus stays where it was.
    for (const Case& c : cases) {
        pm.SetFocusControl(c.from);
        for (int vk : c.held) SetKeyStateForTesting(vk, true);
        MSG m{dialog.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_EQ(pm.PreTranslateMessage(&m), c.moved);
        EXPECT_EQ(pm.GetFocusControl(), c.to);
        for (int vk : c.held) SetKeyStateForTesting(vk, false);
    }
    // The last cases leave the focus on a, so a's latest recorded change is a gain and b's latest
    // is a loss.
    EXPECT_EQ(a->focusChanges.back(), TRUE);
    EXPECT_EQ(b->focusChanges.back(), FALSE);
}

// With no tab stops at all, Tab is not consumed and the focus does not move.
TEST_F(Routing, TabWithoutTabStopsKeepsTheFocus) {
    auto* a = dialog.Add(1, CRect(0, 0, 10, 10), 0);
    dialog.GetPaintManager().SetFocusControl(a);
    MSG m{dialog.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(dialog.GetPaintManager().PreTranslateMessage(&m));
    EXPECT_EQ(dialog.GetPaintManager().GetFocusControl(), a);
}

// b is focused directly on the child, not through the manager. SetNotifyKeys makes the key reach
// the dialog as a kNotifyKey note with the key in wParam; with Shift held, that note's lParam is
// 16.
TEST_F(Routing, KeysGoToTheFocusedChildWithModifiersAndAreNotified) {
    auto* parent = new MPanel(&dialog, 5, CRect(0, 0, 100, 100));
    dialog.GetPaintManager().AddControl(parent, 1);
    auto* a = new ColourBox(parent, 7, CRect(0, 0, 10, 10), 0);
    auto* b = new ColourBox(parent, 8, CRect(0, 0, 10, 10), 0);
    parent->AddChild(a, 1);
    parent->AddChild(b, 1);
    b->SetControlFocus(TRUE);
    b->SetNotifyKeys(TRUE);
    SetKeyStateForTesting(VK_SHIFT, true);
    SendMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, 'K', 1);
    SetKeyStateForTesting(VK_SHIFT, false);
    EXPECT_TRUE(a->keys.empty());
    EXPECT_EQ(b->keys, (std::vector<UINT>{'K'}));
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{8, kNotifyKey, 'K', 16}}));
}

// The window lost and got back its activation (a keyboard grab, another window)
// while the pointer stood still over a control: a press there, without any move
// first, is still that control's. A user clicks "Stop recording" where "Start"
// was, without moving the mouse.
TEST_F(Routing, APressWithoutAMoveAfterTheActivationCameBackIsTaken) {
    // The window is deactivated and reactivated with no move in between, so the hover found by the
    // earlier move is all the press has to go on.
    auto* box = dialog.Add(5, CRect(10, 10, 90, 90), 0);
    Mouse(dialog, WM_MOUSEMOVE, 20, 20);
    ASSERT_EQ(dialog.GetPaintManager().GetHoverControl(), box);
    SendMessageW(dialog.GetSafeHwnd(), WM_NCACTIVATE, FALSE, 0);
    SendMessageW(dialog.GetSafeHwnd(), WM_NCACTIVATE, TRUE, 0);
    Mouse(dialog, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 20, 20);
    ASSERT_EQ(box->presses.size(), 1u);
    EXPECT_EQ(box->releases, 1);
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{5, kNotifyPress, 11, 22}, {5, kNotifyClick, 0, 0}}));
}

// A release whose handler opens a window that takes the activation (a wait
// dialog, a menu) ends the press there: the deactivation that follows must not
// deliver the release a second time, nor a left release after a right click.
TEST_F(Routing, AReleaseThatTakesTheActivationAwayIsDeliveredOnce) {
    // Each row pairs a press with its release and gives the release counts expected from the left
    // and the right release handlers.
    struct Case {
        const char* what;
        UINT down, up;
        WPARAM held;
        int left, right;
    } cases[] = {
        {"left click", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 1, 0},
        {"right click", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0, 1},
    };
    auto* box = dialog.Add(5, CRect(10, 10, 90, 90), 0);
    const HWND hwnd = dialog.GetSafeHwnd();
    // The release handler deactivates the window synchronously, while the release is still being
    // handled.
    box->onRelease = [hwnd] { SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case first reactivates the window and resets the counters and notes, so each case
        // is counted on its own.
        SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
        box->releases = box->rightReleases = 0;
        dialog.notes.clear();
        Mouse(dialog, WM_MOUSEMOVE, 20, 20);
        Mouse(dialog, c.down, 20, 20, c.held);
        Mouse(dialog, c.up, 20, 20);
        EXPECT_EQ(box->releases, c.left);
        EXPECT_EQ(box->rightReleases, c.right);
        // Only a left release sends kNotifyClick, because OnControlRButtonUp sends no note, so the
        // number of clicks must equal the expected count of left releases.
        int clicks = 0;
        for (const Note& n : dialog.notes) clicks += n.code == kNotifyClick;
        EXPECT_EQ(clicks, c.left);
    }
}
