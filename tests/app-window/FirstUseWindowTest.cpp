// The main window as a first-time user meets it, through the window's own mouse
// and key messages: renaming a profile by typing over its name and taking it back
// with Escape, the looks that tell the edited key from the assigned ones and the
// hovered one, a press on one picker item released on another, and the key tips.
#include <algorithm>
#include <string>
#include <vector>

#include "CEditWindow.h"
#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MainWindowFixture.h"
#include "keys/KeyFunction.h"

namespace {

using namespace keyloft_window_test;
using namespace keyloft;
using TesselUI::CPoint;
using TesselUI::CRect;
using tesseltest::PumpUntil;
namespace W = ::platform;

class FirstUse : public MainWindow {
protected:
    W::HWND Hwnd() { return dialog->GetSafeHwnd(); }
    void Move(CPoint at) { W::SendMessageW(Hwnd(), W::WM_MOUSEMOVE, 0, W::MAKELPARAM(at.x, at.y)); }
    void Press(CPoint at) {
        Move(at);
        W::SendMessageW(Hwnd(), W::WM_LBUTTONDOWN, W::MK_LBUTTON, W::MAKELPARAM(at.x, at.y));
    }
    void Release(CPoint at) { W::SendMessageW(Hwnd(), W::WM_LBUTTONUP, 0, W::MAKELPARAM(at.x, at.y)); }
    void Click(CPoint at) {
        Press(at);
        Release(at);
    }
    CPoint CentreOf(int id) { return dialog->Control(id)->GetRect().CenterPoint(); }
    CPoint ProfileRow(int row) {
        const CRect r = ProfileList()->GetRect();
        const int h = ProfileList()->GetItemHeight();
        return CPoint(r.left + 120, r.top + row * h + h / 2);
    }
    // Typed into the open editor as the keyboard types: one character at a time.
    void Type(const std::wstring& text) {
        TesselUI::CEditWindow* editor = ProfileList()->GetEditWindow();
        ASSERT_NE(editor, nullptr);
        for (wchar_t c : text) W::SendMessageW(editor->GetSafeHwnd(), W::WM_CHAR, c, 1);
    }
    void Key(UINT vk) {
        TesselUI::CEditWindow* editor = ProfileList()->GetEditWindow();
        ASSERT_NE(editor, nullptr);
        W::SendMessageW(editor->GetSafeHwnd(), W::WM_KEYDOWN, vk, 1);
    }
    TesselUI::KeyboardCtrl* View() { return dialog->Get<TesselUI::KeyboardCtrl>(68); }
    TesselUI::KeyFuncControl* Picker() { return dialog->Get<TesselUI::KeyFuncControl>(74); }
    TesselUI::KEY_INFO* KeyItem(int code) {
        for (TesselUI::KEY_INFO* item : View()->GetKeyItems())
            if (static_cast<int>(item->keyValue) == code) return item;
        return nullptr;
    }
    CPoint KeyCentre(int code) {
        TesselUI::KEY_INFO* item = KeyItem(code);
        EXPECT_NE(item, nullptr) << "no key " << code << " in the view";
        return item ? View()->GetKeyClientRect(*item).CenterPoint() : CPoint();
    }
    CPoint PickerCentre(int data) {
        for (TesselUI::KeyFuncItem* item : Picker()->GetItems())
            if (item->data == data) {
                CRect r = item->rect;
                r.OffsetRect(Picker()->GetRect().left, Picker()->GetRect().top);
                return r.CenterPoint();
            }
        ADD_FAILURE() << "no picker item " << data;
        return CPoint();
    }
    // What the store holds for a key of the current profile on the normal layer
    // (macro type and value; 0, 0 for none).
    std::pair<int, int> Stored(int key) {
        KeyAssignment row;
        if (!ProfileStore::Instance().GetKeyAssignment(dialog->Model().keys.profile, 0, key, row)) return {0, 0};
        return {row.macro_type, row.macro_value};
    }
    void Settle() { ASSERT_TRUE(PumpUntil([&] { return Idle(); }, 60000)); }
    std::wstring StoredName(int row) {
        std::wstring name;
        EXPECT_TRUE(ProfileStore::Instance().GetProfileName(static_cast<int>(ProfileList()->GetItemData(row)), name));
        return name;
    }
};

TEST_F(FirstUse, TypingOverAProfileNameReplacesItAndEscapeTakesItBack) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const std::wstring second = std::wstring(ProfileList()->GetItemText(1));
    ASSERT_FALSE(second.empty());

    // Typed straight after the rename button: the old name goes.
    Click(ProfileRow(1));
    ASSERT_EQ(ProfileList()->GetCurSel(), 1);
    Click(CentreOf(63));
    ASSERT_EQ(ProfileList()->GetEditRow(), 1) << "the rename button opened no editor";
    ASSERT_NO_FATAL_FAILURE(Type(L"Gaming"));
    ASSERT_NO_FATAL_FAILURE(Key(W::VK_RETURN));
    EXPECT_FALSE(ProfileList()->GetEditWindow()->IsShown());
    EXPECT_EQ(std::wstring(ProfileList()->GetItemText(1)), L"Gaming");
    EXPECT_EQ(StoredName(1), L"Gaming");

    // Escape: the name from before the edit, the editor closed, nothing stored,
    // and a click elsewhere afterwards stores nothing either.
    struct Case {
        const char* what;
        bool clickAfter;
    } cases[] = {{"escape alone", false}, {"escape, then a click on another row", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(ProfileRow(1));
        Click(CentreOf(63));
        ASSERT_EQ(ProfileList()->GetEditRow(), 1);
        ASSERT_NO_FATAL_FAILURE(Type(L"Office"));
        ASSERT_NO_FATAL_FAILURE(Key(W::VK_ESCAPE));
        EXPECT_FALSE(ProfileList()->GetEditWindow()->IsShown()) << "Escape left the editor open";
        EXPECT_EQ(ProfileList()->GetEditRow(), -1);
        if (c.clickAfter) Click(ProfileRow(2));
        EXPECT_EQ(std::wstring(ProfileList()->GetItemText(1)), L"Gaming");
        EXPECT_EQ(StoredName(1), L"Gaming");
        EXPECT_TRUE(boxes.empty()) << "a refusal box for a name nobody kept";
    }
}

// A press on one picker item slid onto another before the release is no pick, as
// with any button: the selected key keeps its function and nothing is sent.
TEST_F(FirstUse, APressSlidFromOnePickerItemToAnotherAssignsNothing) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    constexpr int kKeyA = 4, kQ = 20, kW = 26;
    Click(KeyCentre(kKeyA));
    ASSERT_EQ(dialog->Model().keys.selectedKey, kKeyA);
    const std::size_t sent = kb->Reports().size();

    Press(PickerCentre(kQ));
    W::SendMessageW(Hwnd(), W::WM_MOUSEMOVE, W::MK_LBUTTON,
                    W::MAKELPARAM(PickerCentre(kW).x, PickerCentre(kW).y));
    Release(PickerCentre(kW));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Stored(kKeyA), std::make_pair(0, 0)) << "the slide assigned a function";
    EXPECT_EQ(waitsShown, 0) << "an upload was queued";
    EXPECT_FALSE(KeyItem(kKeyA)->checked);

    // A plain click on W still assigns it.
    Click(PickerCentre(kW));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Stored(kKeyA).second, kW);
    EXPECT_TRUE(KeyItem(kKeyA)->checked);
    EXPECT_GT(kb->Reports().size(), sent);
}

// On the key page as the user sees it: a key with a function, the key being
// edited and the key under the pointer each in their own colour at the key's
// edge; in the profile list the selected row and the row under the pointer too.
TEST_F(FirstUse, TheEditedKeyTheAssignedKeysAndTheHoveredOneLookDifferent) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    constexpr int kKeyA = 4, kKeyG = 10, kKeyL = 15, kVolumeUp = 234;
    auto frame = [&] {
        dialog->GetPaintManager().Invalidate();
        W::UpdateWindow(Hwnd());
        int w = 0, h = 0;
        auto pixels = W::GetWindowPixels(Hwnd(), &w, &h);
        EXPECT_EQ(w, 1280);
        return pixels;
    };
    // The colour at the middle of a key's left edge that differs most from the
    // same line in `plain`.
    auto edgeLook = [&](const std::vector<std::uint32_t>& plain, const std::vector<std::uint32_t>& now, int code) {
        const CRect r = View()->GetKeyClientRect(*KeyItem(code));
        const int y = (r.top + r.bottom) / 2;
        std::uint32_t best = 0;
        int far = -1;
        for (int x = r.left - 5; x <= r.left + 2; ++x) {
            const std::uint32_t a = plain[static_cast<size_t>(y * 1280 + x)] & 0xFFFFFF;
            const std::uint32_t b = now[static_cast<size_t>(y * 1280 + x)] & 0xFFFFFF;
            int d = 0;
            for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
            if (d > far) far = d, best = b;
        }
        return far > 60 ? best : 0x01000000u;  // no visible look
    };
    auto distance = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    };
    Move(CPoint(5, 700));
    const auto plain = frame();

    // A gets volume up; G is then the key being edited, L is under the pointer.
    Click(KeyCentre(kKeyA));
    Click(PickerCentre(kVolumeUp));
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_TRUE(KeyItem(kKeyA)->checked);
    Click(KeyCentre(kKeyG));
    ASSERT_EQ(dialog->Model().keys.selectedKey, kKeyG);
    Move(KeyCentre(kKeyL));
    const auto now = frame();
    SavePage("keys-edited-assigned-hovered-en");
    const std::uint32_t assigned = edgeLook(plain, now, kKeyA), edited = edgeLook(plain, now, kKeyG),
                        hovered = edgeLook(plain, now, kKeyL);
    for (std::uint32_t c : {assigned, edited, hovered}) EXPECT_NE(c, 0x01000000u) << "a key in a state looks plain";
    EXPECT_GT(distance(assigned, edited), 150) << std::hex << assigned << " " << edited;
    EXPECT_GT(distance(assigned, hovered), 150) << std::hex << assigned << " " << hovered;
    EXPECT_GT(distance(edited, hovered), 150) << std::hex << edited << " " << hovered;

    // The profile list: the first profile selected, the pointer on the third.
    Move(ProfileRow(2));
    const auto rows = frame();
    const int x = ProfileList()->GetRect().right - 10;
    const std::uint32_t selectedRow = rows[static_cast<size_t>(ProfileRow(0).y * 1280 + x)] & 0xFFFFFF;
    const std::uint32_t hoveredRow = rows[static_cast<size_t>(ProfileRow(2).y * 1280 + x)] & 0xFFFFFF;
    const std::uint32_t plainRow = rows[static_cast<size_t>(ProfileRow(1).y * 1280 + x)] & 0xFFFFFF;
    EXPECT_GT(distance(selectedRow, hoveredRow), 150) << std::hex << selectedRow << " " << hoveredRow;
    EXPECT_GT(distance(hoveredRow, plainRow), 20) << "the hovered row shows nothing";
}

// The key tip over a key given a function through the key menu: the menu's
// click puts the tip away (it stayed up, stale, after the menu closed), and the
// next visit shows the function once: its caption and its label, not the
// caption twice.
TEST_F(FirstUse, KeyTipsAfterTheKeyMenu) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    constexpr int kKeyA = 4;
    const CPoint a = KeyCentre(kKeyA);
    auto tipShown = [&] {
        const auto* tips = View()->GetKeyTipWindow();
        return View()->GetKeyTipState().shown && tips && W::IsWindowVisible(tips->GetSafeHwnd());
    };
    Move(a);
    Move(CPoint(a.x + 1, a.y));
    ASSERT_TRUE(tipShown());

    struct Case {
        int command;
        std::wstring line2, line3;
    } cases[] = {
        {kKeyMenuDisable, T(202), L""},
        {kKeyMenuDefault, L"Keyboard", std::wstring(KeyItem(kKeyA)->text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Move(a);
        Move(CPoint(a.x + 1, a.y));
        // The right click that opens the menu.
        W::SendMessageW(Hwnd(), W::WM_RBUTTONDOWN, W::MK_RBUTTON, W::MAKELPARAM(a.x + 1, a.y));
        W::SendMessageW(Hwnd(), W::WM_RBUTTONUP, 0, W::MAKELPARAM(a.x + 1, a.y));
        ASSERT_FALSE(menus.empty()) << "no key menu";
        EXPECT_FALSE(tipShown()) << "the tip stayed up over the menu";
        W::SendMessageW(Hwnd(), kMsgKeyMenuChoice, 0, c.command);
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_FALSE(tipShown()) << "the tip came back before the pointer moved";
        Move(CPoint(a.x + 2, a.y));
        ASSERT_TRUE(tipShown());
        EXPECT_EQ(std::wstring(View()->GetKeyTipState().line2), c.line2);
        EXPECT_EQ(std::wstring(View()->GetKeyTipState().line3), c.line3);
    }
}

}  // namespace
