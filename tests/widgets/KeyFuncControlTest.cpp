// The key function picker: every item's data, label and place against the table
// of functions the picker must offer, picking on injected mouse input (a release
// over a gap picks nothing), the checked item, icons and hover tooltips.
#include <vector>

#include "KeyFuncControl.h"
#include "WidgetFixture.h"

namespace widgets_test {
namespace {

// Every notification the picker sends carries this control ID, and the tooltip check expects it as
// the tooltip owner.
constexpr UINT kPickerId = 74;

// One item the picker must build: its label, its function data, and its rectangle in the picker's
// own coordinates, before the picker's (10, 10) offset in the window.
struct Expected {
    const wchar_t* name;  // empty for the icon row
    int data;
    int left, top, right, bottom;
};

// The picker's functions in order: the media and internet row, then the keyboard.
const std::vector<Expected>& Table() {
    // The table is built once, on the first call, by the lambda, and the same vector is then
    // returned by reference.
    static const std::vector<Expected> t = [] {
        std::vector<Expected> v;
        // The function data of the icon row, left to right. Each icon is 43 wide and 28 high, and
        // each starts 50 pixels after the one before: the third icon, i = 2, spans 100 to 143.
        const int icons[] = {249, 242, 240, 232, 238, 236, 237, 239, 233, 234, 235, 241, 246, 245, 243, 244, 248, 247};
        for (int i = 0; i < 18; ++i) v.push_back({L"", icons[i], 50 * i, 0, 50 * i + 43, 28});
        // A key of a row: its label, data, left, right and bottom. A bottom of 0 means the row's
        // top plus 28.
        struct K {
            const wchar_t* n;
            int d, l, r, b;
        };
        // Adds the keys of one row, all with the given top. Only the numpad "+" (109 to 170) and
        // the numpad Enter (175 to 236) give their own bottom, so each is two rows tall.
        const auto row = [&v](int top, std::initializer_list<K> keys) {
            for (const K& k : keys) v.push_back({k.n, k.d, k.l, top, k.r, k.b ? k.b : top + 28});
        };
        row(38, {{L"Esc", 41, 0, 36, 0}, {L"F1", 58, 78, 114, 0}, {L"F2", 59, 117, 153, 0}, {L"F3", 60, 156, 192, 0},
                 {L"F4", 61, 195, 231, 0}, {L"F5", 62, 260, 296, 0}, {L"F6", 63, 299, 335, 0}, {L"F7", 64, 338, 374, 0},
                 {L"F8", 65, 377, 413, 0}, {L"F9", 66, 442, 478, 0}, {L"F10", 67, 481, 517, 0},
                 {L"F11", 68, 520, 556, 0}, {L"F12", 69, 559, 595, 0}, {L"Print", 70, 611, 647, 0},
                 {L"Scroll Lock", 71, 650, 686, 0}, {L"Pause", 72, 689, 725, 0}});
        row(76, {{L"~", 53, 0, 36, 0}, {L"1", 30, 39, 75, 0}, {L"2", 31, 78, 114, 0}, {L"3", 32, 117, 153, 0},
                 {L"4", 33, 156, 192, 0}, {L"5", 34, 195, 231, 0}, {L"6", 35, 234, 270, 0}, {L"7", 36, 273, 309, 0},
                 {L"8", 37, 312, 348, 0}, {L"9", 38, 351, 387, 0}, {L"0", 39, 390, 426, 0}, {L"-", 45, 429, 465, 0},
                 {L"=", 46, 468, 504, 0}, {L"Back", 42, 507, 595, 0}, {L"Ins", 73, 611, 647, 0},
                 {L"Home", 74, 650, 686, 0}, {L"PgUp", 75, 689, 725, 0}, {L"NumLock", 83, 740, 776, 0},
                 {L"/", 84, 779, 815, 0}, {L"*", 85, 818, 854, 0}, {L"-", 86, 857, 893, 0}});
        row(109, {{L"Tab", 43, 0, 75, 0}, {L"Q", 20, 78, 114, 0}, {L"W", 26, 117, 153, 0}, {L"E", 8, 156, 192, 0},
                  {L"R", 21, 195, 231, 0}, {L"T", 23, 234, 270, 0}, {L"Y", 28, 273, 309, 0}, {L"U", 24, 312, 348, 0},
                  {L"I", 12, 351, 387, 0}, {L"O", 18, 390, 426, 0}, {L"P", 19, 429, 465, 0}, {L"[", 47, 468, 503, 0},
                  {L"]", 48, 507, 542, 0}, {L"\\", 49, 546, 595, 0}, {L"Del", 76, 611, 647, 0},
                  {L"End", 77, 650, 686, 0}, {L"PgDn", 78, 689, 725, 0}, {L"7", 95, 740, 776, 0},
                  {L"8", 96, 779, 815, 0}, {L"9", 97, 818, 854, 0}, {L"+", 87, 857, 893, 170}});
        row(142, {{L"Caps", 57, 0, 85, 0}, {L"A", 4, 88, 124, 0}, {L"S", 22, 127, 163, 0}, {L"D", 7, 166, 202, 0},
                  {L"F", 9, 205, 241, 0}, {L"G", 10, 244, 280, 0}, {L"H", 11, 283, 319, 0}, {L"J", 13, 322, 358, 0},
                  {L"K", 14, 361, 397, 0}, {L"L", 15, 400, 436, 0}, {L";", 51, 439, 475, 0}, {L"'", 52, 478, 514, 0},
                  {L"Enter", 40, 517, 595, 0}, {L"4", 92, 740, 776, 0}, {L"5", 93, 779, 815, 0},
                  {L"6", 94, 818, 854, 0}});
        row(175, {{L"Shift", 225, 0, 101, 0}, {L"Z", 29, 104, 140, 0}, {L"X", 27, 143, 179, 0},
                  {L"C", 6, 182, 218, 0}, {L"V", 25, 221, 257, 0}, {L"B", 5, 260, 296, 0}, {L"N", 17, 299, 335, 0},
                  {L"M", 16, 338, 374, 0}, {L",<", 54, 377, 413, 0}, {L".>", 55, 416, 452, 0},
                  {L"/?", 56, 455, 491, 0}, {L"Shift", 229, 494, 595, 0}, {L"Up", 82, 650, 686, 0},
                  {L"1", 89, 740, 776, 0}, {L"2", 90, 779, 815, 0}, {L"3", 91, 818, 854, 0},
                  {L"Enter", 88, 857, 893, 236}});
        row(208, {{L"Ctrl", 224, 0, 50, 0}, {L"Win", 227, 53, 103, 0}, {L"Alt", 226, 106, 156, 0},
                  {L"Space", 44, 159, 383, 0}, {L"Alt", 230, 386, 436, 0}, {L"Win", 231, 439, 489, 0},
                  {L"App", 101, 492, 542, 0}, {L"Ctrl", 228, 545, 595, 0}, {L"Left", 80, 611, 647, 0},
                  {L"Down", 81, 650, 686, 0}, {L"Right", 79, 689, 725, 0}, {L"0", 98, 740, 776, 0},
                  {L".", 99, 779, 854, 0}});
        // The rows hold 18, 16, 21, 21, 16, 17 and 13 items, 122 in all, which is the count the
        // first test asserts.
        return v;
    }();
    return t;
}

class Picker : public WidgetTest {
protected:
    // The picker as the key page places it, 10 pixels in from the window's corner.
    KeyFuncControl* Make() {
        // The window is 920 by 260, so the 900 by 240 picker fits with 10 pixels to spare on each
        // side.
        Open(920, 260);
        picker = Add(new KeyFuncControl(&dialog, kPickerId, CRect(10, 10, 910, 250)));
        picker->SetImage(L"img_customkey.png", 4);
        picker->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        picker->SetFontWidth(10);
        // This builds the items that GetItems returns. Every helper and test below reads the items
        // only after this call.
        picker->InitItemInfo();
        return picker;
    }
    // Item rectangles are in picker coordinates. Moving them by the picker's (10, 10) offset gives
    // the window point where mouse input is injected. For "A" (88, 142, 124, 170) the result is
    // (98, 152, 134, 180), centred at (116, 166).
    CPoint ItemCentre(int index) {
        CRect r = picker->GetItems()[index]->rect;
        r.OffsetRect(10, 10);
        return r.CenterPoint();
    }
    // Returns the first item with this data, or -1 when there is none. Left Shift (225) and right
    // Shift (229) share a label, so the lookup goes by data rather than by name.
    int IndexOfData(int data) {
        const auto items = picker->GetItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->data == data) return static_cast<int>(i);
        return -1;
    }
    KeyFuncControl* picker = nullptr;
};

TEST_F(Picker, EveryItemMatchesTheFunctionTable) {
    Make();
    const auto items = picker->GetItems();
    const auto& table = Table();
    // This checks the table itself first, so a slip in its rows fails here and not as a shifted
    // comparison of every item after it.
    ASSERT_EQ(table.size(), 122u);
    ASSERT_EQ(items.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = table[i];
        EXPECT_EQ(items[i]->name, CString(e.name));
        EXPECT_EQ(items[i]->data, e.data);
        EXPECT_EQ(items[i]->key, 0);
        EXPECT_EQ(items[i]->key2, 0);
        EXPECT_EQ(items[i]->rect, CRect(e.left, e.top, e.right, e.bottom));
        // Media and internet functions carry an icon from the skin.
        EXPECT_EQ(items[i]->icon != nullptr, e.data > 231 && e.name[0] == 0);
    }
    // Rebuilding gives the same table again, not twice the table.
    picker->InitItemInfo();
    // Calling InitItemInfo again must replace the items, not append to them.
    EXPECT_EQ(picker->GetItemCount(), 122);
}

TEST_F(Picker, ReleaseOverAnItemPicksItAndOverAGapPicksNothing) {
    Make();
    Paint();
    struct Case {
        const char* what;
        CPoint at;
        // The value -1 is expected both as the index in the notification and as "no current item".
        // The data field is checked only when something was picked.
        int index;  // notified and current; -1 = nothing
        int data;
    } cases[] = {
        {"A", ItemCentre(IndexOfData(4)), IndexOfData(4), 4},
        {"right Shift", ItemCentre(IndexOfData(229)), IndexOfData(229), 229},
        {"volume up icon", ItemCentre(IndexOfData(234)), IndexOfData(234), 234},
        {"the gap between Esc and F1", CPoint(10 + 50, 10 + 50), -1, 0},
        {"the gap between the icon row and Esc", CPoint(10 + 20, 10 + 33), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.notes.clear();
        Click(c.at.x, c.at.y);
        // Every release sends exactly one notification with code 1, even over a gap, where its
        // index is -1 cast to WPARAM.
        ASSERT_EQ(dialog.notes.size(), 1u);
        EXPECT_EQ(dialog.notes[0], (Note{kPickerId, 1, static_cast<WPARAM>(c.index), 0}));
        // The sentinel values show which outputs GetCurItemData writes. The first argument must
        // keep its 77.
        int unused = 77, data = -5, key = -5, key2 = -5;
        CString name;
        const bool picked = picker->GetCurItemData(unused, data, key, key2, name);
        EXPECT_EQ(picked, c.index >= 0);
        EXPECT_EQ(unused, 77) << "the first argument is not written";
        if (picked) {
            EXPECT_EQ(data, c.data);
            EXPECT_EQ(key, 0);
            EXPECT_EQ(key2, 0);
        }
    }
    // A press over a key and a release over the gap picks nothing either.
    dialog.notes.clear();
    const CPoint a = ItemCentre(IndexOfData(4));
    Move(a.x, a.y);
    LeftDown(a.x, a.y);
    // The release lands at picker x 126, inside the 3-pixel gap between A (88 to 124) and S (127
    // to 163).
    LeftUp(10 + 126, a.y);  // between A (88-124) and S (127-163)
    ASSERT_EQ(dialog.notes.size(), 1u);
    EXPECT_EQ(dialog.notes[0].w, static_cast<WPARAM>(-1));
}

// As with a button, a pick needs the press and the release on the same item: a
// press that slides onto another item picks neither.
TEST_F(Picker, APressSlidOntoAnotherItemPicksNothing) {
    Make();
    Paint();
    // Q has data 20 and W has data 26. Their centres are on the same row, 39 pixels apart.
    const CPoint q = ItemCentre(IndexOfData(20)), w = ItemCentre(IndexOfData(26));
    const CPoint gap(10 + 50, 10 + 50);  // between Esc and F1
    struct Case {
        const char* what;
        std::vector<CPoint> path;  // press at the first point, moves, release at the last
        int picked;                // function data, 0 = nothing
    } cases[] = {
        {"press Q, release W", {q, w}, 0},
        {"press W, release Q", {w, q}, 0},
        {"press on the gap, release on W", {gap, w}, 0},
        {"press Q, out to W and back to Q", {q, w, q}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checking data 0 matches no item and clears the current item. This resets the state
        // between cases, so a pick left over from an earlier case cannot make GetCurItemData true.
        picker->SetItemCheckByItemData(0, 0, 0);
        dialog.notes.clear();
        Move(c.path.front().x, c.path.front().y);
        LeftDown(c.path.front().x, c.path.front().y);
        // Every point of the path, the first included, is visited with the left button held. The
        // last case passes over W and returns to Q before the release, so Q is picked.
        for (const CPoint& p : c.path) Move(p.x, p.y, platform::MK_LBUTTON);
        LeftUp(c.path.back().x, c.path.back().y);
        ASSERT_EQ(dialog.notes.size(), 1u);
        EXPECT_EQ(dialog.notes[0].w, static_cast<WPARAM>(c.picked ? IndexOfData(c.picked) : -1));
        int unused = 0, data = 0, key = 0, key2 = 0;
        CString name;
        EXPECT_EQ(picker->GetCurItemData(unused, data, key, key2, name), c.picked != 0);
        if (c.picked) EXPECT_EQ(data, c.picked);
    }
}

TEST_F(Picker, CheckByItemData) {
    Make();
    // Clicking Esc first makes a current item exist, so the later check shows that checking is
    // what clears it.
    Click(ItemCentre(IndexOfData(41)).x, ItemCentre(IndexOfData(41)).y);
    ASSERT_EQ(picker->GetCurrentIndex(), IndexOfData(41));
    struct Case {
        int data, key, key2;
        // The index expected to be checked, or -1 when no item matches. A nonzero key never
        // matches, because every item's key is 0.
        int checked;
    } cases[] = {
        {4, 0, 0, IndexOfData(4)},
        {4, 1, 0, -1},
        {49, 0, 0, IndexOfData(49)},
        {225, 0, 0, IndexOfData(225)},
        {229, 0, 0, IndexOfData(229)},
        {0, 0, 0, -1},
        {500, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        picker->SetItemCheckByItemData(c.data, c.key, c.key2);
        EXPECT_EQ(picker->GetCheckedIndex(), c.checked);
        EXPECT_EQ(picker->GetCurrentIndex(), -1) << "checking clears the current item";
        int u, d, k, k2;
        CString n;
        EXPECT_FALSE(picker->GetCurItemData(u, d, k, k2, n));
    }
    // Both Shift keys have their own index, so checking 225 and checking 229 mark different items.
    EXPECT_NE(IndexOfData(225), IndexOfData(229));
}

TEST_F(Picker, CheckedItemIsDrawnInTheCheckedCell) {
    Make();
    const int a = IndexOfData(4), s = IndexOfData(22);
    const CPoint pa = ItemCentre(a), ps = ItemCentre(s);
    // Sample the skin just inside the button's top-left, clear of the label.
    const auto sample = [&](CPoint c) { return Rgb(Pixel(c.x - 14, c.y - 10)); };
    // A and S both show the plain skin cell here. After A is checked, only A's pixel may change.
    const std::uint32_t plain = sample(pa);
    EXPECT_EQ(sample(ps), plain);
    picker->SetItemCheckByItemData(4, 0, 0);
    EXPECT_NE(sample(pa), plain);
    EXPECT_EQ(sample(ps), plain);
}

TEST_F(Picker, IconItemsShowTheirNameAsTooltip) {
    Make();
    // The description is set by function data. Only icon items are expected to show it.
    picker->SetItemDesc(234, L"Volume up");
    Paint();
    const CPoint up = ItemCentre(IndexOfData(234));
    Move(up.x, up.y);
    // The pointer makes a second move inside the same item before the tooltip is read, as in the
    // key-tip test.
    Move(up.x + 1, up.y);
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipText(), CString(L"Volume up"));
    EXPECT_EQ(dialog.GetPaintManager().GetTooltipCtrlID(), static_cast<int>(kPickerId));
    // An icon item without a name shows none; a key item never does.
    for (int data : {233, 4}) {
        const CPoint p = ItemCentre(IndexOfData(data));
        Move(p.x, p.y);
        Move(p.x + 1, p.y);
        EXPECT_TRUE(dialog.GetPaintManager().GetTooltipText().IsEmpty()) << data;
    }
}

}  // namespace
}  // namespace widgets_test
