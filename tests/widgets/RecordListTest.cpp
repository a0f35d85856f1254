// The macro record list: rows, selection on injected mouse input, in-place delay
// editing through the editor window (committed, refused, emptied), swapping and
// deleting rows, and the panel's scroll bar.
#include "CEditWindow.h"
#include "CRecordList.h"
#include "MTabCtrl.h"

#include <cstdlib>
#include "WidgetFixture.h"

namespace widgets_test {
namespace {

constexpr UINT kListId = 269;
namespace W = platform;

class RecordList : public WidgetTest {
protected:
    // 500 x 205 pixels: five 41-pixel rows fit.
    CRecordList* Make(int rows) {
        Open(560, 260);
        list = Add(new CRecordList(&dialog, kListId, CRect(20, 20, 520, 225)));
        list->SetTextColor(Gdiplus::Color(0xFF8090A0));
        for (int i = 0; i < rows; ++i)
            list->AddString(L"Key " + std::to_wstring(i), i % 2 ? 3 : 2, 0x41 + i, 10 * (i + 1));
        return list;
    }
    // A point in a visible row at `columnX` from the list's left edge (as last drawn).
    CPoint At(int row, int columnX) {
        const int top = 20 + (row - list->GetFirstVisible()) * 41 - list->GetFirstRowOffset();
        return CPoint(20 + columnX, top + 20);
    }
    void Type(const wchar_t* text) {
        HWND edit = list->GetEditor()->GetSafeHwnd();
        for (const wchar_t* c = text; *c; ++c) W::SendMessageW(edit, W::WM_CHAR, *c, 0);
    }
    void ClearEditor() { W::SetWindowTextW(list->GetEditor()->GetSafeHwnd(), L""); }
    void PressEnter() { W::SendMessageW(list->GetEditor()->GetSafeHwnd(), W::WM_KEYDOWN, W::VK_RETURN, 0); }

    CRecordList* list = nullptr;
};

TEST_F(RecordList, ClicksSelectRowsAndNotify) {
    Make(3);
    Paint();
    Click(At(1, 80).x, At(1, 80).y);
    EXPECT_EQ(list->GetCurSel(), 1);
    ASSERT_EQ(NotesWithCode(1).size(), 1u);
    EXPECT_EQ(NotesWithCode(1)[0], (Note{kListId, 1, 1, 0}));
    // A press on the empty space below the rows selects nothing and says so.
    Click(100, 200);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(NotesWithCode(1).back(), (Note{kListId, 1, static_cast<WPARAM>(-1), 0}));
    // Right click on a row: code 5; on empty space: nothing.
    dialog.notes.clear();
    Move(At(2, 80).x, At(2, 80).y);
    RightDown(At(2, 80).x, At(2, 80).y);
    RightUp(At(2, 80).x, At(2, 80).y);
    Move(100, 200);
    RightDown(100, 200);
    RightUp(100, 200);
    EXPECT_EQ(NotesWithCode(5), (std::vector<Note>{{kListId, 5, 2, 0}}));
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(RecordList, RowsShowTheirActionAndTheSelectionFrame) {
    Make(3);
    list->AddString(L"Mouse", 1, 0, 5);  // no action text for other types
    EXPECT_EQ(CString(CRecordList::ActionText(2)), CString(L"Key Down"));
    EXPECT_EQ(CString(CRecordList::ActionText(3)), CString(L"Key Up"));
    EXPECT_TRUE(CString(CRecordList::ActionText(1)).IsEmpty());
    const auto ink = [&](const platform::draw::Image& f, int row, int left, int width) {
        int n = 0;
        for (int y = 20 + row * 41 + 5; y < 20 + row * 41 + 36; ++y)
            for (int x = 20 + left; x < 20 + left + width; ++x)
                if (Rgb(f.GetPixel(x, y)) != Rgb(f.GetPixel(5, 5))) ++n;
        return n;
    };
    const auto& frame = Paint();
    EXPECT_GT(ink(frame, 0, 180, 100), 20) << "Key Down";
    EXPECT_EQ(ink(frame, 3, 180, 100), 0) << "type 1 has no action";
    EXPECT_GT(ink(frame, 3, 300, 120), 5) << "its delay";
    list->SetCurSel(1);
    const auto& selected = Paint();
    EXPECT_EQ(Rgb(selected.GetPixel(20 + 100, 20 + 41)), 0xFF0000u) << "selection frame along the row's top";
    EXPECT_FALSE(list->SetCurSel(4));
    EXPECT_TRUE(list->SetCurSel(-1));
}

TEST_F(RecordList, DelayEditsAreCommittedOrRefused) {
    Make(3);
    Paint();
    struct Case {
        const char* what;
        const wchar_t* text;  // what the editor holds when it closes
        int delay;            // the row's delay afterwards
        bool notified;
    } cases[] = {
        {"a new delay", L"250", 250, true},
        {"the same delay again changes nothing", L"250", 250, false},
        {"an emptied field stores 10", L"", 10, true},
        {"only the leading digits count", L"7ab", 7, true},
        {"text without leading digits reads as 0", L"x9", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.notes.clear();
        Click(At(1, 360).x, At(1, 360).y);  // the delay column opens the editor
        ASSERT_NE(list->GetEditor(), nullptr);
        ASSERT_TRUE(list->GetEditor()->IsShown());
        EXPECT_EQ(list->GetEditItem(), 1);
        W::SetWindowTextW(list->GetEditor()->GetSafeHwnd(), c.text);
        PressEnter();  // takes the focus from the list, which closes the editor
        EXPECT_FALSE(list->GetEditor()->IsShown());
        EXPECT_EQ(list->GetEditItem(), -1);
        EXPECT_EQ(list->GetRecordItems()[1]->delay, c.delay);
        const auto closed = NotesWithCode(29);
        ASSERT_EQ(closed.size(), c.notified ? 1u : 0u);
        if (c.notified) {
            EXPECT_EQ(closed[0], (Note{kListId, 29, 0, 1})) << "w = 0, l = the edited row";
        }
    }
    EXPECT_EQ(list->GetRecordItems()[0]->delay, 10) << "other rows are untouched";
}

TEST_F(RecordList, TheEditorTakesOnlyFiveDigits) {
    Make(3);
    Paint();
    Click(At(2, 360).x, At(2, 360).y);
    ASSERT_TRUE(list->GetEditor() && list->GetEditor()->IsShown());
    EXPECT_EQ(list->GetEditor()->GetEditText(), CString(L"30")) << "it opens on the row's delay";
    // Over the delay column of the row: x from 300 to 420 into the list, vertically
    // centred on the row for the font size (14).
    RECT placed{};
    W::GetWindowRect(list->GetEditor()->GetSafeHwnd(), &placed);
    POINT topLeft{placed.left, placed.top};
    W::ScreenToClient(dialog.GetSafeHwnd(), &topLeft);
    const int rowTop = 20 + 2 * 41;
    EXPECT_EQ(topLeft.x, 20 + 300);
    EXPECT_EQ(topLeft.y, rowTop + (41 - 14) / 2 - 3);
    EXPECT_EQ(placed.right - placed.left, 120);
    EXPECT_EQ(placed.bottom - placed.top, 14 + 3);
    ClearEditor();
    Type(L"4a-2");
    EXPECT_EQ(list->GetEditor()->GetEditText(), CString(L"42")) << "letters and signs are refused";
    Type(L"12345");
    EXPECT_EQ(list->GetEditor()->GetEditText(), CString(L"42123"));
    PressEnter();
    EXPECT_EQ(list->GetRecordItems()[2]->delay, 42123);
}

TEST_F(RecordList, PressOutsideTheDelayColumnClosesTheEditor) {
    Make(3);
    Paint();
    Click(At(0, 360).x, At(0, 360).y);
    ASSERT_TRUE(list->GetEditor() && list->GetEditor()->IsShown());
    W::SetWindowTextW(list->GetEditor()->GetSafeHwnd(), L"77");
    Click(At(2, 80).x, At(2, 80).y);  // another row's name
    EXPECT_FALSE(list->GetEditor()->IsShown());
    EXPECT_EQ(list->GetRecordItems()[0]->delay, 77);
    EXPECT_EQ(NotesWithCode(29), (std::vector<Note>{{kListId, 29, 0, 0}}));
}

TEST_F(RecordList, SwapAndDeleteRows) {
    Make(3);
    list->SwapItem(0, 2);
    auto rows = list->GetRecordItems();
    EXPECT_EQ(rows[0]->text, CString(L"Key 2"));
    EXPECT_EQ(rows[2]->text, CString(L"Key 0"));
    list->SwapItem(0, 3);  // out of range: nothing
    list->SwapItem(1, 1);
    EXPECT_EQ(list->GetRecordItems(), rows);
    list->SetCurSel(1);
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(list->GetCurSel(), -1) << "deleting the selected row leaves no selection";
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_FALSE(list->DeleteItem(2));
    EXPECT_FALSE(list->DeleteItem(-1));
    EXPECT_TRUE(list->UpdateDelayTime(999));
    EXPECT_EQ(list->GetRecordItems().back()->delay, 999);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_FALSE(list->UpdateDelayTime(5));
}

TEST_F(RecordList, ScrollBarAppearsAndAddingScrollsToTheEnd) {
    Make(5);
    MScrollBarBase* bar = list->GetScrollVertical();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsVisible()) << "five rows fit";
    list->AddString(L"Key 5", 2, 0, 60);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetScrollRange(), 6 * 41);
    EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange()) << "scrolled to the end";
    // Scrolled to the top, a new row brings the list back to its end.
    bar->SetScrollPos(0);
    list->AddString(L"Key 6", 3, 0, 70);
    EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange());
    // At the end the last row sits at the bottom: a click there selects it.
    Paint();
    Click(100, 225 - 20);
    EXPECT_EQ(list->GetCurSel(), 6);
    // The wheel moves ten steps up; at the top a click on the first row finds it.
    POINT inside{100, 30};
    Move(inside.x, inside.y);
    W::ClientToScreen(dialog.GetSafeHwnd(), &inside);
    const auto wheelUp = [&] {
        W::SendMessageW(dialog.GetSafeHwnd(), W::WM_MOUSEWHEEL, W::MAKEWPARAM(0, 120), W::MAKELPARAM(inside.x, inside.y));
    };
    wheelUp();
    EXPECT_EQ(bar->GetScrollPos(), bar->GetScrollRange() - 10 * bar->GetScrollLineStep()) << "ten steps of the bar";
    for (int i = 0; i < 30; ++i) wheelUp();
    EXPECT_EQ(bar->GetScrollPos(), 0);
    Paint();
    Click(100, 25);
    EXPECT_EQ(list->GetCurSel(), 0);
    // Deleting rows until they fit hides the bar again.
    list->DeleteItem(0);
    list->DeleteItem(0);
    EXPECT_FALSE(bar->IsVisible());
}


// After the wheel the row under the pointer is another one: a click that follows
// without a move must select and edit that row, never the one that was under the
// pointer before, and the editor opens only over a row that is shown.
TEST_F(RecordList, AfterTheWheelAClickEditsTheRowUnderThePointer) {
    Make(20);  // scrolled to the end: rows 15 to 19 are shown
    Paint();
    const int x = 20 + 360, y = 20 + 41 + 20;  // the delay column of the second shown row
    Move(x, y);
    POINT screen{x, y};
    W::ClientToScreen(dialog.GetSafeHwnd(), &screen);
    struct Case {
        const char* what;
        int wheels;  // notches up, without moving the pointer
    } cases[] = {{"one notch", 1}, {"the old row scrolled out of view", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.wheels; ++i)
            W::SendMessageW(dialog.GetSafeHwnd(), W::WM_MOUSEWHEEL, W::MAKEWPARAM(0, 120), W::MAKELPARAM(screen.x, screen.y));
        // The row under the pointer now, from the scroll position alone.
        const int under = (y - 20 + list->GetContentOffset()) / 41;
        LeftDown(x, y);
        LeftUp(x, y);
        EXPECT_EQ(list->GetCurSel(), under);
        ASSERT_TRUE(list->GetEditor() && list->GetEditor()->IsShown());
        EXPECT_EQ(list->GetEditItem(), under);
        RECT placed{};
        W::GetWindowRect(list->GetEditor()->GetSafeHwnd(), &placed);
        POINT topLeft{placed.left, placed.top};
        W::ScreenToClient(dialog.GetSafeHwnd(), &topLeft);
        EXPECT_GE(topLeft.y, 20) << "the editor sits inside the list";
        EXPECT_LE(topLeft.y, 225 - 17);
        EXPECT_LT(std::abs(topLeft.y - y), 41) << "over the row under the pointer";
        W::SetWindowTextW(list->GetEditor()->GetSafeHwnd(), L"4321");
        PressEnter();
        EXPECT_EQ(list->GetRecordItems()[under]->delay, 4321) << "the typed delay lands in the row under the pointer";
        Paint();
    }
}

// The list on a page of the window, as the macro page has it: a click on the
// edited row's name keeps the editor open, as it does directly on the window.
TEST_F(RecordList, OnAPageAClickOnTheEditedRowKeepsTheEditor) {
    Open(560, 260);
    auto* page = Add(new MTabLayout(&dialog, 54, CRect(0, 0, 560, 260)));
    list = dynamic_cast<CRecordList*>(page->CreateControl(L"CRecordList", kListId, CRect(20, 20, 520, 225), L"", 1, 1));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) list->AddString(L"Key " + std::to_wstring(i), 2, 0x41 + i, 10);
    Paint();
    Click(At(1, 360).x, At(1, 360).y);
    ASSERT_TRUE(list->GetEditor() && list->GetEditor()->IsShown());
    W::SetWindowTextW(list->GetEditor()->GetSafeHwnd(), L"55");
    Click(At(1, 80).x, At(1, 80).y);  // the same row's name
    EXPECT_TRUE(list->GetEditor()->IsShown());
    EXPECT_EQ(list->GetEditItem(), 1);
    Click(At(2, 80).x, At(2, 80).y);  // another row closes it, keeping the value
    EXPECT_FALSE(list->GetEditor()->IsShown());
    EXPECT_EQ(list->GetRecordItems()[1]->delay, 55);
}

}  // namespace
}  // namespace widgets_test
