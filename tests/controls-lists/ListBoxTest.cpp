// The scrolling lists: where rows go when inserted, what a delete leaves
// selected, scrolling by wheel and by the bar (read back from the drawn frame),
// the rename editor's place over a scrolled row, and which renames notify.
#include <string>

#include "CEditWindow.h"
#include "DListBox.h"
#include "ListFixtures.h"
#include "MPanel.h"
#include "platform/window/Window.h"

using namespace liststest;
using namespace platform;

namespace {

std::vector<std::wstring> Rows(ListBoxBase& list) {
    std::vector<std::wstring> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i));
    return out;
}

class ListBox : public DialogCase {
protected:
    DListBox* MakeList(int rows, CRect rect = CRect(20, 20, 260, 148)) {
        auto* list = Add(new DListBox(&dialog, 67, rect));
        for (int i = 0; i < rows; ++i) list->AddString((L"row " + std::to_wstring(i)).c_str(), 0);
        return list;
    }
};

}  // namespace

TEST_F(ListBox, InsertPlacesRowsAndKeepsTheSelectionOnItsRow) {
    struct Case {
        int index;
        int answer;
        std::vector<std::wstring> rows;
        int selectionAfter;  // row 1 ("b") was selected
    } cases[] = {
        {0, 3, {L"new", L"a", L"b", L"c"}, 2},
        {1, 3, {L"a", L"new", L"b", L"c"}, 2},
        {2, 3, {L"a", L"b", L"new", L"c"}, 1},
        {-1, 3, {L"a", L"b", L"c", L"new"}, 1},
        {3, -1, {L"a", L"b", L"c"}, 1},  // past the end is refused, not appended
        {5, -1, {L"a", L"b", L"c"}, 1},
        {-2, -1, {L"a", L"b", L"c"}, 1},
    };
    for (const Case& c : cases) {
        DListBox list(&dialog, 1, CRect(0, 0, 200, 200));
        for (const wchar_t* t : {L"a", L"b", L"c"}) list.AddString(t, 0);
        list.SetCurSel(1);
        EXPECT_EQ(list.InsertString(c.index, L"new", 0, 7), c.answer) << c.index;
        EXPECT_EQ(Rows(list), c.rows) << c.index;
        EXPECT_EQ(list.GetCurSel(), c.selectionAfter) << c.index;
        EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"b") << c.index;
    }
    DListBox empty(&dialog, 2, CRect(0, 0, 200, 200));
    EXPECT_EQ(empty.InsertString(0, L"first", 0, 0), 0);
    EXPECT_EQ(Rows(empty), std::vector<std::wstring>{L"first"});
}

TEST_F(ListBox, AddStringShowsTheEndAndAddItemTheTop) {
    DListBox* list = MakeList(12);  // 12 x 32 rows in 128 pixels
    ASSERT_NE(list->GetScrollVertical(), nullptr);
    EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
    EXPECT_EQ(list->GetScrollRangeValue(), 12 * 32);
    EXPECT_EQ(list->GetScrollOffset(), 12 * 32 - 128);
    list->AddItem(L"tail", 0);
    EXPECT_EQ(list->GetScrollOffset(), 0);
    EXPECT_EQ(list->GetItemText(12), L"tail");
}

TEST_F(ListBox, DeletingTheSelectedRowClearsTheSelectionAndShrinksTheRange) {
    DListBox* list = MakeList(5);
    list->SetCurSel(2);
    EXPECT_EQ(list->DeleteItem(2), 1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCurData(), 0);
    EXPECT_EQ(Rows(*list), (std::vector<std::wstring>{L"row 0", L"row 1", L"row 3", L"row 4"}));
    EXPECT_EQ(list->GetScrollRangeValue(), 4 * 32);
    EXPECT_FALSE(list->GetScrollVertical()->IsVisible());  // 128 pixels hold 4 rows exactly
    EXPECT_EQ(list->DeleteItem(4), 0);
    EXPECT_EQ(list->DeleteItem(-1), 0);
    // The selected row is painted in the selection colour; after the delete no row is.
    list->SetCurSel(0);
    ASSERT_TRUE(Paint());
    const std::uint32_t select = Manager::GetSelectColor().GetValue() & 0xFFFFFF;
    EXPECT_EQ(Pixel(200, 20 + 16), select);
    list->DeleteItem(0);
    ASSERT_TRUE(Paint());
    EXPECT_NE(Pixel(200, 20 + 16), select);
}

TEST_F(ListBox, WheelAndBarScrollTheDrawnRows) {
    DListBox* list = MakeList(20);
    list->SetScrollPosition(0);
    const std::uint32_t select = Manager::GetSelectColor().GetValue() & 0xFFFFFF;
    list->SetCurSel(3);  // rows 96..128 of the content
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Pixel(200, 20 + 3 * 32 + 16), select);

    // One notch down moves the bar 10 steps: (640 - 128) * 10 / 640 = 8 pixels.
    Mouse(dialog, WM_MOUSEMOVE, 100, 60);
    SendMessageW(dialog.GetSafeHwnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-WHEEL_DELTA)) << 16,
                 MAKELPARAM(100, 60));
    EXPECT_EQ(list->GetScrollPosition(), 10);
    EXPECT_EQ(list->GetScrollOffset(), 8);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Pixel(200, 20 + 3 * 32 + 16 - 8), select);
    EXPECT_NE(Pixel(200, 20 + 3 * 32 + 32 - 4), select);  // the row's old bottom is free now
    EXPECT_EQ(list->RowAtPoint(CPoint(100, 20 + 3 * 32 - 8 + 1)), 3);

    // The bar at its end shows the last rows: offset 512, row 19 at the bottom.
    auto* bar = list->GetScrollVertical();
    ASSERT_NE(bar, nullptr);
    bar->SetScrollPos(bar->GetScrollRange());
    list->OnMessage(1, kNotifyScroll, static_cast<WPARAM>(bar->GetScrollRange()), 0);
    EXPECT_EQ(list->GetScrollOffset(), 512);
    list->SetCurSel(19);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Pixel(200, 148 - 16), select);
    EXPECT_EQ(list->RowAtPoint(CPoint(100, 147)), 19);
    EXPECT_EQ(list->RowAtPoint(CPoint(100, 21)), 16);
    // The wheel stops at the end of the range.
    EXPECT_FALSE(list->OnControlScroll(1, 1, CPoint(100, 60)));
}

TEST_F(ListBox, PressSelectsRightClickOnEmptyClearsAndNotifies) {
    DListBox* list = MakeList(2);  // rows end at y = 84
    Mouse(dialog, WM_MOUSEMOVE, 100, 20 + 40);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 60, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 100, 60);
    EXPECT_EQ(list->GetCurSel(), 1);
    Mouse(dialog, WM_MOUSEMOVE, 100, 120);
    Mouse(dialog, WM_RBUTTONDOWN, 100, 120, MK_RBUTTON);
    Mouse(dialog, WM_RBUTTONUP, 100, 120);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{67, kNotifyPress, 1, 0},
                                               {67, kNotifyClick, 1, 0},
                                               {67, kNotifyRightClick, static_cast<WPARAM>(-1), 0}}));
}

TEST_F(ListBox, EditorOpensOverTheScrolledRow) {
    DListBox* list = MakeList(20);
    list->EnableShowEdit(TRUE);
    list->SetFontWidth(14);
    list->SetScrollPosition(100);  // offset (640 - 128) * 100 / 640 = 80
    ASSERT_EQ(list->GetScrollOffset(), 80);
    list->SetCurSel(4);  // content top 128, shown at 20 + 128 - 80 = 68
    // Font size 14 in a 32-pixel row: top + (32 - 20) / 2 - 1, 20 high; x from 50 to right - 10 - 7 (bar).
    EXPECT_EQ(list->EditRectForRow(4), CRect(20 + 50, 68 + 5, 260 - 7 - 10, 68 + 5 + 20));
    if (!HaveEditClass()) GTEST_SKIP() << "no native Edit class on this platform layer yet";
    list->ShowEdit();
    CEditWindow* editor = list->GetEditWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsShown());
    EXPECT_EQ(editor->GetEditText(), L"row 4");
    RECT r;
    ASSERT_TRUE(GetWindowRect(editor->GetSafeHwnd(), &r));
    POINT origin{0, 0};
    ClientToScreen(dialog.GetSafeHwnd(), &origin);
    EXPECT_EQ(CRect(r), CRect(origin.x + 70, origin.y + 73, origin.x + 243, origin.y + 93));
}

TEST_F(ListBox, RenameNotifiesOnlyForADifferentText) {
    if (!HaveEditClass()) GTEST_SKIP() << "no native Edit class on this platform layer yet";
    DListBox* list = MakeList(3);
    list->EnableShowEdit(TRUE);
    list->SetCurSel(1);
    struct Case {
        const wchar_t* typed;
        bool notifies;
    } cases[] = {{L"row 1", false}, {L"renamed", true}, {L"renamed", false}};
    for (const Case& c : cases) {
        dialog.notes.clear();
        list->ShowEdit();
        ASSERT_NE(list->GetEditWindow(), nullptr);
        SetWindowTextW(list->GetEditWindow()->GetSafeHwnd(), c.typed);
        list->HideEdit(TRUE);
        EXPECT_EQ(list->GetItemText(1), c.typed);
        const auto closed = NotesWithCode(kNotifyEditClosed);
        if (c.notifies) EXPECT_EQ(closed, (std::vector<Note>{{67, kNotifyEditClosed, 0, 1}}));
        else EXPECT_TRUE(closed.empty()) << std::wstring(c.typed).size();
        EXPECT_FALSE(list->GetEditWindow()->IsShown());
        EXPECT_EQ(list->GetEditRow(), -1);
    }
}

TEST_F(ListBox, MListBoxPressesSelectEvenNothingAndDoubleClickEdits) {
    auto* list = Add(new MListBox(&dialog, 68, CRect(20, 20, 260, 200)));
    for (const wchar_t* t : {L"one", L"two"}) list->AddString(t, 0);
    list->EnableShowEdit(TRUE);
    struct Step {
        UINT msg;
        int y;
        int selection;
    } steps[] = {
        {WM_LBUTTONDOWN, 20 + 45, 1},   // row 1 (rows of 30)
        {WM_LBUTTONDOWN, 20 + 150, -1}, // below the rows: nothing is selected, still code 1
        {WM_RBUTTONUP, 20 + 150, -1},   // right release on no row: no code 5
        {WM_RBUTTONUP, 20 + 10, 0},
    };
    for (const Step& s : steps) {
        Mouse(dialog, WM_MOUSEMOVE, 100, s.y);
        Mouse(dialog, s.msg, 100, s.y, s.msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0);
        if (s.msg == WM_LBUTTONDOWN) Mouse(dialog, WM_LBUTTONUP, 100, s.y);
        EXPECT_EQ(list->GetCurSel(), s.selection) << s.y;
    }
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{68, kNotifyPress, 1, 0},
                                               {68, kNotifyPress, static_cast<WPARAM>(-1), 0},
                                               {68, kNotifyRightClick, 0, 0}}));
    dialog.notes.clear();
    Mouse(dialog, WM_MOUSEMOVE, 100, 20 + 45);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 20 + 45, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 100, 20 + 45);
    Mouse(dialog, WM_LBUTTONDBLCLK, 100, 20 + 45, MK_LBUTTON);
    EXPECT_EQ(list->GetEditRow(), 1);
    ASSERT_NE(list->GetEditWindow(), nullptr);
    EXPECT_EQ(list->GetEditWindow()->GetEditText(), L"two");
    EXPECT_EQ(NotesWithCode(kNotifyDoubleClick), (std::vector<Note>{{68, kNotifyDoubleClick, 1, 0}}));
    // The editor sits over the text from left + 3 to right - 1.
    EXPECT_EQ(list->EditRectForRow(1).left, 23);
    EXPECT_EQ(list->EditRectForRow(1).right, 259);
}

TEST_F(ListBox, ArrowKeysMoveTheSelectionAndKeepItInSight) {
    DListBox* list = MakeList(10);  // 4 rows in sight
    list->SetScrollPosition(0);
    Mouse(dialog, WM_MOUSEMOVE, 100, 30);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 30, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 100, 30);
    ASSERT_EQ(list->GetCurSel(), 0);
    dialog.notes.clear();
    for (int i = 0; i < 5; ++i) SendMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list->GetCurSel(), 5);
    // Row 5 (content 160..192) must be inside the 128 pixels shown.
    EXPECT_GE(5 * 32, list->GetScrollOffset());
    EXPECT_LE(6 * 32, list->GetScrollOffset() + 128);
    SendMessageW(dialog.GetSafeHwnd(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(list->GetCurSel(), 4);
    EXPECT_EQ(NotesWithCode(kNotifyPress).size(), 6u);
    EXPECT_EQ(dialog.notes.back(), (Note{67, kNotifyPress, 4, 0}));
}

// The selected row and the row under the pointer look different, so that a
// pointer resting on another row does not read as a second selection, and the
// selected row keeps its look while the pointer is on it. The lists read at the
// right end of a row, past its text.
TEST_F(ListBox, HoverAndSelectionLookDifferent) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "DListBox" : "MListBox");
        ListBoxBase* list = kind == 0 ? static_cast<ListBoxBase*>(Add(new DListBox(&dialog, 67, CRect(20, 20, 260, 148))))
                                      : static_cast<ListBoxBase*>(Add(new MListBox(&dialog, 68, CRect(20, 20, 260, 148))));
        for (int i = 0; i < 3; ++i) list->AddString((L"row " + std::to_wstring(i)).c_str(), 0);
        const int h = list->GetItemHeight();
        auto rowPixel = [&](int row) { return Pixel(250, 20 + row * h + h / 2); };
        ASSERT_TRUE(Paint());
        const std::uint32_t plain = rowPixel(1);
        Mouse(dialog, WM_MOUSEMOVE, 100, 20 + h / 2);
        Mouse(dialog, WM_LBUTTONDOWN, 100, 20 + h / 2, MK_LBUTTON);
        Mouse(dialog, WM_LBUTTONUP, 100, 20 + h / 2);
        ASSERT_EQ(list->GetCurSel(), 0);
        Mouse(dialog, WM_MOUSEMOVE, 100, 20 + 2 * h + h / 2);
        ASSERT_EQ(list->GetHoverRow(), 2);
        ASSERT_TRUE(Paint());
        const std::uint32_t selected = rowPixel(0), hovered = rowPixel(2);
        EXPECT_NE(selected, plain);
        EXPECT_NE(hovered, plain) << "the hovered row shows nothing";
        EXPECT_NE(selected, hovered) << "hover and selection look the same";
        // The pointer on the selected row: still the selection's look.
        Mouse(dialog, WM_MOUSEMOVE, 100, 20 + h / 2);
        ASSERT_EQ(list->GetHoverRow(), 0);
        ASSERT_TRUE(Paint());
        EXPECT_EQ(rowPixel(0), selected);
        dialog.GetPaintManager().RemoveControl(list);
    }
}
