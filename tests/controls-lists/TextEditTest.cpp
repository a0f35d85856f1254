// Text labels and edit boxes: the marked part of a label in its own colour and
// place, the edit box's grey tip, code 26 for every change typed into its
// editor, the text read while the editor is open, the button part, a read-only
// box, and the picture controls' notifications.
#include <algorithm>
#include <filesystem>
#include <string>

#include "CPhotoFrame.h"
#include "ControlFactory.h"
#include "ListFixtures.h"
#include "MEdit.h"
#include "MText.h"
#include "platform/window/Window.h"

using namespace liststest;
using namespace platform;

namespace {

// Horizontal extent and count of the matching pixels. minX starts very large and maxX at -1, so
// the first match sets both; with no match, count stays 0.
struct Span {
    int minX = 1 << 30;
    int maxX = -1;
    int count = 0;
};

// Columns holding pixels for which `match` is true, inside `r`.
template <typename Match>
Span Find(const Gdiplus::Bitmap& frame, CRect r, Match match) {
    Span s;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (match(frame.GetPixel(x, y) & 0xFFFFFF)) {
                s.minX = std::min(s.minX, x);
                s.maxX = std::max(s.maxX, x);
                ++s.count;
            }
    return s;
}

// Strong red with little green and blue: 0xFF0000 matches, 0xFF8080 does not.
bool Reddish(std::uint32_t c) { return ((c >> 16) & 0xFF) > 0x80 && ((c >> 8) & 0xFF) < 0x40 && (c & 0xFF) < 0x40; }
// All three channels are above 0x80, so pure white 0xFFFFFF matches.
bool Whitish(std::uint32_t c) { return ((c >> 16) & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && (c & 0xFF) > 0x80; }
// Nearly equal channels between 0x50 and 0xC0. A mid grey such as 0x808080 matches, while white
// (0xFF channels) and black fall outside the range.
bool Greyish(std::uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 0x50 && std::abs(r - g) < 12 && std::abs(g - b) < 12 && r < 0xC0;
}

class TextEdit : public DialogCase {};

}  // namespace

TEST_F(TextEdit, MarkTextIsDrawnInItsColourBetweenTheOtherParts) {
    auto* text = Add(new MText(&dialog, 38, CRect(20, 20, 320, 60), L"abcdef"));
    text->SetFont(L"", 24, 0);
    // A black background, so the plain parts' glyphs (found as whitish below) and the red mark
    // stand out against it.
    text->EnableTextBack(TRUE, Gdiplus::Color(0xFF000000));
    // "cd" is searched from index 0, which splits "abcdef" into the three parts checked next.
    text->SetMarkText(L"cd", Gdiplus::Color(0xFFFF0000), 0);
    MText::MarkLayout m;
    ASSERT_TRUE(text->LayoutMark(&m));
    EXPECT_EQ(m.first, L"ab");
    EXPECT_EQ(m.mark, L"cd");
    EXPECT_EQ(m.last, L"ef");
    EXPECT_GT(m.markX, m.firstX + 2);
    EXPECT_GT(m.lastX, m.markX + 2);
    ASSERT_TRUE(Paint());
    const auto& frame = *dialog.GetPaintManager().GetLastFrame();
    // The frame holds the whole dialog, so the search runs in the control's rect at x 20, and 20
    // is added to the layout's offsets below.
    const Span red = Find(frame, text->GetRect(), Reddish);
    const Span white = Find(frame, text->GetRect(), Whitish);
    ASSERT_GT(red.count, 10);
    ASSERT_GT(white.count, 10);
    // The mark starts 2 pixels after the first part's measured width and ends before the last part.
    EXPECT_GE(red.minX, 20 + m.markX);
    EXPECT_LT(red.maxX, 20 + m.lastX);
    // White pixels on both sides of the red run show that the first and last parts are drawn
    // around the mark.
    EXPECT_LT(white.minX, 20 + m.markX);
    EXPECT_GE(white.maxX, 20 + m.lastX);

    // A mark the title does not hold, or one searched from after it, draws the title plainly.
    for (int start : {0, 3}) {
        // Start 3 lies after "cd" at index 2, so searching from there finds nothing, just like the
        // absent "xy".
        text->SetMarkText(start == 0 ? L"xy" : L"cd", Gdiplus::Color(0xFFFF0000), start);
        EXPECT_FALSE(text->LayoutMark(&m));
        ASSERT_TRUE(Paint());
        EXPECT_EQ(Find(*dialog.GetPaintManager().GetLastFrame(), text->GetRect(), Reddish).count, 0) << start;
    }
}

// A second EnableTextBack while the background is already on keeps the first colour, red. The
// pixel at the box's middle, (60, 30), shows it.
TEST_F(TextEdit, TextBackKeepsTheFirstColourWhileItStaysOn) {
    auto* text = Add(new MText(&dialog, 38, CRect(20, 20, 120, 40), L""));
    text->EnableTextBack(TRUE, Gdiplus::Color(0xFFFF0000));
    text->EnableTextBack(TRUE, Gdiplus::Color(0xFF0000FF));
    EXPECT_EQ(text->GetTextBackColor().GetValue(), 0xFFFF0000u);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Pixel(60, 30), 0xFF0000u);
}

TEST_F(TextEdit, TipShowsGreyWhileEmptyAndReadOnlyNeverEdits) {
    auto* edit = Add(new MEdit(&dialog, 240, CRect(20, 20, 220, 50), L""));
    edit->SetImage(L"img_edit.png", 4);
    edit->SetTipInfo(L"Type a name");
    ASSERT_TRUE(Paint());
    const auto& frame = *dialog.GetPaintManager().GetLastFrame();
    EXPECT_GT(Find(frame, edit->GetRect(), Greyish).count, 20);
    edit->SetEditText(L"Name");
    edit->UpdateControl(TRUE, FALSE);
    ASSERT_TRUE(Paint());
    // The set text replaces the grey tip and is drawn whitish.
    EXPECT_GT(Find(*dialog.GetPaintManager().GetLastFrame(), edit->GetRect(), Whitish).count, 20);

    auto* locked = Add(new MEdit(&dialog, 241, CRect(20, 60, 220, 90), L"fixed"));
    locked->SetReadOnly(TRUE);
    // Notes from earlier steps are dropped, so only the click on the locked box is counted.
    dialog.notes.clear();
    Mouse(dialog, WM_MOUSEMOVE, 50, 75);
    Mouse(dialog, WM_LBUTTONDOWN, 50, 75, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 50, 75);
    // Even focusing it directly opens no editor on a read-only box.
    locked->SetControlFocus(TRUE);
    EXPECT_EQ(locked->GetEditWindow(), nullptr);
    EXPECT_FALSE(locked->IsEditFocused());
    EXPECT_TRUE(NotesWithCode(kNotifyEditOpened).empty());
    // The click still reports one press, but no editor-opened note.
    EXPECT_EQ(NotesWithCode(kNotifyPress).size(), 1u);
}

TEST_F(TextEdit, EveryChangeNotifiesAndIsReadableWhileTheEditorIsOpen) {
    // The editor is a native text field. Without that window class there is nothing to open, so
    // the test is skipped.
    if (!HaveEditClass()) GTEST_SKIP() << "no native Edit class on this platform layer yet";
    auto* edit = Add(new MEdit(&dialog, 240, CRect(20, 20, 220, 50), L""));
    edit->SetTipInfo(L"tip");
    Mouse(dialog, WM_MOUSEMOVE, 50, 35);
    Mouse(dialog, WM_LBUTTONDOWN, 50, 35, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 50, 35);
    ASSERT_NE(edit->GetEditWindow(), nullptr);
    ASSERT_TRUE(edit->GetEditWindow()->IsShown());
    EXPECT_EQ(NotesWithCode(kNotifyEditOpened).size(), 1u);
    HWND field = edit->GetEditWindow()->GetSafeHwnd();
    // Typed characters reach the field through its window procedure.
    for (wchar_t ch : {L'a', L'b', L'c'}) SendMessageW(field, WM_CHAR, ch, 1);
    // Lets any posted change notes arrive before counting them: one per character, three in all.
    PumpFor(50);
    EXPECT_EQ(NotesWithCode(kNotifyEditChanged).size(), 3u);
    // A text set by the program is one change more.
    SetWindowTextW(field, L"abcd");
    EXPECT_TRUE(PumpUntil([&] { return NotesWithCode(kNotifyEditChanged).size() == 4; }, 1000));
    SendMessageW(field, WM_CHAR, 8, 1);  // Backspace
    PumpFor(50);
    EXPECT_EQ(NotesWithCode(kNotifyEditChanged).size(), 5u);
    // Backspace turns "abcd" into "abc", and both the editor's text and the box's title follow it
    // while the editor stays open.
    EXPECT_EQ(edit->GetEditText(), L"abc");
    EXPECT_EQ(edit->GetTitleEx(), L"abc");
    EXPECT_TRUE(edit->GetEditWindow()->IsShown());
    // Reading the title through GetControlTitle closes the editor first.
    EXPECT_EQ(edit->GetControlTitle(), L"abc");
    EXPECT_FALSE(edit->GetEditWindow()->IsShown());
    EXPECT_EQ(NotesWithCode(kNotifyEditClosed).size(), 1u);
}

// A number field whose owner clamps what is typed and writes the clamped value
// back while the editor is still open (the lighting page's red, green and blue
// fields): the field must keep the written value, not what was typed.
class ClampingDialog : public TestDialog {
public:
    // Records the note first. Then, on each change, it parses the field's digits (an empty field
    // counts as 0) and writes "255" back when the value is above 255.
    LRESULT OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) override {
        TestDialog::OnMessage(id, code, w, l);
        if (code == kNotifyEditChanged && field) {
            const CString typed = field->GetEditText();
            const int value = typed.empty() ? 0 : std::stoi(std::wstring(typed));
            if (value > 255) field->SetTitle(L"255");
        }
        return 0;
    }
    // Set by the test after the box is made; until then, changes are only recorded.
    MEdit* field = nullptr;
};

TEST(NumberField, ValueWrittenBackWhileEditingIsWhatTheFieldKeeps) {
    // Sets the same program directory as DialogCase, because this test builds its own dialog
    // class.
    Manager::SetProgramDir(CString(std::filesystem::path(KEYLOFT_RUNTIME_DIR "/").wstring()));
    ClampingDialog dialog;
    ASSERT_NE(dialog.Open(CRect(0, 0, 300, 120)), nullptr);
    platform::WNDCLASSEXW cls;
    if (!platform::GetClassInfoExW(nullptr, L"Edit", &cls)) GTEST_SKIP() << "no native Edit class";
    auto* edit = new MEdit(&dialog, 119, CRect(20, 20, 80, 44), L"0");
    dialog.GetPaintManager().AddControl(edit, 1);
    edit->SetNumberOnly(TRUE);
    edit->SetLimitText(3);
    dialog.field = edit;
    Mouse(dialog, WM_MOUSEMOVE, 50, 30);
    Mouse(dialog, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 50, 30);
    ASSERT_TRUE(edit->GetEditWindow() && edit->GetEditWindow()->IsShown());
    HWND field = edit->GetEditWindow()->GetSafeHwnd();
    SendMessageW(field, WM_CHAR, 8, 1);  // Backspace: the field is empty
    // Typing 3, 0 and 0 gives 3, 30 and then 300. 300 is above 255, so the owner writes "255" back
    // during that last change.
    for (wchar_t ch : {L'3', L'0', L'0'}) SendMessageW(field, WM_CHAR, ch, 1);
    PumpFor(50);
    // The owner's write-back is what the open editor holds and what the box shows.
    EXPECT_EQ(edit->GetEditText(), L"255");
    EXPECT_EQ(edit->GetTitleEx(), L"255");
    auto changes = [&] {
        int n = 0;
        for (const Note& note : dialog.notes) n += note.code == kNotifyEditChanged ? 1 : 0;
        return n;
    };
    EXPECT_EQ(changes(), 4) << "one change per key the user pressed, none for the write-back";
    // Closing the editor keeps it.
    edit->HideEditor();
    EXPECT_EQ(edit->GetTitleEx(), L"255");

    // A title the program writes while the editor is open replaces the typed text.
    Mouse(dialog, WM_LBUTTONDOWN, 50, 30, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 50, 30);
    ASSERT_TRUE(edit->GetEditWindow()->IsShown());
    SendMessageW(field, WM_CHAR, 8, 1);
    SendMessageW(field, WM_CHAR, L'7', 1);
    // The program's title replaces whatever the keys before it left in the open editor.
    edit->SetTitle(L"12");
    EXPECT_EQ(edit->GetEditText(), L"12");
    SendMessageW(field, WM_CHAR, L'4', 1);  // typing goes on after the written text
    PumpFor(20);
    EXPECT_EQ(edit->GetEditText(), L"124");
    // 124 is within 255, so the owner's clamp leaves it alone, and GetControlTitle returns it as
    // it closes the editor.
    EXPECT_EQ(edit->GetControlTitle(), L"124");
}

TEST_F(TextEdit, ButtonPartClosesTheEditorWithCodeNine) {
    if (!HaveEditClass()) GTEST_SKIP() << "no native Edit class on this platform layer yet";
    auto* edit = Add(new MEdit(&dialog, 250, CRect(20, 20, 220, 50), L"1"));
    // The icon image gives the box a button rectangle here, and the next line requires it to be
    // non-empty.
    edit->SetIconImage(L"btn_record_del.png", 4);
    const CRect button = edit->GetButtonRect();
    ASSERT_FALSE(button.IsRectEmpty());
    Mouse(dialog, WM_MOUSEMOVE, 40, 35);
    Mouse(dialog, WM_LBUTTONDOWN, 40, 35, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 40, 35);
    ASSERT_TRUE(edit->GetEditWindow() && edit->GetEditWindow()->IsShown());
    // Only the notes from the press and release on the button are kept.
    dialog.notes.clear();
    const CPoint p = button.CenterPoint();
    Mouse(dialog, WM_MOUSEMOVE, p.x, p.y);
    // On the press, before any release, the editor closes first, so editor-closed comes before the
    // button-part note.
    Mouse(dialog, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    EXPECT_FALSE(edit->GetEditWindow()->IsShown());
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{250, kNotifyEditClosed, 0, 0}, {250, kNotifyButtonPart, 0, 0}}));
    Mouse(dialog, WM_LBUTTONUP, p.x, p.y);
    EXPECT_EQ(NotesWithCode(kNotifyEditButtonUp).size(), 1u);
    // The button's release is reported with its own code, and no ordinary press of the box is
    // noted.
    EXPECT_TRUE(NotesWithCode(kNotifyPress).empty());
}

TEST_F(TextEdit, PhotoFrameNotifiesPressAndReleaseInside) {
    Add(new CPhotoFrame(&dialog, 70, CRect(20, 20, 100, 100)));
    Mouse(dialog, WM_MOUSEMOVE, 50, 50);
    Mouse(dialog, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 50, 50);
    // The second press drags out to (150, 150), outside the 80 by 80 frame, and releases there, so
    // only a press is noted, with no click.
    Mouse(dialog, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(dialog, WM_MOUSEMOVE, 150, 150, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 150, 150);
    EXPECT_EQ(dialog.notes,
              (std::vector<Note>{{70, kNotifyPress, 0, 0}, {70, kNotifyClick, 0, 0}, {70, kNotifyPress, 0, 0}}));
}

TEST_F(TextEdit, SliderPictureRevealsStepByStepAndStops) {
    auto* pic = Add(new CSliderPicture(&dialog, 71, CRect(20, 20, 220, 70)));
    pic->SetImage(L"logo_app_256.png", 1);
    struct Case {
        SLIDER_MODE mode;
        int start, afterTen, end;
    } cases[] = {{SLIDER_MODE_LEFT_TO_RIGHT, 0, 20, 200},
                 {SLIDER_MODE_RIGHT_TO_LEFT, 200, 180, 0},
                 {SLIDER_MODE_TOP_TO_BOTTOM, 0, 10, 50}};  // one hundredth of 50 is less than a pixel: 1
    // Each tick moves the reveal by a hundredth of the picture's extent, at least 1 pixel. 200/100
    // = 2 per tick gives 20 after ten ticks across, and 50 rows give 1 per tick, so 10 after ten
    // ticks down.
    for (const Case& c : cases) {
        pic->SetRun(TRUE, c.mode);
        EXPECT_EQ(pic->GetRevealPosition(), c.start);
        for (int i = 0; i < 10; ++i) pic->OnControlTimer();
        EXPECT_EQ(pic->GetRevealPosition(), c.afterTen) << c.mode;
        int ticks = 0;
        // Ticks until the picture stops itself at the far edge. The cap of 1000 stops a picture
        // that never stops from hanging the test.
        while (pic->IsRun() && ticks < 1000) {
            pic->OnControlTimer();
            ++ticks;
        }
        EXPECT_FALSE(pic->IsRun());
        EXPECT_EQ(pic->GetRevealPosition(), c.end) << c.mode;
        // Stopped again so the next case starts from its own starting position.
        pic->SetRun(FALSE, c.mode);
    }
    // A disabled picture does not start.
    pic->SetControlEnabled(FALSE);
    pic->SetRun(TRUE, SLIDER_MODE_LEFT_TO_RIGHT);
    EXPECT_FALSE(pic->IsRun());
}

TEST_F(TextEdit, SpaceOnAFocusedBoxWithoutItsEditorPressesAndClicks) {
    auto* edit = Add(new MEdit(&dialog, 242, CRect(20, 20, 220, 50), L"x"));
    edit->SetReadOnly(TRUE);  // focused, but no editor takes the keys
    dialog.GetPaintManager().SetFocusControl(edit);
    SendMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{242, kNotifyPress, 0, 0}, {242, kNotifyClick, 0, 0}}));
}

TEST(ControlFactoryNames, EveryClassOfThisFamilyIsMadeByName) {
    struct Case {
        const wchar_t* name;
        ControlFactory::Which which;
    } cases[] = {{L"DListBox", ControlFactory::Panel},  {L"MListBox", ControlFactory::Window},
                 {L"MComboBox", ControlFactory::Window}, {L"CComboBoxList", ControlFactory::Window},
                 {L"MText", ControlFactory::Window},     {L"CArea", ControlFactory::Window},
                 {L"MEdit", ControlFactory::Window},     {L"MRichEdit", ControlFactory::Window},
                 {L"MEditEx", ControlFactory::Window},   {L"CPhotoFrame", ControlFactory::Window},
                 {L"CSliderPicture", ControlFactory::Window}};
    // Each name is made through the factory with no parent and must come back with that exact
    // class name, so a name mapped to the wrong class fails too.
    for (const Case& c : cases) {
        // unique_ptr owns the control, since no dialog holds it here.
        std::unique_ptr<MControl> made(
            ControlFactory::Create(c.which, nullptr, c.name, 5, CRect(0, 0, 100, 40), L"title", 1, 1));
        ASSERT_NE(made, nullptr) << std::wstring(c.name).size();
        EXPECT_EQ(std::wstring(made->GetClassNameW()), std::wstring(c.name));
    }
}
