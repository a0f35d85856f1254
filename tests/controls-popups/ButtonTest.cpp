// The button family's state machines on injected mouse and key messages: what
// reaches the window (codes 1, 2, 7), the states shown, radio and colour groups,
// checks refused while disabled, and the timer button's count-down.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CIconButton.h"
#include "CSwitchButton.h"
#include "CTimerButton.h"
#include "MButton.h"
#include "MPanel.h"
#include "PopupFixtures.h"
#include "base/Clock.h"

using namespace popuptest;
using namespace platform;
using tesseltest::Mouse;

namespace {

class Buttons : public ::testing::Test {
protected:
    // The ASSERT inside SetUp stops the test before its body runs, so no test touches a dialog
    // that failed to open.
    void SetUp() override { ASSERT_NE(dialog.Open(CRect(0, 0, 400, 300)), nullptr); }
    // Creates the control through the dialog's factory by class name, with the title "Go". The
    // dynamic_cast yields nullptr when the name is not registered or the control is not an
    // MButton. The last argument creates it enabled; the disabled test passes 0 instead.
    MButton* Make(const wchar_t* cls, UINT id, CRect r) {
        return dynamic_cast<MButton*>(dialog.CreateControl(cls, id, r, L"Go", 1, 1));
    }
    // Space is sent to the dialog's window, not to a control, so it only reaches a control through
    // the dialog's focus. The focus test below relies on this. An lParam of 1 is a repeat count of
    // one.
    void Key(UINT vk) { platform::SendMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, vk, 1); }
    // The move comes first so the button is already under the pointer (state 1) when the press
    // arrives, as with a real mouse.
    void Click(CPoint p) {
        Mouse(dialog, WM_MOUSEMOVE, p.x, p.y);
        Mouse(dialog, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        Mouse(dialog, WM_LBUTTONUP, p.x, p.y);
    }
    tesseltest::TestDialog dialog;
};

// The push-button family shares one mouse rule.
const wchar_t* const kPushButtons[] = {L"MButton", L"CImageButton", L"CTextButton", L"CColorButton",
                                       L"CTimerButton", L"CHelpButton"};

}  // namespace

// Every class is created at the same rectangle with id 20. It is removed at the end of its pass,
// so the next class is the only control under the pointer.
TEST_F(Buttons, EveryPushButtonReportsPressAndClickOnlyForAReleaseInside) {
    for (const wchar_t* cls : kPushButtons) {
        SCOPED_TRACE(testing::Message() << std::string(cls, cls + wcslen(cls)));
        dialog.notes.clear();
        MButton* b = Make(cls, 20, CRect(10, 10, 110, 50));
        ASSERT_NE(b, nullptr) << "not registered with the factory";
        // The looks checked here are 0 normal, 1 under the mouse and 2 pressed; 3 is the disabled
        // look in the next test.
        Mouse(dialog, WM_MOUSEMOVE, 50, 30);
        EXPECT_EQ(b->GetState(), 1);
        Mouse(dialog, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
        EXPECT_EQ(b->GetState(), 2);
        Mouse(dialog, WM_LBUTTONUP, 50, 30);
        EXPECT_EQ(b->GetState(), 1);
        // A push button reports the press on the way down and the click only on a release inside.
        EXPECT_EQ(dialog.notes, (std::vector<Note>{{20, kNotifyPress, 0, 0}, {20, kNotifyClick, 0, 0}}));

        // Press inside, leave, release outside: the press only, and the normal look.
        dialog.notes.clear();
        Mouse(dialog, WM_MOUSEMOVE, 50, 30);
        Mouse(dialog, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
        // Dragging out with the button held; the release at (300, 200) is on the dialog, outside
        // the 10..110 by 10..50 rectangle.
        Mouse(dialog, WM_MOUSEMOVE, 300, 200, MK_LBUTTON);
        Mouse(dialog, WM_LBUTTONUP, 300, 200);
        EXPECT_EQ(dialog.notes, (std::vector<Note>{{20, kNotifyPress, 0, 0}}));
        EXPECT_EQ(b->GetState(), 0);

        // Press outside (on the window), release inside: nothing at all.
        dialog.notes.clear();
        // Window dragging is off only for this case and is switched back on before the next class.
        dialog.EnableWndDrag(FALSE);
        Mouse(dialog, WM_MOUSEMOVE, 300, 200);
        Mouse(dialog, WM_LBUTTONDOWN, 300, 200, MK_LBUTTON);
        Mouse(dialog, WM_MOUSEMOVE, 50, 30, MK_LBUTTON);
        Mouse(dialog, WM_LBUTTONUP, 50, 30);
        EXPECT_TRUE(dialog.notes.empty());
        dialog.EnableWndDrag(TRUE);
        // Moves the pointer off the button before it is removed.
        Mouse(dialog, WM_MOUSEMOVE, 300, 200);
        // Frees the id and rectangle for the next class in the list.
        dialog.GetPaintManager().RemoveControl(b);
    }
}

TEST_F(Buttons, DisabledLookOnlyAfterDisablingAndNoReports) {
    MButton* b = Make(L"MButton", 20, CRect(10, 10, 110, 50));
    b->SetEnabled(FALSE);
    // SetEnabled(FALSE) alone switches to the disabled look; a click afterwards changes neither
    // the look nor the notes.
    EXPECT_EQ(b->GetState(), 3);
    Click(CPoint(50, 30));
    EXPECT_TRUE(dialog.notes.empty());
    EXPECT_EQ(b->GetState(), 3);
    b->SetEnabled(TRUE);
    EXPECT_EQ(b->GetState(), 0);
    // Created disabled: the constructor keeps state 0 (the look changes on SetEnabled).
    auto* off = dynamic_cast<MButton*>(dialog.CreateControl(L"MButton", 21, CRect(10, 60, 110, 90), L"", 1, 0));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->GetState(), 0);
    EXPECT_FALSE(off->IsEnabled());
}

TEST_F(Buttons, CheckBoxTogglesOnClickAndOnSpaceOnlyWhileFocused) {
    auto* box = dynamic_cast<CCheckButton*>(Make(L"CCheckButton", 30, CRect(10, 10, 150, 40)));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTabStop());
    Click(CPoint(20, 20));
    EXPECT_TRUE(box->GetCheck());
    EXPECT_EQ(box->GetState(), 5);  // checked, under the mouse
    // Unlike the push buttons, the check box reports only the click and no press.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{30, kNotifyClick, 0, 0}}));

    // The press gave it the focus: Space toggles and reports code 7 with the new check.
    dialog.notes.clear();
    ASSERT_TRUE(box->IsFocused());
    Key(VK_SPACE);
    EXPECT_FALSE(box->GetCheck());
    Key(VK_SPACE);
    EXPECT_TRUE(box->GetCheck());
    // The last field carries the new check: 0 after the first Space unchecks the box, 1 after the
    // second checks it again.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{30, kNotifyKeyCheck, 0, 0}, {30, kNotifyKeyCheck, 0, 1}}));

    // Without the focus Space does nothing.
    dialog.notes.clear();
    // With no focused control, the dialog has nowhere to route the key.
    dialog.SetFocusControl(nullptr);
    Key(VK_SPACE);
    EXPECT_TRUE(box->GetCheck());
    EXPECT_TRUE(dialog.notes.empty());
}

// While disabled, checking returns FALSE and the check stays off, but unchecking returns TRUE.
// Enabled, checking returns TRUE.
TEST_F(Buttons, SetCheckIsRefusedWhileDisabled) {
    struct Case {
        const wchar_t* cls;
        std::function<BOOL(MButton*, BOOL)> set;
        std::function<BOOL(MButton*)> get;
    };
    // The static_casts rely on Make having created the class named in the same case.
    const Case cases[] = {
        {L"CCheckButton", [](MButton* b, BOOL c) { return static_cast<CCheckButton*>(b)->SetCheck(c); },
         [](MButton* b) { return static_cast<CCheckButton*>(b)->GetCheck(); }},
        {L"CRadioButton", [](MButton* b, BOOL c) { return static_cast<CRadioButton*>(b)->SetCheck(c); },
         [](MButton* b) { return static_cast<CRadioButton*>(b)->GetCheck(); }},
        {L"CColorButton", [](MButton* b, BOOL c) { return static_cast<CColorButton*>(b)->SetCheck(c); },
         [](MButton* b) { return static_cast<CColorButton*>(b)->GetCheck(); }},
    };
    // Gives each case its own id: 40, 41, 42.
    UINT id = 40;
    for (const Case& c : cases) {
        MButton* b = Make(c.cls, id++, CRect(10, 10, 150, 40));
        ASSERT_NE(b, nullptr);
        b->SetEnabled(FALSE);
        EXPECT_EQ(c.set(b, TRUE), FALSE);
        EXPECT_FALSE(c.get(b));
        b->SetEnabled(TRUE);
        EXPECT_EQ(c.set(b, TRUE), TRUE);
        b->SetEnabled(FALSE);
        EXPECT_EQ(c.set(b, FALSE), TRUE) << "a disabled button keeps its check too";
        // Removed so the next case's button is the only one at that rectangle.
        dialog.GetPaintManager().RemoveControl(b);
    }
}

TEST_F(Buttons, RadioGroupsAreNamedWithinOneParent) {
    // Two panels hold buttons of the same group name; the dialog holds one more,
    // and panel A one of another group.
    auto* panelA = new MPanel(&dialog, 5, CRect(0, 0, 200, 150));
    auto* panelB = new MPanel(&dialog, 6, CRect(200, 0, 400, 150));
    dialog.GetPaintManager().AddControl(panelA, 1);
    dialog.GetPaintManager().AddControl(panelB, 1);
    // Radios in a panel get the dialog's paint manager and become the panel's children. A null
    // list adds the radio directly to the dialog. This makes the parent, not the name alone,
    // decide the group.
    auto radio = [&](MObject* parent, MPanel* list, UINT id, CRect r, const wchar_t* group) {
        auto* b = new CRadioButton(parent, id, r, L"r");
        b->SetGroupName(group);
        if (list) {
            b->SetManager(&dialog.GetPaintManager());
            list->AddChild(b, 1);
        } else {
            dialog.GetPaintManager().AddControl(b, 1);
        }
        return b;
    };
    CRadioButton* a1 = radio(panelA, panelA, 51, CRect(10, 10, 100, 40), L"G");
    CRadioButton* a2 = radio(panelA, panelA, 52, CRect(10, 50, 100, 80), L"G");
    CRadioButton* aOther = radio(panelA, panelA, 53, CRect(10, 90, 100, 120), L"H");
    CRadioButton* b1 = radio(panelB, panelB, 61, CRect(210, 10, 300, 40), L"G");
    CRadioButton* top = radio(&dialog, nullptr, 71, CRect(10, 200, 100, 230), L"G");
    // a2 is the only unchecked radio. a1 and a2 share group G in panel A, aOther is in H, b1 is G
    // in panel B, and top is G in the dialog.
    for (CRadioButton* b : {a1, aOther, b1, top}) b->SetCheck(TRUE);
    EXPECT_STREQ(a1->GetClassNameW(), L"RadioButton");

    // A click on a2 checks it and unchecks only a1, its group in its own parent.
    Click(CPoint(20, 60));
    EXPECT_TRUE(a2->GetCheck());
    EXPECT_FALSE(a1->GetCheck());
    // The unchecked a1 returns to look 0.
    EXPECT_EQ(a1->GetState(), 0);
    EXPECT_TRUE(aOther->GetCheck());
    EXPECT_TRUE(b1->GetCheck());
    EXPECT_TRUE(top->GetCheck());
    // A radio reports only the click, like the check box.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{52, kNotifyClick, 0, 0}}));

    // SetCheck from the program unchecks the group the same way.
    a1->SetCheck(TRUE);
    EXPECT_FALSE(a2->GetCheck());
    EXPECT_TRUE(b1->GetCheck());
    // Space on a checked radio reports code 7 and leaves the others alone.
    dialog.notes.clear();
    dialog.SetFocusControl(top);
    // Space on the already checked top keeps it checked and reports code 7 with 1. a1 and b1, both
    // G but in other parents, stay checked.
    Key(VK_SPACE);
    EXPECT_TRUE(top->GetCheck());
    EXPECT_TRUE(b1->GetCheck());
    EXPECT_TRUE(a1->GetCheck());
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{71, kNotifyKeyCheck, 0, 1}}));
}

TEST_F(Buttons, ColourSwatchesAreCheckedOnlyByTheProgram) {
    auto swatch = [&](UINT id, CRect r) {
        // A null title; swatches are drawn from their colour.
        auto* b = dynamic_cast<CColorButton*>(dialog.CreateControl(L"CColorButton", id, r, nullptr, 1, 1));
        b->SetGroupName(L"colours");
        return b;
    };
    CColorButton* red = swatch(81, CRect(10, 10, 40, 40));
    CColorButton* green = swatch(82, CRect(50, 10, 80, 40));
    CColorButton* hidden = swatch(83, CRect(90, 10, 120, 40));
    EXPECT_STREQ(red->GetClassNameW(), L"ColorButton");
    red->SetCheck(TRUE);
    hidden->SetCheck(TRUE);
    // The hidden swatch is checked first and then hidden, to show that a later SetCheck in the
    // group skips it.
    hidden->SetVisible(FALSE);
    Click(CPoint(60, 20));
    EXPECT_FALSE(green->GetCheck()) << "a click reports, the program decides";
    // A swatch click reports press and click like a push button, but leaves the check to the
    // program.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{82, kNotifyPress, 0, 0}, {82, kNotifyClick, 0, 0}}));
    green->SetCheck(TRUE);
    // SetCheck on green unchecks red, the visible member of the same group.
    EXPECT_FALSE(red->GetCheck());
    EXPECT_TRUE(hidden->GetCheck()) << "hidden swatches are left alone";
}

TEST_F(Buttons, SwitchReportsItsNewStateOnClickAndIgnoresKeys) {
    auto* sw = dynamic_cast<CSwitchButton*>(
        dialog.CreateControl(L"CSwitchButton", 90, CRect(10, 10, 60, 40), nullptr, 1, 1));
    ASSERT_NE(sw, nullptr);
    Click(CPoint(20, 20));
    Click(CPoint(20, 20));
    Key(VK_SPACE);
    // Each click reports the state after the toggle: 1, then 0. Space adds no note, and no press
    // is reported.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{90, kNotifyClick, 0, 1}, {90, kNotifyClick, 0, 0}}));
}

TEST_F(Buttons, IconTilesPassTheChosenFlagAlongTheirGroup) {
    auto tile = [&](UINT id, CRect r) {
        auto* b = dynamic_cast<CIconButton*>(Make(L"CIconButton", id, r));
        b->SetGroupName(L"modes");
        return b;
    };
    CIconButton* a = tile(101, CRect(10, 10, 70, 70));
    CIconButton* b = tile(102, CRect(80, 10, 140, 70));
    EXPECT_STREQ(a->GetClassNameW(), L"IconButton");
    // The first click chooses a; the second chooses b and clears a's chosen flag.
    Click(CPoint(30, 30));
    EXPECT_TRUE(a->IsChosen());
    Click(CPoint(100, 30));
    EXPECT_FALSE(a->IsChosen());
    // a is back to look 0, since the pointer now rests on b.
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_TRUE(b->IsChosen());
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{101, kNotifyPress, 0, 0}, {101, kNotifyClick, 0, 0},
                                               {102, kNotifyPress, 0, 0}, {102, kNotifyClick, 0, 0}}));
}

TEST_F(Buttons, TimerButtonSendsOneClickWhenItsTenSecondsRunOut) {
    keyloft::VirtualClock clock;
    // The clock is static to CTimerButton, so it is replaced for the whole class and reset at the
    // end of the test.
    CTimerButton::SetClock([&clock] { return clock.NowMs(); });
    auto* timer = dynamic_cast<CTimerButton*>(Make(L"CTimerButton", 110, CRect(10, 10, 150, 50)));
    ASSERT_NE(timer, nullptr);
    timer->SetTitle(L"Wait");
    ASSERT_TRUE(timer->SetRun(TRUE));
    std::vector<std::int64_t> clicksAt;
    // Thirty steps of 500 ms span 15 s, well past the ten-second count-down.
    for (int step = 0; step < 30; ++step) {
        clock.Advance(500);
        dialog.GetPaintManager().TickAnimations();
        // Step 6 is the seventh advance: 7 × 500 = 3500 ms in, so 6500 ms remain and are shown as
        // 7s.
        if (step == 6) {
            EXPECT_EQ(timer->GetShownTitle(), CString(L"Wait(7s)"));  // 3.5 s in
        }
        while (clicksAt.size() < dialog.notes.size()) clicksAt.push_back(clock.NowMs());
    }
    ASSERT_EQ(dialog.notes, (std::vector<Note>{{110, kNotifyClick, 0, 0}}));
    // At step 19 the clock reads 10000, which is not yet more than 10,000 ms, so the click comes
    // at step 20, when 21 × 500 = 10500.
    EXPECT_EQ(clicksAt[0], 10500) << "more than 10,000 ms must have passed";
    EXPECT_FALSE(timer->IsRun());
    EXPECT_EQ(timer->GetShownTitle(), CString(L"Wait"));

    // A click stops a running count-down: one code 2, from the click.
    dialog.notes.clear();
    timer->SetRun(TRUE);
    // The click at (50, 30) lands inside the timer, whose rectangle is 10..150 by 10..50.
    Click(CPoint(50, 30));
    for (int step = 0; step < 30; ++step) {
        clock.Advance(500);
        dialog.GetPaintManager().TickAnimations();
    }
    // The 15 s of ticks after the click add no count-down click, so the click stopped the timer.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{110, kNotifyPress, 0, 0}, {110, kNotifyClick, 0, 0}}));
    // The installed lambda refers to the local clock, so it is cleared before that clock goes out
    // of scope.
    CTimerButton::SetClock(nullptr);
}

TEST_F(Buttons, ChecksSetFromAnotherThreadAreAppliedOnTheWindowsThread) {
    // The worker sets checks during mode detection; the group walk and the redraw
    // must happen on the window's thread.
    auto* a = dynamic_cast<CRadioButton*>(Make(L"CRadioButton", 120, CRect(10, 10, 100, 40)));
    auto* b = dynamic_cast<CRadioButton*>(Make(L"CRadioButton", 121, CRect(10, 50, 100, 80)));
    a->SetGroupName(L"fn");
    b->SetGroupName(L"fn");
    a->SetCheck(TRUE);
    std::atomic<bool> done{false};
    // The worker writes answer and the main thread reads it only after join, which orders the two.
    BOOL answer = FALSE;
    std::thread worker([&] {
        answer = b->SetCheck(TRUE);
        done = true;
    });
    // The main thread keeps pumping messages while the worker waits, because the check is applied
    // on the window's thread. done turns true only after SetCheck has returned.
    EXPECT_TRUE(tesseltest::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_TRUE(b->GetCheck());
    // The group walk ran: checking b unchecked a, which shares group "fn".
    EXPECT_FALSE(a->GetCheck());
}
