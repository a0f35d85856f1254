// The lists, combo box and edit boxes on a real X server, driven by real input
// (xdotool, through the server's test extension), with what the server shows
// read back from the root window: a row renamed by typing into its editor, a
// combo row chosen with the pointer, a digits-only box refusing letters, and a
// Chinese text pasted through the clipboard and drawn with the Chinese font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CEditWindow.h"
#include "DListBox.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MText.h"
#include "platform/draw/Dc.h"
#include "platform/draw/Image.h"
#include "platform/richtext/RichText.h"
#include "platform/window/Window.h"
#include "support/DialogOnX.h"
#include "tesselui/Fixtures.h"

using namespace TesselUI;
using tesseltest::Note;

namespace {

class ListsOnX : public keyloft::testing::DialogOnX {
protected:
    static void SetUpTestSuite() { StartServer(640, 480); }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        CreateDialog(CRect(40, 30, 440, 330));
        if (IsSkipped() || HasFatalFailure()) return;
        dialog_.ShowWindow(platform::SW_SHOWNORMAL);
    }

    static int Lit(const std::vector<std::uint32_t>& pixels) {
        int n = 0;
        for (std::uint32_t p : pixels)
            if (((p >> 16) & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p & 0xFF) > 0xA0) ++n;
        return n;
    }
    bool WaitFor(const std::function<bool()>& done) { return tesseltest::PumpUntil(done, 4000); }
    std::vector<Note> Notes(UINT id, UINT code) {
        std::vector<Note> out;
        for (const Note& n : dialog_.notes)
            if (n.id == id && n.code == code) out.push_back(n);
        return out;
    }
};

}  // namespace

TEST_F(ListsOnX, ComboRowChosenWithThePointer) {
    auto* box = new MComboBox(&dialog_, 106, CRect(20, 20, 240, 52));
    dialog_.GetPaintManager().AddControl(box, 1);
    box->SetImage(L"img_combobox.png", 4);
    for (const wchar_t* t : {L"33ms", L"66ms", L"99ms"}) box->AddItem(t);
    box->SetCurSel(0);
    tesseltest::PumpFor(200);
    Input(At(100, 36) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return box->IsOpen() && box->GetDropDown() && box->GetDropDown()->GetSafeHwnd(); }));
    HWND drop = box->GetDropDown()->GetSafeHwnd();
    tesseltest::PumpFor(200);
    // Row 2 of the drop-down: it opens at (box left + 4, box bottom + 2), rows of 30 from y = 6.
    Input(At(24 + 40, 54 + 6 + 2 * 30 + 15) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return !Notes(106, kNotifyClick).empty(); }));
    EXPECT_EQ(Notes(106, kNotifyClick), (std::vector<Note>{{106, kNotifyClick, 2, 0}}));
    EXPECT_EQ(box->GetTitle(), L"99ms");
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(drop); }));
    EXPECT_FALSE(box->IsOpen());

    // Opened again, a click on the dialog beside it takes the activation away and closes it.
    dialog_.EnableWndDrag(FALSE);
    Input(At(100, 36) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return box->IsOpen() && box->GetDropDown() && box->GetDropDown()->GetSafeHwnd(); }));
    drop = box->GetDropDown()->GetSafeHwnd();
    tesseltest::PumpFor(200);
    Input(At(350, 250) + "click 1");
    EXPECT_TRUE(WaitFor([&] { return !platform::IsWindow(drop); }));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(Notes(106, kNotifyClick).size(), 1u);
}

// The drop-down opens over other controls of the window (the settings page's
// lists open over its labels): what is behind must not show through its rows.
// Behind it here is a field of pure green; no pixel of the open drop-down may be
// green-tinted.
TEST_F(ListsOnX, DropDownHidesWhatIsBehindIt) {
    auto* field = dynamic_cast<CArea*>(dialog_.CreateArea(L"CArea", 90, CRect(10, 60, 390, 290), L"", 1, 0));
    ASSERT_NE(field, nullptr);
    field->SetTransparent(0, 0, 0x00FF00);  // no transparency
    auto* box = new MComboBox(&dialog_, 281, CRect(20, 20, 240, 52));
    dialog_.GetPaintManager().AddControl(box, 1);
    box->SetImage(L"img_combobox.png", 4);
    for (const wchar_t* t : {L"1 minute", L"5 minutes", L"10 minutes", L"30 minutes"}) box->AddItem(t);
    box->SetCurSel(0);
    dialog_.GetPaintManager().Invalidate();
    tesseltest::PumpFor(300);
    ASSERT_EQ(ScreenPixel(200, 150), 0x00FF00u) << "the green field is not on the screen";
    Input(At(100, 36) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return box->IsOpen() && box->GetDropDown() && box->GetDropDown()->GetSafeHwnd(); }));
    tesseltest::PumpFor(400);
    // The drop-down: (box left + 4, box bottom + 2) to (box right - 6, + 4 rows + 12);
    // its rounded corners are left out.
    const CRect drop(24 + 6, 54 + 6, 234 - 6, 54 + 4 * 30 + 12 - 6);
    const auto pixels = ScreenArea(drop);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(drop.Width() * drop.Height()));
    keyloft::testing::ScreenReader::SavePng(ScreenArea(CRect(0, 0, 260, 200)), 260, 200,
                                            L"controls-lists-drop-down-on-x.png");
    int greenish = 0;
    for (std::uint32_t p : pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (g > r + 40 && g > b + 40) ++greenish;
    }
    EXPECT_EQ(greenish, 0) << "the field behind shows through the drop-down";
}

TEST_F(ListsOnX, RowRenamedByTypingIntoItsEditor) {
    auto* list = new DListBox(&dialog_, 67, CRect(20, 20, 260, 200));
    dialog_.GetPaintManager().AddControl(list, 1);
    list->SetImage(L"icon//icon_circle.png", 2);
    list->SetEditImage(L"img_edit.png", 4);
    list->EnableShowEdit(TRUE);
    for (const wchar_t* t : {L"Profile 1", L"Profile 2", L"Profile 3"}) list->AddString(t, 0);
    tesseltest::PumpFor(200);
    Input(At(120, 20 + 32 + 16) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return list->GetCurSel() == 1; }));
    list->ShowEdit();
    ASSERT_NE(list->GetEditWindow(), nullptr);
    tesseltest::PumpFor(200);
    Input(At(150, 20 + 32 + 16) + "key ctrl+a type --delay 40 Gaming");
    // What the server shows with the editor open over the row, kept for review.
    tesseltest::PumpFor(200);
    const CRect shot(0, 0, 280, 220);
    const auto pixels = ScreenArea(shot);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(shot.Width() * shot.Height()));
    ASSERT_EQ(std::count(pixels.begin(), pixels.end(), keyloft::testing::kNoPixel), 0) << "the shot leaves the screen";
    EXPECT_TRUE(keyloft::testing::ScreenReader::SavePng(pixels, shot.Width(), shot.Height(),
                                                        L"controls-lists-editor-on-x.png"));
    Input("key Return");
    ASSERT_TRUE(WaitFor([&] { return !Notes(67, kNotifyEditClosed).empty(); }));
    EXPECT_EQ(Notes(67, kNotifyEditClosed), (std::vector<Note>{{67, kNotifyEditClosed, 0, 1}}));
    EXPECT_EQ(list->GetItemText(1), L"Gaming");
    EXPECT_FALSE(list->GetEditWindow()->IsShown());
    // Typed characters arrived one by one: code 26 for each change.
    EXPECT_GE(Notes(67, kNotifyEditChanged).size(), 6u);
}

TEST_F(ListsOnX, TypingReplacesTheOldTextAndEscapeBringsItBack) {
    auto* list = new DListBox(&dialog_, 67, CRect(20, 20, 260, 200));
    dialog_.GetPaintManager().AddControl(list, 1);
    list->SetEditImage(L"img_edit.png", 4);
    list->EnableShowEdit(TRUE);
    for (const wchar_t* t : {L"Profile 1", L"Profile 2"}) list->AddString(t, 0);
    tesseltest::PumpFor(200);
    struct Case {
        const char* keys;       // typed after the editor opened
        const wchar_t* row;     // the row's text afterwards
        size_t closedNotes;     // code 29 so far
    } cases[] = {
        {"type --delay 40 Gaming", L"Gaming", 1},            // no need to clear the old name first
        {"type --delay 40 Office", L"Gaming", 1},            // then Escape: back to the name before
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.keys);
        Input(At(120, 20 + 32 + 16) + "click 1");
        ASSERT_TRUE(WaitFor([&] { return list->GetCurSel() == 1; }));
        list->ShowEdit();
        ASSERT_NE(list->GetEditWindow(), nullptr);
        tesseltest::PumpFor(200);
        Input(c.keys);
        tesseltest::PumpFor(200);
        Input(i == 0 ? "key Return" : "key Escape");
        ASSERT_TRUE(WaitFor([&] { return !list->GetEditWindow()->IsShown(); })) << "the editor stayed open";
        EXPECT_EQ(list->GetEditRow(), -1);
        EXPECT_EQ(list->GetItemText(1), c.row);
        EXPECT_EQ(Notes(67, kNotifyEditClosed).size(), c.closedNotes);
    }
    // A click after Escape saves nothing.
    Input(At(120, 20 + 16) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return list->GetCurSel() == 0; }));
    EXPECT_EQ(list->GetItemText(1), L"Gaming");
    EXPECT_EQ(Notes(67, kNotifyEditClosed).size(), 1u);
}

TEST_F(ListsOnX, DigitsOnlyRefusesLetters) {
    auto* edit = new MEdit(&dialog_, 119, CRect(20, 20, 140, 50), L"");
    dialog_.GetPaintManager().AddControl(edit, 1);
    edit->SetImage(L"img_edit.png", 4);
    edit->SetNumberOnly(TRUE);
    edit->SetLimitText(3);
    tesseltest::PumpFor(200);
    Input(At(60, 35) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return edit->IsEditorShown() != 0; }));
    tesseltest::PumpFor(100);
    Input("type --delay 40 1a2b3c4");
    tesseltest::PumpFor(300);
    EXPECT_EQ(edit->GetEditText(), L"123");  // letters refused, and at most 3 characters
    EXPECT_EQ(edit->GetTitleEx(), L"123");
}

TEST_F(ListsOnX, ChineseTextPastedAndDrawnWithTheChineseFont) {
    auto* edit = new MEdit(&dialog_, 240, CRect(20, 20, 260, 56), L"");
    dialog_.GetPaintManager().AddControl(edit, 1);
    edit->SetImage(L"img_edit.png", 4);
    auto* other = new MEdit(&dialog_, 241, CRect(20, 80, 260, 116), L"");
    dialog_.GetPaintManager().AddControl(other, 1);
    const std::wstring chinese = L"\x952E\x76D8\x5B8F";  // "keyboard macro"
    // The text goes on the clipboard the way a user's copy puts it there.
    platform::richtext::RichText source;
    source.SetText(chinese);
    source.SetSelAll();
    ASSERT_TRUE(source.Copy());
    tesseltest::PumpFor(200);
    Input(At(100, 38) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return edit->IsEditorShown() != 0; }));
    tesseltest::PumpFor(100);
    Input("key ctrl+v");
    ASSERT_TRUE(WaitFor([&] { return edit->GetEditText() == CString(chinese); }));
    EXPECT_FALSE(Notes(240, kNotifyEditChanged).empty());
    // Leaving the box closes the editor; the box then draws the text itself.
    Input(At(100, 98) + "click 1");
    ASSERT_TRUE(WaitFor([&] { return !edit->IsEditorShown(); }));
    EXPECT_EQ(edit->GetTitleEx(), CString(chinese));
    EXPECT_EQ(Notes(240, kNotifyEditClosed).size(), 1u);

    // What the server shows in the text rectangle against the same text drawn with
    // the Chinese family at the same size: the glyphs, not empty boxes.
    CRect text = edit->CalcTextRect(FALSE);
    text.OffsetRect(20, 20);
    // Let the box's own picture reach the server (the field's last picture may linger briefly).
    tesseltest::PumpFor(500);
    int shown = 0;
    WaitFor([&] {
        shown = Lit(ScreenArea(text));
        return shown > 0;
    });
    {
        const CRect shot(0, 0, 280, 130);
        keyloft::testing::ScreenReader::SavePng(ScreenArea(shot), shot.Width(), shot.Height(),
                                                L"controls-lists-chinese-on-x.png");
    }
    platform::draw::Image reference(text.Width(), text.Height());
    reference.Fill(0xFF000000);
    platform::draw::Dc dc(&reference);
    platform::draw::Font font(L"WenQuanYi Micro Hei", 14.0f, 0);
    platform::draw::Rect r(0, 0, text.Width(), text.Height());
    platform::draw::DrawText(dc, chinese, r, 0xFFFFFF, &font,
                             platform::draw::kDtLeft | platform::draw::kDtSingleLine | platform::draw::kDtVCenter);
    std::vector<std::uint32_t> ref;
    for (int y = 0; y < reference.Height(); ++y)
        for (int x = 0; x < reference.Width(); ++x) ref.push_back(reference.GetPixel(x, y) & 0xFFFFFF);
    const int expected = Lit(ref);
    ASSERT_GT(expected, 40);
    EXPECT_GT(shown, expected * 6 / 10) << "shown " << shown << " of about " << expected;
    EXPECT_LT(shown, expected * 14 / 10) << "shown " << shown << " of about " << expected;
}
