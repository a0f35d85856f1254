// The windowless rich edit: the text model with selection, undo and redo, its
// refusals (read-only, limit), lines at a layout width, the clipboard, streaming
// as RTF, and the rich edit control taking characters and menu commands.
#include <filesystem>
#include <map>

#include "ListFixtures.h"
#include "MRichEdit.h"
#include "MenuItem.h"
#include "MenuWnd.h"
#include "platform/richtext/RichText.h"
#include "platform/window/Window.h"

using namespace liststest;
using namespace platform;
namespace RT = platform::richtext;

// Makes one edit, undoes it and redoes it, then checks the helpers that read the selection and
// ranges.
TEST(RichText, EditsUndoAndRedoWithTheSelection) {
    RT::RichText t;
    t.SetText(L"hello world");
    // Setting the text is not an edit, so there is nothing to undo yet and the modify flag stays
    // clear.
    EXPECT_FALSE(t.CanUndo());
    EXPECT_FALSE(t.GetModify());
    t.SetSel(6, 11);
    EXPECT_EQ(t.GetSelText(), L"world");
    ASSERT_TRUE(t.ReplaceSel(L"there"));
    EXPECT_EQ(t.GetText(), L"hello there");
    EXPECT_TRUE(t.GetModify());
    ASSERT_TRUE(t.Undo());
    EXPECT_EQ(t.GetText(), L"hello world");
    ASSERT_TRUE(t.Redo());
    EXPECT_EQ(t.GetText(), L"hello there");
    // An end of -1 selects up to the end of the text.
    t.SetSel(0, -1);
    EXPECT_EQ(t.GetSelText(), L"hello there");
    // Clearing the selection collapses it at the end of the text. For the 11 characters of "hello
    // there" that is 11, not 0.
    t.SetSelNone();
    int s = -1, e = -1;
    t.GetSel(&s, &e);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(e, 11);
    EXPECT_EQ(t.GetTextRange(0, 5), L"hello");
    // An end past the text is clipped rather than refused, so 6..100 gives the five characters
    // from index 6.
    EXPECT_EQ(t.GetTextRange(6, 100), L"there");
}

// The limit counts the whole text. 3 + 2 = 5 still fits, and after that any further character is
// refused, whether appended or typed.
TEST(RichText, ReadOnlyAndLimitRefuseWithoutChangingTheText) {
    RT::RichText t;
    t.SetText(L"abc");
    t.SetLimitText(5);
    EXPECT_TRUE(t.AppendText(L"de"));
    EXPECT_FALSE(t.AppendText(L"f"));
    EXPECT_FALSE(t.Char(L'g'));
    t.SetSel(0, 1);
    EXPECT_TRUE(t.Char(L'X'));  // replacing one character keeps within the limit
    EXPECT_EQ(t.GetText(), L"Xbcde");
    t.SetReadOnly(true);
    t.SetSel(0, -1);
    // Read-only refuses every change, even an empty replacement or Backspace (character 8). Copy
    // changes nothing, so it stays allowed.
    EXPECT_FALSE(t.ReplaceSel(L""));
    EXPECT_FALSE(t.Char(8));
    EXPECT_FALSE(t.CanExecute(RT::kCut));
    EXPECT_FALSE(t.CanExecute(RT::kPaste));
    EXPECT_TRUE(t.CanExecute(RT::kCopy));
    EXPECT_EQ(t.GetText(), L"Xbcde");
}

TEST(RichText, LinesFollowParagraphsAndTheLayoutWidth) {
    RT::RichText t;
    t.SetText(L"one\rtwo\rthree");
    EXPECT_EQ(t.GetLineCount(), 3);
    EXPECT_EQ(t.LineIndex(1), 4);
    EXPECT_EQ(t.LineIndex(2), 8);
    EXPECT_EQ(t.LineIndex(3), -1);
    EXPECT_EQ(t.LineFromChar(9), 2);
    // Index 5 falls inside "two", whose length is 3.
    EXPECT_EQ(t.LineLength(5), 3);
    EXPECT_EQ(t.GetLine(2), L"three");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Character 4 starts the second paragraph, so its position lies lower than character 0's.
    ASSERT_TRUE(t.PosFromChar(0, &x0, &y0));
    ASSERT_TRUE(t.PosFromChar(4, &x1, &y1));
    EXPECT_GT(y1, y0);
    // A narrow layout wraps one long paragraph into several lines.
    t.SetText(L"alpha beta gamma delta epsilon zeta eta theta");
    t.SetLayoutWidth(60);
    EXPECT_GT(t.GetLineCount(), 3);
    // Widening again rewraps the same text onto one line, so the line count follows the current
    // width, not the earlier one.
    t.SetLayoutWidth(2000);
    EXPECT_EQ(t.GetLineCount(), 1);
}

// Copy puts only the selection 5..9, "{me}", on the clipboard. Paste then inserts it at b's caret,
// between the brackets.
TEST(RichText, ClipboardAndRtfCarryTheText) {
    RT::RichText a;
    a.SetText(L"copy {me} \x4E2D\x6587");
    a.SetSel(5, 9);
    ASSERT_TRUE(a.Copy());
    RT::RichText b;
    b.SetText(L"[]");
    b.SetSel(1, 1);
    ASSERT_TRUE(b.CanPaste());
    ASSERT_TRUE(b.Paste());
    EXPECT_EQ(b.GetText(), L"[{me}]");

    // The output must begin with the RTF header. Reading it back must give the same text, braces
    // and non-Latin characters included.
    const std::string rtf = a.StreamOut(RT::kStreamRtf);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    RT::RichText c;
    ASSERT_TRUE(c.StreamIn(RT::kStreamRtf, rtf));
    EXPECT_EQ(c.GetText(), a.GetText());
    // Damaged documents are refused and leave the text as it was.
    for (const char* bad : {"not rtf", "{\\rtf1 \\'zz}", "{\\rtf1 \\u99999999999999 }"}) {
        EXPECT_FALSE(c.StreamIn(RT::kStreamRtf, bad)) << bad;
        EXPECT_EQ(c.GetText(), a.GetText()) << bad;
    }
    ASSERT_TRUE(c.StreamIn(RT::kStreamRtf, "{\\rtf1{\\fonttbl{\\f0 Arial;}}a\\'e9\\par b\\u20013?}"));
    EXPECT_EQ(c.GetText(), L"a\x00E9\rb\x4E2D");
    ASSERT_TRUE(c.StreamIn(RT::kStreamRtf, rtf));
    // The file goes to the temporary directory, and the test removes it once the load has been
    // compared.
    const std::wstring path = (std::filesystem::temp_directory_path() / "keyloft-richtext.rtf").wstring();
    ASSERT_TRUE(a.SaveRtf(path));
    RT::RichText d;
    ASSERT_TRUE(d.LoadRtf(path));
    EXPECT_EQ(d.GetText(), a.GetText());
    std::filesystem::remove(path);
}

namespace {
// Uses DialogCase's shown 420 by 320 dialog unchanged; the name only groups the tests.
class RichEdit : public DialogCase {};
}  // namespace

TEST_F(RichEdit, TakesCharactersOnlyWhileFocusedAndRunsMenuCommands) {
    auto* edit = Add(new MRichEdit(&dialog, 300, CRect(20, 20, 300, 120), L"ab"));
    // White text, so the lit-pixel count after Paint can find the glyphs by their blue channel
    // alone.
    edit->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // No control has focus before the click, so this character changes nothing.
    SendMessageW(dialog.GetSafeHwnd(), WM_CHAR, 'x', 1);
    EXPECT_EQ(edit->GetText(), L"ab");  // not focused yet
    Mouse(dialog, WM_MOUSEMOVE, 200, 40);
    Mouse(dialog, WM_LBUTTONDOWN, 200, 40, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 200, 40);
    // Move, press and release over the box give exactly one press note and one click note, and
    // leave the box focused.
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{300, kNotifyPress, 0, 0}, {300, kNotifyClick, 0, 0}}));
    ASSERT_TRUE(edit->IsFocused());
    for (wchar_t ch : {L'c', L'd'}) SendMessageW(dialog.GetSafeHwnd(), WM_CHAR, ch, 1);
    EXPECT_EQ(edit->GetText(), L"abcd");
    // The menu's choices arrive as the menu message with the command in l.
    EXPECT_FALSE(edit->Services().CanExecute(RT::kCut));  // nothing selected
    SendMessageW(dialog.GetSafeHwnd(), MRichEdit::kMenuMessage, 0, RT::kSelectAll);
    EXPECT_EQ(edit->GetSelText(), L"abcd");
    SendMessageW(dialog.GetSafeHwnd(), MRichEdit::kMenuMessage, 0, RT::kCut);
    EXPECT_EQ(edit->GetText(), L"");
    // Undo brings back the cut text, so the cut went through the undo history.
    SendMessageW(dialog.GetSafeHwnd(), MRichEdit::kMenuMessage, 0, RT::kUndo);
    EXPECT_EQ(edit->GetText(), L"abcd");
    ASSERT_TRUE(Paint());
    int lit = 0;
    // Counts the pixels in the top-left 100 by 30 of the box whose blue channel is above 0xA0.
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 120; ++x)
            if ((Pixel(x, y) & 0xFF) > 0xA0) ++lit;
    EXPECT_GT(lit, 10);  // the text is drawn
}

// With one line and no wrapping, typing far past 40 pixels has to scroll sideways.
// KeepCaretVisible takes the visible width.
TEST(RichText, OneLineScrollsSidewaysToKeepTheCaretInSight) {
    RT::RichText t;
    t.SetMultiLine(false);
    t.SetWordWrap(false);
    t.SetText(L"");
    for (wchar_t ch : std::wstring(L"a long line that is much wider than forty pixels")) ASSERT_TRUE(t.Char(ch));
    t.KeepCaretVisible(40);
    // The caret at the end of the 48-character line lies more than 100 pixels in, so the scroll
    // exceeds 100.
    EXPECT_GT(t.GetScrollX(), 100);
    int x = 0, y = 0;
    // Positions are given after the scroll, so the end character lands within the 0..40 view.
    ASSERT_TRUE(t.PosFromChar(t.GetTextLength(), &x, &y));
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 40);
    // With the caret back at the start, the scroll returns to 0 and the point (1, 2) maps to
    // character 0.
    t.SetSel(0, 0);
    t.KeepCaretVisible(40);
    EXPECT_EQ(t.GetScrollX(), 0);
    EXPECT_EQ(t.CharFromPos(1, 2), 0);
}

TEST_F(RichEdit, ContextMenuOffersOnlyWhatIsPossible) {
    auto* edit = Add(new MRichEdit(&dialog, 300, CRect(20, 20, 300, 120), L"abc"));
    dialog.GetPaintManager().SetFocusControl(edit);
    struct Case {
        bool readOnly;
        bool selection;
        std::map<int, bool> enabled;  // undo, cut, copy, paste, clear, select all, redo
    } cases[] = {
        {false, true, {{101, false}, {102, true}, {103, true}, {104, true}, {105, true}, {106, true}, {107, false}}},
        {false, false, {{101, false}, {102, false}, {103, false}, {104, true}, {105, false}, {106, true}, {107, false}}},
        {true, true, {{101, false}, {102, false}, {103, true}, {104, false}, {105, false}, {106, true}, {107, false}}},
    };
    // Each case sets read-only and the selection, then opens the real menu and reads whether each
    // item is enabled.
    for (const Case& c : cases) {
        edit->SetReadOnly(c.readOnly ? TRUE : FALSE);
        if (c.selection) edit->SetSel(0, 2);
        else edit->SetSelNone();
        std::map<int, bool> seen;
        // Runs inside the menu's own message loop, once the menu is up.
        PostWindowTask(dialog.GetSafeHwnd(), [&] {
            // The menu is found by its window title and mapped back to its wrapper object. Without
            // such a window, seen stays empty and the comparison fails.
            auto* menu = dynamic_cast<MenuWnd*>(MWindow::FromHandle(FindWindowW(nullptr, L"Menu Window")));
            if (!menu) return;
            // Items missing from the menu are left out of seen, so the comparison also checks that
            // all seven ids are present.
            for (int id = 101; id <= 107; ++id)
                if (auto* item = menu->GetItem(static_cast<UINT>(id))) seen[id] = item->IsEnabled() != 0;
            menu->CloseWindow();
        });
        // The posted task must have run and closed the menu before this returns, for seen to be
        // filled.
        edit->ShowContextMenu(CPoint(60, 60));
        EXPECT_EQ(seen, c.enabled) << c.readOnly << c.selection;
    }
}
