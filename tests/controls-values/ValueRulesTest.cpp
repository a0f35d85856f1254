// The value rules at both ends of every range: what each control keeps when it is
// given values at, inside and beyond its limits, and which notifications follow.
#include <string>

#include "ControlFactory.h"
#include "MProgress.h"
#include "MRichEdit.h"
#include "MScroll.h"
#include "MSlider.h"
#include "MSpinButton.h"
#include "ValuesFixture.h"

using namespace valuestest;

namespace {

// Windows virtual-key codes for Backspace and the numeric-pad plus key, passed straight to
// OnKeyDown in the spin-box tests.
constexpr UINT kVkBack = 0x08;
constexpr UINT kVkAdd = 0x6B;

}  // namespace

TEST_F(ValuesTest, SliderKeepsItsValueInsideTheRange) {
    struct Case {
        int min, max, start, given, kept;
    };
    // Above the maximum a value is clamped to it (99 and 11). Below the minimum it is refused and
    // the start value 2 stays (0 and -1 in 1..4). The ends themselves are kept as given.
    const Case cases[] = {
        {1, 4, 2, 99, 4},  {1, 4, 2, 4, 4},   {1, 4, 2, 1, 1},    {1, 4, 2, 0, 2},
        {1, 4, 2, -1, 2},  {0, 10, 5, 0, 0},  {0, 10, 5, 10, 10}, {0, 10, 5, 11, 10},
    };
    for (const Case& c : cases) {
        // A fresh slider per case, 236 pixels wide and never added to the paint manager.
        MSlider slider(&dialog, 40, CRect(0, 0, 236, 50));
        slider.SetMinProgress(c.min);
        slider.SetMaxProgress(c.max);
        slider.SetProgress(c.start);
        // SetProgress returns the value it kept, so its return and GetProgress must agree.
        EXPECT_EQ(slider.SetProgress(c.given), c.kept) << c.min << ".." << c.max << " given " << c.given;
        EXPECT_EQ(slider.GetProgress(), c.kept);
        // The thumb reaches the ends of the track exactly at the ends of the range.
        const int room = 236 - 36;
        // Worked example: in 1..4 with 2 kept, integer division gives 200 * 1 / 3 = 66; with 4
        // kept it gives 200, the far end. The slider's left edge is 0 here, so no offset is added.
        EXPECT_EQ(slider.GetThumbRect().left, room * (c.kept - c.min) / (c.max - c.min)) << c.given;
    }
    // All eight cases together leave the dialog without a single notification.
    EXPECT_TRUE(dialog.notes.empty()) << "SetProgress never notifies";
}

TEST_F(ValuesTest, SliderPointsBeyondTheTrackGiveTheEnds) {
    // The track spans x 20..256, and the points given to MoveThumbPos below include that offset.
    auto* slider = Add(new MSlider(&dialog, 41, CRect(20, 20, 256, 70)));
    slider->SetMinProgress(1);
    slider->SetMaxProgress(4);
    slider->SetProgress(2);
    struct Case {
        int x, value;
        bool notified;
    };
    // Points left of the track give the minimum and points right of it the maximum. A note is
    // expected only when the value changes, so x 0 after -100 and x 256 after 600 stay silent. x
    // 80, 60 pixels into the track, goes back to 2.
    const Case cases[] = {{-100, 1, true}, {0, 1, false}, {600, 4, true}, {256, 4, false}, {20 + 60, 2, true}};
    // seen holds the note count before each case, so each case must add exactly one note or none.
    size_t seen = 0;
    for (const Case& c : cases) {
        slider->MoveThumbPos(CPoint(c.x, 30));
        EXPECT_EQ(slider->GetProgress(), c.value) << c.x;
        const auto notes = NotesFrom(41);
        ASSERT_EQ(notes.size(), seen + (c.notified ? 1 : 0)) << c.x;
        // A change reports the new value in wParam, with lParam 0.
        if (c.notified) EXPECT_EQ(notes.back(), (Note{41, kNotifyScroll, static_cast<WPARAM>(c.value), 0}));
        seen = notes.size();
    }
}

TEST_F(ValuesTest, SliderDragSendsValuesWhileMovingAndCodeTwoOnRelease) {
    auto* slider = Add(new MSlider(&dialog, 42, CRect(20, 20, 256, 76)));
    slider->SetMinProgress(1);
    slider->SetMaxProgress(4);
    slider->SetProgress(1);
    // The thumb image makes the thumb 36 by 36; at value 1 it sits at the track's left end, x
    // 20..56.
    ASSERT_TRUE(slider->SetThumbImage(L"img_thumb.png"));
    ASSERT_EQ(slider->GetThumbRect(), CRect(20, 20, 56, 56));
    // Hovering over the thumb without the button gives state 1, and the press on it gives state 2.
    Move(38, 38, false);
    EXPECT_EQ(slider->GetState(), 1);
    Down(38, 38);
    EXPECT_EQ(slider->GetState(), 2);
    // Seven moves, one of them beyond the track at 300, yield only the values 2, 3 and 4, each
    // once. Moves that leave the value unchanged send nothing, and the release adds kNotifyClick
    // with wParam 0.
    for (int x : {60, 90, 130, 131, 180, 240, 300}) Move(x, 38);
    Up(240, 38);
    const std::vector<Note> expected = {
        {42, kNotifyScroll, 2, 0}, {42, kNotifyScroll, 3, 0}, {42, kNotifyScroll, 4, 0}, {42, kNotifyClick, 0, 0}};
    EXPECT_EQ(NotesFrom(42), expected);
    // A press on the track moves the thumb there and drags from it; the wheel is swallowed.
    dialog.notes.clear();
    Move(110, 38, false);
    Down(110, 38);
    // The press at x 110 lands on the track, off the thumb, and sets the value at once; state 2
    // shows that the drag starts from there.
    EXPECT_EQ(slider->GetProgress(), 2);
    EXPECT_EQ(slider->GetState(), 2);
    Up(110, 38);
    EXPECT_EQ(NotesFrom(42), (std::vector<Note>{{42, kNotifyScroll, 2, 0}, {42, kNotifyClick, 0, 0}}));
    // OnScroll returns true, taking the wheel event, yet the value is left at 2.
    EXPECT_TRUE(slider->OnScroll(1, 1, CPoint(110, 38)));
    EXPECT_EQ(slider->GetProgress(), 2);
}

// The lighting page's sliders take their maxima from the keyboard's layout (4 or
// 5) after they were built with a value: a new range must move the thumb, and
// what the window shows must follow without any other redraw.
TEST_F(ValuesTest, SliderRangeChangePlacesTheThumbAgain) {
    struct Case {
        const char* what;
        int value;      // set in the range 1..4
        int min, max;   // the new range
        int kept;       // the value afterwards
    };
    // Only lowering the maximum below the value changes it (3 becomes 2). In the other cases the
    // value stays and only the thumb moves.
    const Case cases[] = {
        {"maximum raised", 4, 1, 5, 4},
        {"maximum lowered below the value", 3, 1, 2, 2},
        {"minimum lowered", 2, 0, 4, 2},
        {"minimum raised", 3, 2, 4, 3},
    };
    for (const Case& c : cases) {
        // Each case builds its own slider with id 43 and removes it at the end, so only one slider
        // is painted at a time.
        auto* slider = Add(new MSlider(&dialog, 43, CRect(20, 20, 256, 76)));
        ASSERT_TRUE(slider->SetThumbImage(L"img_thumb.png"));
        slider->SetMinProgress(1);
        slider->SetMaxProgress(4);
        slider->SetProgress(c.value);
        // Painted first so the thumb's colour at its centre can be read from the composed frame as
        // the reference.
        Paint();
        const CRect before = slider->GetThumbRect();
        const std::uint32_t thumbCentre = Pixel(before.CenterPoint().x, before.CenterPoint().y);

        slider->SetMinProgress(c.min);
        slider->SetMaxProgress(c.max);
        EXPECT_EQ(slider->GetProgress(), c.kept) << c.what;
        const int room = 236 - 36;
        // Thumb moves: with the maximum raised, 4 goes from 20 + 200 = 220 to 20 + 200 * 3 / 4 =
        // 170. With the minimum lowered, 2 goes from 86 to 120. In every case the rects before and
        // after differ.
        const int x = 20 + room * (c.kept - c.min) / (c.max - c.min);
        EXPECT_EQ(slider->GetThumbRect(), CRect(x, 20, x + 36, 56)) << c.what;
        // The window shows the thumb at its new place, not where it was.
        Paint();
        const CRect after = slider->GetThumbRect();
        // After a full repaint the thumb's colour must be at the new centre and gone from the old
        // one. The second check relies on the track there differing from the thumb's centre
        // colour.
        EXPECT_EQ(Pixel(after.CenterPoint().x, after.CenterPoint().y), thumbCentre) << c.what;
        EXPECT_NE(Pixel(before.CenterPoint().x, before.CenterPoint().y), thumbCentre) << c.what;
        EXPECT_TRUE(dialog.notes.empty()) << c.what << ": a range change never notifies";
        // Removed so the next case's slider, with the same id, is the only one in the dialog.
        pm().RemoveControl(slider);
    }
}

TEST_F(ValuesTest, SpinBoxWrapsAtBothEndsAndBuildsTypedNumbers) {
    auto* spin = Add(new MSpinButton(&dialog, 50, CRect(10, 10, 80, 34)));
    spin->SetRange(1, 100);
    spin->SetControlFocus(TRUE);
    struct Step {
        int start;
        UINT key;
        int expected;
    };
    // Up at the maximum wraps to the minimum, and down at the minimum wraps to the maximum;
    // numeric-pad plus steps up like VK_UP.
    const Step steps[] = {
        {100, platform::VK_UP, 1}, {1, platform::VK_DOWN, 100}, {50, kVkAdd, 51},
        {99, platform::VK_UP, 100}, {2, platform::VK_DOWN, 1},
    };
    for (const Step& s : steps) {
        // The value is set before the notes are cleared, so only the key's own kNotifySpin, with
        // both parameters 0, is checked.
        spin->SetCurValue(s.start);
        dialog.notes.clear();
        spin->OnKeyDown(s.key, 1, 0);
        EXPECT_EQ(spin->GetCurValue(), s.expected) << s.start << " key " << s.key;
        EXPECT_EQ(NotesFrom(50), (std::vector<Note>{{50, kNotifySpin, 0, 0}}));
    }
    // Typing with the limit of three digits: the fourth digit starts a new number.
    spin->SetRange(0, 255);
    spin->SetCurValue(0);
    std::vector<int> typed;
    for (UINT key : {UINT('1'), UINT('2'), UINT(0x63), UINT('4')}) {  // 0x63: numeric-pad 3
        spin->OnKeyDown(key, 1, 0);
        typed.push_back(spin->GetCurValue());
    }
    // '1', '2' and numeric-pad 3 build 123; the fourth digit '4', past three digits, starts a new
    // number.
    EXPECT_EQ(typed, (std::vector<int>{1, 12, 123, 4}));
    // Beyond the maximum the typed number wraps to the minimum.
    spin->SetRange(1, 50);
    spin->SetCurValue(9);
    // Typing '9' after 9 makes 99, which is above the maximum 50, so the value wraps to the
    // minimum 1.
    spin->OnKeyDown('9', 1, 0);
    EXPECT_EQ(spin->GetCurValue(), 1);
    // Backspace drops the last digit down to 0; arrows left and right are swallowed.
    spin->SetRange(0, 255);
    spin->SetCurValue(123);
    std::vector<int> erased;
    for (int i = 0; i < 4; ++i) {
        spin->OnKeyDown(kVkBack, 1, 0);
        erased.push_back(spin->GetCurValue());
    }
    // The values run 123, 12, 1, 0, then 0 again: Backspace at 0 stays at 0.
    EXPECT_EQ(erased, (std::vector<int>{12, 1, 0, 0}));
    dialog.notes.clear();
    // VK_LEFT returns true, so the key is taken, yet it sends no note.
    EXPECT_TRUE(spin->OnKeyDown(platform::VK_LEFT, 1, 0));
    EXPECT_TRUE(dialog.notes.empty());
    // Without the focus the keys do nothing.
    spin->SetControlFocus(FALSE);
    spin->OnKeyDown(platform::VK_UP, 1, 0);
    // The value is still the 0 left by the Backspace steps.
    EXPECT_EQ(spin->GetCurValue(), 0);
}

TEST_F(ValuesTest, SpinArrowsStepTheValueAndWrap) {
    auto* spin = Add(new MSpinButton(&dialog, 51, CRect(10, 10, 90, 40)));
    spin->SetRange(0, 255);
    spin->SetCurValue(255);
    MControl* up = spin->GetControl(MSpinButton::kUpId);
    MControl* down = spin->GetControl(MSpinButton::kDownId);
    // GetControl finds the arrows by their ids; both must exist before their rects are read.
    ASSERT_NE(up, nullptr) << "the arrows are image buttons made by the factory";
    ASSERT_NE(down, nullptr);
    ASSERT_FALSE(up->GetRect().IsRectEmpty());
    // The up arrow ends 4 pixels inside the box's right edge, and the two arrows split the box's
    // height at y 25, midway between 10 and 40.
    EXPECT_EQ(up->GetRect().right, 90 - 4);
    EXPECT_EQ(up->GetRect().bottom, 25);
    EXPECT_EQ(down->GetRect().top, 25);
    // Clicks the arrow's centre with the fixture's hover, press and release.
    auto click = [&](MControl* arrow) {
        const CPoint c = arrow->GetRect().CenterPoint();
        Click(c.x, c.y);
    };
    // From 255, up wraps to 0, down wraps back to 255, and a second down steps to 254.
    click(up);
    EXPECT_EQ(spin->GetCurValue(), 0);
    click(down);
    EXPECT_EQ(spin->GetCurValue(), 255);
    click(down);
    EXPECT_EQ(spin->GetCurValue(), 254);
    const auto notes = NotesFrom(51);
    // The box sends one kNotifySpin for each of the three clicks.
    EXPECT_EQ(notes.size(), 3u);
    for (const Note& n : notes) EXPECT_EQ(n.code, kNotifySpin);
    EXPECT_TRUE(NotesFrom(MSpinButton::kUpId).empty()) << "the arrows' own clicks stay inside the box";
}

TEST_F(ValuesTest, LevelAndProgressClampAtBothEnds) {
    auto* level = Add(new MLevelCtrl(&dialog, 60, CRect(10, 10, 330, 40)));
    struct LevelCase {
        int given, kept;
    };
    // SetLevelValue clamps into 0..15: -3 keeps 0 and 99 keeps 15.
    for (const LevelCase& c : {LevelCase{-3, 0}, LevelCase{0, 0}, LevelCase{15, 15}, LevelCase{99, 15}}) {
        level->SetLevelValue(c.given);
        EXPECT_EQ(level->GetLevelValue(), c.kept) << c.given;
    }
    // Ends given in reverse order are swapped, and the level 15 left from before is clamped into
    // the new 1..5.
    level->SetRangeValue(5, 1);
    EXPECT_EQ(level->GetMinValue(), 1);
    EXPECT_EQ(level->GetMaxValue(), 5);
    EXPECT_EQ(level->GetLevelValue(), 5);
    // A release on the first and the last segment chooses the ends of the range.
    level->SetRangeValue(0, 15);
    // Segments 0 and 15 are the ends of 0..15; each release must end with a kNotifyClick carrying
    // the chosen value in wParam.
    for (int segment : {0, 15}) {
        const CPoint p = level->GetSegmentRect(segment).CenterPoint();
        Click(p.x, p.y);
        EXPECT_EQ(level->GetLevelValue(), segment);
        ASSERT_FALSE(NotesFrom(60).empty());
        EXPECT_EQ(NotesFrom(60).back(), (Note{60, kNotifyClick, static_cast<WPARAM>(segment), 0}));
    }

    auto* progress = Add(new MProgress(&dialog, 61, CRect(10, 60, 210, 80)));
    struct ProgressCase {
        int given, kept;
    };
    // Values are clamped into 0..100; the last case leaves the bar at 0 for the disabled check.
    for (const ProgressCase& c :
         {ProgressCase{150, 100}, ProgressCase{-5, 0}, ProgressCase{100, 100}, ProgressCase{0, 0}}) {
        progress->SetProgress(c.given);
        EXPECT_EQ(progress->GetProgress(), c.kept) << c.given;
    }
    progress->SetEnabled(FALSE);
    progress->SetProgress(40);
    EXPECT_EQ(progress->GetProgress(), 0) << "a disabled bar ignores new values";
    progress->SetEnabled(TRUE);
    progress->SetTitle(L"Load ");
    progress->SetProgress(100);
    // With the maximum 100, the shown text is the title and the value with a percent sign. After
    // SetMaxProgress(50) the same title shows the raw value 50 without one.
    EXPECT_EQ(progress->GetShownText(), CString(L"Load 100%"));
    progress->SetMaxProgress(50);
    progress->SetProgress(50);
    EXPECT_EQ(progress->GetShownText(), CString(L"Load 50"));
    // Running: every third tick adds one and the value wraps at the maximum.
    progress->SetRun(TRUE, 48);
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        progress->OnTimer();
        seen.push_back(progress->GetProgress());
    }
    // Ticks 3, 6 and 9 step the value: 48 becomes 49, then 49 + 1 = 50 reaches the maximum and
    // wraps to 0, then 1.
    EXPECT_EQ(seen, (std::vector<int>{48, 48, 49, 49, 49, 0, 0, 0, 1}));
}

TEST_F(ValuesTest, ScrollPositionStaysBetweenZeroAndTheRange) {
    auto* bar = Add(new CScrollVertical(&dialog, 70, CRect(300, 0, 307, 200)));
    // In this setup one row is 10 units, as ScrollRow(3) giving 30 shows, and the position runs
    // 0..1000.
    bar->SetScrollInfo(1000, 0, 100, 10);
    ASSERT_TRUE(bar->IsScrollable());
    EXPECT_EQ(bar->GetThumbRect().top, 0);
    // A step that moves nothing returns false and sends no note.
    EXPECT_FALSE(bar->ScrollRow(-1)) << "nothing above the top";
    EXPECT_TRUE(dialog.notes.empty());
    EXPECT_TRUE(bar->ScrollRow(3));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 30);
    // 1000 rows would reach 10000, so the position is clamped to 1000; the call still returns true
    // because it moved.
    EXPECT_TRUE(bar->ScrollRow(1000));
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    EXPECT_EQ(bar->GetThumbRect().bottom, 200) << "at the range the thumb touches the bottom";
    EXPECT_FALSE(bar->ScrollRow(1));
    // SetScrollCurrentPos clamps both ways and sends no note, even when it moves 1000 to 0.
    // SetScrollFinalPos then sends the third note checked below.
    bar->SetScrollCurrentPos(5000);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    bar->SetScrollCurrentPos(-20);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    bar->SetScrollFinalPos();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 1000);
    EXPECT_EQ(NotesFrom(70), (std::vector<Note>{{70, kNotifyScroll, 30, 0}, {70, kNotifyScroll, 1000, 0},
                                                 {70, kNotifyScroll, 1000, 0}}));
    // A thumb shorter than 100 pixels is lengthened to 100 on a long track.
    EXPECT_EQ(bar->GetThumbRect().Height(), 100);

    // A page that covers the range: no thumb to move, and clicks do nothing.
    auto* still = Add(new CScrollHorizontal(&dialog, 71, CRect(0, 250, 200, 257)));
    still->SetScrollInfo(100, 0, 200, 10);
    EXPECT_FALSE(still->IsScrollable());
    Paint();
    // The click at x 150 falls inside the bar and must neither notify nor move it.
    Click(150, 253);
    EXPECT_TRUE(NotesFrom(71).empty());
    EXPECT_EQ(still->GetScrollCurrentPos(), 0);
}

TEST_F(ValuesTest, FactoryMakesEveryClassByName) {
    const wchar_t* names[] = {L"MTabCtrl", L"MTabLayout", L"MSlider", L"MSpinButton", L"CSpinButton", L"MProgress",
                              L"MLevelCtrl", L"MPalette", L"CColorPalette", L"CColorSelect", L"CirclePalette"};
    // Every control gets id 300; each one is deleted right after its checks.
    UINT id = 300;
    for (const wchar_t* name : names) {
        // Each name is built once for the window form and once for the panel form, and both forms
        // must report that name as their class.
        for (ControlFactory::Which which : {ControlFactory::Window, ControlFactory::Panel}) {
            MControl* c = ControlFactory::Create(which, &dialog, name, id, CRect(0, 0, 100, 40), L"", 1, 1);
            const std::wstring wide(name);
            // The wide name is narrowed character by character for the failure message; the names
            // are plain ASCII.
            ASSERT_NE(c, nullptr) << std::string(wide.begin(), wide.end());
            EXPECT_EQ(std::wstring(c->GetClassNameW()), std::wstring(name));
            EXPECT_EQ(c->GetControlID(), id);
            delete c;
        }
    }
}

TEST_F(ValuesTest, RichSpinBoxStepsFromWhatItsFieldHolds) {
    auto* spin = Add(new CSpinButton(&dialog, 52, CRect(10, 10, 90, 40)));
    // Without SetRange the rich spin box starts with 0..100.
    EXPECT_EQ(spin->GetMinValue(), 0);
    EXPECT_EQ(spin->GetMaxValue(), 100);
    ASSERT_NE(spin->GetEdit(), nullptr) << "the number sits in a rich edit field";
    spin->SetCurValue(100);
    EXPECT_EQ(spin->GetEdit()->GetText(), CString(L"100"));
    spin->SetControlFocus(TRUE);
    spin->OnKeyDown(platform::VK_UP, 1, 0);
    EXPECT_EQ(spin->GetCurValue(), 0) << "wraps to the minimum";
    EXPECT_EQ(spin->GetEdit()->GetText(), CString(L"0"));
    // Typed into the field, the number is where the arrows step from.
    spin->GetEdit()->SetText(L"41");
    // The arrow steps from the field's 41, not from the stored 0, and writes 42 back into the
    // field.
    spin->OnKeyDown(platform::VK_UP, 1, 0);
    EXPECT_EQ(spin->GetCurValue(), 42);
    EXPECT_EQ(spin->GetEdit()->GetText(), CString(L"42"));
    spin->GetEdit()->SetText(L"abc");
    // Text that is no number is passed over: down steps from the stored 42 to 41.
    spin->OnKeyDown(platform::VK_DOWN, 1, 0);
    EXPECT_EQ(spin->GetCurValue(), 41);
    // One note per key; SetCurValue and SetText add none.
    EXPECT_EQ(NotesFrom(52).size(), 3u);
}
