// The combo box: where its drop-down opens (below, or above near the bottom of
// the work area), how high it is for few and many rows, what a choice notifies,
// and that the drop-down closes when it loses activation.
#include "ListFixtures.h"
#include "MComboBox.h"
#include "platform/window/Window.h"

using namespace liststest;
using namespace platform;

namespace {

class ComboBox : public DialogCase {
protected:
    MComboBox* MakeBox(int rows, CRect rect = CRect(40, 40, 240, 72)) {
        auto* box = Add(new MComboBox(&dialog, 106, rect));
        box->SetImage(L"img_combobox.png", 4);
        for (int i = 0; i < rows; ++i) box->AddItem((L"item " + std::to_wstring(i)).c_str(), 100 + i);
        box->SetCurSel(0);
        return box;
    }
    CRect Screen(CRect r) {
        POINT o{0, 0};
        ClientToScreen(dialog.GetSafeHwnd(), &o);
        r.OffsetRect(o.x, o.y);
        return r;
    }
};

}  // namespace

TEST_F(ComboBox, DropDownHeightFollowsTheRowsUpToFive) {
    struct Case {
        int rows;
        int height;
        bool bar;
    } cases[] = {{1, 30 + 12, false}, {3, 90 + 12, false}, {5, 150 + 12, false}, {50, 150 + 12, true}};
    for (const Case& c : cases) {
        MComboBox* box = MakeBox(c.rows);
        const CRect expected(Screen(CRect(44, 74, 234, 74 + c.height)));
        EXPECT_EQ(box->DropDownRect(c.rows), expected) << c.rows;
        box->OpenDropDown();
        ASSERT_NE(box->GetDropDown(), nullptr);
        ASSERT_NE(box->GetDropDown()->GetSafeHwnd(), nullptr);
        RECT r;
        GetWindowRect(box->GetDropDown()->GetSafeHwnd(), &r);
        EXPECT_EQ(CRect(r), expected) << c.rows;
        CComboBoxList* list = box->GetDropDown()->GetList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), c.rows);
        EXPECT_EQ(list->GetListHeight(), c.rows * 30);
        EXPECT_EQ(list->GetControlID(), 88u);
        ASSERT_NE(list->GetScrollVertical(), nullptr);
        EXPECT_EQ(list->GetScrollVertical()->IsVisible() != 0, c.bar) << c.rows;
        EXPECT_TRUE(box->IsOpen());
        dialog.GetPaintManager().RemoveControl(box);
    }
}

TEST_F(ComboBox, OpensAboveNearTheBottomOfTheWorkArea) {
    const RECT work = GetWorkAreaNear(POINT{100, 100});
    // The dialog sits so that the box ends 60 pixels above the work area's bottom.
    MoveWindow(dialog.GetSafeHwnd(), work.left + 10, work.bottom - 60 - 72, 420, 320, FALSE);
    MComboBox* box = MakeBox(3);
    const CRect s = Screen(box->GetRect());
    ASSERT_EQ(s.bottom, work.bottom - 60);
    EXPECT_EQ(box->DropDownRect(1), CRect(s.left + 4, s.bottom + 2, s.right - 6, s.bottom + 2 + 42));  // fits below
    EXPECT_EQ(box->DropDownRect(3), CRect(s.left, s.top - 90 - 12, s.right, s.top));                  // flips
    EXPECT_EQ(box->DropDownRect(9), CRect(s.left, s.top - 150 - 12, s.right, s.top));
}

TEST_F(ComboBox, ChoiceSelectsNotifiesAndClosesAndDeactivationCloses) {
    MComboBox* box = MakeBox(4);
    Mouse(dialog, WM_MOUSEMOVE, 100, 50);
    Mouse(dialog, WM_LBUTTONDOWN, 100, 50, MK_LBUTTON);
    Mouse(dialog, WM_LBUTTONUP, 100, 50);
    ASSERT_TRUE(box->IsOpen());
    CComboBoxWnd* drop = box->GetDropDown();
    ASSERT_NE(drop, nullptr);
    HWND dropHwnd = drop->GetSafeHwnd();
    // Row 2 of the list (list top 6, rows of 30).
    const int y = 6 + 2 * 30 + 15;
    SendMessageW(dropHwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, y));
    SendMessageW(dropHwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
    SendMessageW(dropHwnd, WM_LBUTTONUP, 0, MAKELPARAM(40, y));
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(box->GetTitle(), L"item 2");
    EXPECT_EQ(box->GetCurData(), 102);
    EXPECT_EQ(NotesWithCode(kNotifyClick), (std::vector<Note>{{106, kNotifyClick, 2, 0}}));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dropHwnd); }));
    EXPECT_FALSE(box->IsOpen());

    // Opened again, it goes away when another window becomes active.
    box->OpenDropDown();
    dropHwnd = box->GetDropDown()->GetSafeHwnd();
    ASSERT_TRUE(box->IsOpen());
    SendMessageW(dropHwnd, WM_ACTIVATE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dropHwnd); }));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(box->GetCurSel(), 2);
}

TEST_F(ComboBox, SelectionByDataAndByIndex) {
    MComboBox* box = MakeBox(3);
    EXPECT_EQ(box->SelectData(102), 1);
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(box->SelectData(999), 0);  // no such row: the selection stays
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_EQ(box->SetCurSel(3), 0);
    EXPECT_EQ(box->SetCurSel(-1), 1);
    EXPECT_TRUE(box->GetTitle().IsEmpty());
    EXPECT_EQ(box->InsertItem(7, L"x"), -1);
    EXPECT_EQ(box->InsertItem(0, L"x"), 3);
    EXPECT_EQ(box->GetItemText(0), L"x");
}

// The drop-down is a layered window with per-pixel alpha: whatever it leaves
// below full alpha lets the window behind it show through its rows. Inside its
// rounded frame every pixel is opaque, with rows, hover and choice drawn.
TEST_F(ComboBox, DropDownIsOpaque) {
    MComboBox* box = MakeBox(3);
    box->OpenDropDown();
    ASSERT_NE(box->GetDropDown(), nullptr);
    const HWND drop = box->GetDropDown()->GetSafeHwnd();
    CComboBoxList* list = box->GetDropDown()->GetList();
    ASSERT_NE(list, nullptr);
    // The second row hovered, so that both fills and plain rows are on it.
    const CRect row = CRect(list->GetRect().left, list->GetRect().top + 30, list->GetRect().right,
                            list->GetRect().top + 60);
    SendMessageW(drop, WM_MOUSEMOVE, 0, MAKELPARAM(row.CenterPoint().x, row.CenterPoint().y));
    ASSERT_TRUE(tesseltest::PumpUntil(
        [&] {
            UpdateWindow(drop);
            int w = 0, h = 0;
            return !GetWindowPixels(drop, &w, &h).empty();
        },
        2000));
    int w = 0, h = 0;
    const std::vector<std::uint32_t> pixels = GetWindowPixels(drop, &w, &h);
    ASSERT_EQ(w, 190);
    ASSERT_EQ(h, 90 + 12);
    SaveWindowImage(drop, "controls-lists-combo-drop-down.png");
    constexpr int kCorner = 6;  // the frame's rounded corners may fade
    int seeThrough = 0;
    for (int y = 0; y < h; ++y)
        for (int x = kCorner; x < w - kCorner; ++x)
            if ((pixels[static_cast<size_t>(y * w + x)] >> 24) != 0xFF) ++seeThrough;
    for (int y = kCorner; y < h - kCorner; ++y)
        for (int x : {0, 1, w - 2, w - 1})
            if ((pixels[static_cast<size_t>(y * w + x)] >> 24) != 0xFF) ++seeThrough;
    EXPECT_EQ(seeThrough, 0) << "pixels of the drop-down below full alpha";
}
