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

}  // namespace
