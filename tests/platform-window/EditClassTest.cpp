// The system "Edit" class and child windows: a text field placed in its parent's
// client area, typed into through the platform's own key events (Qt), with the
// class's messages, notifications and colours, and a sub-class in front of it.
#include <gtest/gtest.h>

#include <string>

#include "TestWindow.h"
#include "platform/draw/Dc.h"
#include "platform/draw/Font.h"
#include "platform/window/Window.h"

using namespace platform;
using namespace wintest;

namespace {

// The parent: records notifications, answers the colour question.
struct Parent {
    std::vector<std::pair<UINT, LPARAM>> commands;  // (notification code, window)
    std::vector<WPARAM> chars;                      // WM_CHAR that reached it
    COLORREF text = RGB(255, 255, 0);
    COLORREF back = RGB(0, 0, 160);
    int colourQuestions = 0;
};
Parent* g_parent = nullptr;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND && g_parent) g_parent->commands.emplace_back(HIWORD(w), l);
    if (msg == WM_CHAR && g_parent) g_parent->chars.push_back(w);
    if (msg == WM_CTLCOLOREDIT && g_parent) {
        ++g_parent->colourQuestions;
        auto* dc = reinterpret_cast<draw::Dc*>(w);
        draw::SetTextColor(*dc, g_parent->text);
        draw::SetBkColor(*dc, g_parent->back);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

// A sub-class of "Edit", as an in-place editor is: it sees every key first and
// swallows 'q' and Enter.
WNDPROC g_editProc = nullptr;
std::vector<std::pair<UINT, WPARAM>> g_keys;
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_KEYDOWN || msg == WM_CHAR) g_keys.emplace_back(msg, w);
    if (msg == WM_CHAR && (w == 'q' || w == '\r')) return 0;
    return CallWindowProcW(g_editProc, hwnd, msg, w, l);
}

class EditClass : public ::testing::Test {
protected:
    void SetUp() override {
        g_parent = &parent_;
        g_keys.clear();
        WNDCLASSEXW cls;
        cls.lpfnWndProc = &ParentProc;
        cls.lpszClassName = L"EditTestParent";
        RegisterClassExW(&cls);
        WNDCLASSEXW edit;
        ASSERT_TRUE(GetClassInfoExW(nullptr, L"Edit", &edit));
        g_editProc = edit.lpfnWndProc;
        edit.lpfnWndProc = &SubclassProc;
        edit.lpszClassName = L"EditTestSub";
        RegisterClassExW(&edit);
        parentHwnd_ = CreateWindowExW(0, L"EditTestParent", L"parent", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
        ASSERT_NE(parentHwnd_, nullptr);
        ShowWindow(parentHwnd_, SW_SHOW);
        PumpUntil([] { return false; }, 30);
    }
    void TearDown() override {
        DestroyWindow(parentHwnd_);
        PumpUntil([] { return false; }, 10);
        g_parent = nullptr;
    }
    HWND MakeEdit(const wchar_t* cls, DWORD style, int id = 42) {
        return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 10, 20, 200, 24, parentHwnd_,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    }
    static std::wstring Text(HWND h) {
        wchar_t buf[256] = {};
        GetWindowTextW(h, buf, 256);
        return buf;
    }
    // A key as the platform delivers it, pressed and released.
    static void Type(HWND h, UINT vk, const std::wstring& text = L"", DWORD mods = 0) {
        SendKeyForTesting(h, vk, text, mods, true);
        SendKeyForTesting(h, vk, L"", mods, false);
    }
    static void TypeText(HWND h, const std::wstring& s) {
        for (wchar_t c : s) Type(h, (c >= L'a' && c <= L'z') ? UINT(c - L'a' + 'A') : UINT(c), std::wstring(1, c));
    }
    int Count(UINT code) const {
        int n = 0;
        for (auto& [c, l] : parent_.commands) n += c == code;
        return n;
    }
    Parent parent_;
    HWND parentHwnd_ = nullptr;
};

}  // namespace

TEST_F(EditClass, ChildSitsInItsParentsClientArea) {
    HWND edit = MakeEdit(L"Edit", 0);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), parentHwnd_);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_ID), 42);
    RECT r;
    ASSERT_TRUE(GetWindowRect(edit, &r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    SetWindowPos(parentHwnd_, nullptr, 200, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(GetWindowRect(edit, &r));
    EXPECT_EQ(r.left, 210);  // moved with its parent
    EXPECT_EQ(r.top, 100);
    POINT p{0, 0};
    ClientToScreen(edit, &p);
    EXPECT_EQ(p.x, 210);
    DestroyWindow(parentHwnd_);
    EXPECT_FALSE(IsWindow(edit));  // destroyed with it
}

// Typing, Backspace, a selection replaced, the clipboard and undo, through the
// platform's key events, with EN_CHANGE for each change.
TEST_F(EditClass, TypingEditsTheTextAndTellsTheParent) {
    HWND edit = MakeEdit(L"Edit", 0);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return IsKeyboardFocusForTesting(edit) && Count(EN_SETFOCUS) > 0; }));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetActiveWindow(), parentHwnd_);
    TypeText(edit, L"abc");
    EXPECT_EQ(Text(edit), L"abc");
    EXPECT_EQ(Count(EN_CHANGE), 3);
    EXPECT_EQ(parent_.commands.back().second, reinterpret_cast<LPARAM>(edit));
    Type(edit, 0x08);  // Backspace
    EXPECT_EQ(Text(edit), L"ab");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    DWORD s = 9, e = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 2u);
    TypeText(edit, L"x");  // replaces the selection
    EXPECT_EQ(Text(edit), L"x");
    Type(edit, 'A', L"\x01", MK_CONTROL);  // select all
    Type(edit, 'C', L"\x03", MK_CONTROL);  // copy
    SendMessageW(edit, EM_SETSEL, 1, 1);
    Type(edit, 'V', L"\x16", MK_CONTROL);  // paste after it
    EXPECT_EQ(Text(edit), L"xx");
    EXPECT_TRUE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    SendMessageW(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), L"x");
    // Taking the focus away tells the parent.
    SetFocus(parentHwnd_);
    EXPECT_TRUE(PumpUntil([&] { return Count(EN_KILLFOCUS) > 0; }));
}

// What the field refuses: a text limit, letters in a digits-only field.
TEST_F(EditClass, LimitsDigitsAndPassword) {
    struct Case {
        DWORD style;
        int limit;
        std::wstring typed, want;
    } cases[] = {
        {0, 3, L"abcde", L"abc"},
        {ES_NUMBER, 0, L"a1b2", L"12"},
        {ES_PASSWORD, 0, L"pw", L"pw"},
    };
    for (const Case& c : cases) {
        HWND edit = MakeEdit(L"Edit", c.style);
        ASSERT_NE(edit, nullptr);
        if (c.limit) SendMessageW(edit, EM_SETLIMITTEXT, c.limit, 0);
        SetFocus(edit);
        PumpUntil([&] { return IsKeyboardFocusForTesting(edit) != FALSE; });
        TypeText(edit, c.typed);
        EXPECT_EQ(Text(edit), c.want) << "style " << c.style;
        if (c.style & ES_PASSWORD) {
            EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
            SendMessageW(edit, EM_SETPASSWORDCHAR, 0x25CF, 0);
            EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
        }
        DestroyWindow(edit);
    }
}

// A sub-class sees WM_KEYDOWN and WM_CHAR first, control characters included, and
// swallows what it does not pass on.
TEST_F(EditClass, SubclassSeesKeysFirstAndMaySwallowThem) {
    HWND edit = MakeEdit(L"EditTestSub", 0);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return IsKeyboardFocusForTesting(edit) != FALSE; }));
    TypeText(edit, L"pq");
    EXPECT_EQ(Text(edit), L"p");  // 'q' swallowed
    g_keys.clear();
    Type(edit, 0x08);
    Type(edit, VK_RETURN);
    Type(edit, VK_ESCAPE);
    Type(edit, VK_TAB);
    Type(edit, 'A', L"\x01", MK_CONTROL);
    std::vector<WPARAM> chars;
    for (auto& [m, w] : g_keys)
        if (m == WM_CHAR) chars.push_back(w);
    EXPECT_EQ(chars, (std::vector<WPARAM>{8, 13, 27, 9, 1}));
    EXPECT_EQ(Text(edit), L"");  // Backspace went through; the others change nothing
    EXPECT_GE(g_keys.size(), 10u);
    EXPECT_EQ(g_keys.front(), (std::pair<UINT, WPARAM>{WM_KEYDOWN, 0x08}));
}

// Text from an input method (Chinese here) arrives whole, as one change.
TEST_F(EditClass, InputMethodTextIsCommitted) {
    HWND edit = MakeEdit(L"Edit", 0);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    ASSERT_TRUE(PumpUntil([&] { return IsKeyboardFocusForTesting(edit) != FALSE; }));
    ASSERT_TRUE(CommitInputMethodTextForTesting(edit, L"zhong", L"\u4E2D\u6587"));
    EXPECT_EQ(Text(edit), L"\u4E2D\u6587");
    SetWindowTextW(edit, L"set");
    PumpUntil([&] { return Text(edit) == L"set"; });
    EXPECT_EQ(Text(edit), L"set");
}

// The parent's colours (WM_CTLCOLOREDIT) are what the field is drawn in; the
// child is drawn inside the parent's picture at its place.
TEST_F(EditClass, ParentColoursPaintTheField) {
    HWND edit = MakeEdit(L"Edit", 0);
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"WWWW");
    PumpUntil([] { return false; }, 50);
    int w = 0, h = 0;
    const auto pixels = GrabWindowForTesting(parentHwnd_, &w, &h);
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    EXPECT_GT(parent_.colourQuestions, 0);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(205, 40), 0x0000A0u);  // the field's background, near its right end
    int yellow = 0;  // text pixels, smoothed at their edges: red and green high, blue low
    for (int y = 20; y < 44; ++y)
        for (int x = 10; x < 110; ++x) {
            const std::uint32_t c = at(x, y);
            yellow += ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x60;
        }
    EXPECT_GT(yellow, 20);  // the text in the parent's text colour
    EXPECT_NE(at(5, 5), 0x0000A0u);  // outside the field: not the field's colour
}

// An ordinary window gets the control characters too, after their key downs:
// in-place editors and the macro recorder rely on them.
TEST_F(EditClass, WindowsGetControlCharacters) {
    struct Case {
        UINT vk;
        const wchar_t* text;
        DWORD mods;
    } cases[] = {{0x08, L"\b", 0}, {VK_RETURN, L"\r", 0}, {VK_ESCAPE, L"\x1b", 0}, {VK_TAB, L"\t", 0},
                 {'A', L"\x01", MK_CONTROL}, {'Z', L"\x1a", MK_CONTROL}, {'B', L"b", 0}};
    for (const Case& c : cases) Type(parentHwnd_, c.vk, c.text, c.mods);
    EXPECT_TRUE(PumpUntil([&] { return parent_.chars.size() >= 7; }, 1000));
    EXPECT_EQ(parent_.chars, (std::vector<WPARAM>{8, 13, 27, 9, 1, 26, 'b'}));
}

// The alignment styles place the text; the font the window sets is the one drawn.
TEST_F(EditClass, AlignmentAndFontPlaceTheText) {
    struct Case {
        DWORD style;
        int from, to;  // the part of the 200-pixel field that holds the text
    } cases[] = {{ES_LEFT, 0, 80}, {ES_CENTER, 60, 140}, {ES_RIGHT, 120, 200}};
    draw::Font font(L"DejaVu Sans", 14.0f);
    for (const Case& c : cases) {
        HWND edit = MakeEdit(L"Edit", c.style);
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(&font), 0);
        EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(&font));
        SetWindowTextW(edit, L"MMM");
        PumpUntil([] { return false; }, 40);
        int w = 0, h = 0;
        const auto pixels = GrabWindowForTesting(parentHwnd_, &w, &h);
        ASSERT_EQ(w, 300);
        int inside = 0, outside = 0;
        for (int y = 20; y < 44; ++y)
            for (int x = 10; x < 210; ++x) {
                const std::uint32_t p = pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
                const bool text = ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) < 0x60;
                if (!text) continue;
                (x - 10 >= c.from && x - 10 < c.to ? inside : outside)++;
            }
        EXPECT_GT(inside, 20) << "style " << c.style;
        EXPECT_EQ(outside, 0) << "style " << c.style;
        DestroyWindow(edit);
    }
}
