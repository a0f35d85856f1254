// The message box as its callers meet it: its buttons per style, what each way of
// ending it answers, its window, and how it looks in English and Chinese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "tesselui/TextFit.h"
#include "MButton.h"
#include "MText.h"
#include "app/CUIMessageBox.h"
#include "app/ClosePopups.h"

using namespace dialogtest;
using namespace platform;
using keyloft::CUIMessageBox;
using keyloft::ShowMessageBox;

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(owner.Open(CRect(200, 100, 1000, 600)), nullptr);
        owner.ShowWindow(SW_SHOW);
    }
    // Runs a box over the owner; `act` runs once the box is up (from inside its modal
    // loop) and answers whether it is done.
    int Run(int style, std::function<bool(HWND, CUIMessageBox&)> act, const wchar_t* message = L"Message",
            const wchar_t* title = L"Title") {
        owner.RunDuring([act] {
            HWND h = FindPopup(L"MessageBox");
            if (!h) return false;
            auto* box = dynamic_cast<CUIMessageBox*>(MWindow::FromHandle(h));
            return box && act(h, *box);
        });
        return ShowMessageBox(message, owner.GetSafeHwnd(), title, style);
    }
    static void Click(HWND h, MControl* control) {
        const CRect r = control->GetRect();
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(h, WM_MOUSEMOVE, 0, at);
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(h, WM_LBUTTONUP, 0, at);
    }

    ProgramFolder folder{1033};
    Owner owner;
};

std::wstring Text(int id) { return keyloft::GetLanguageText(keyloft::kDialogSection, id); }

std::wstring TitleOf(MControl* c) {
    auto* f = dynamic_cast<MControlFont*>(c);
    return f ? std::wstring(f->GetTitle()) : L"<none>";
}

}  // namespace

// Which buttons each style makes, where, with which texts, and what pressing each answers.
TEST_F(MessageBoxes, EachStyleMakesItsButtonsAndEachButtonAnswersItsResult) {
    struct Case {
        int style;
        UINT press;  // 0: none, closed from outside instead
        int answer;
        CRect first, second;  // empty: no such button
        int firstText, secondText;
    };
    const Case cases[] = {
        {0, 33, 1, CRect(60, 160, 320, 190), CRect(), 20, 0},
        {4, 34, 2, CRect(70, 160, 170, 190), CRect(210, 160, 310, 190), 23, 25},
        {4, 33, 1, CRect(70, 160, 170, 190), CRect(210, 160, 310, 190), 23, 25},
        {1, 0, 2, CRect(), CRect(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " pressing " << c.press);
        bool seen = false;
        const int answer = Run(c.style, [&](HWND h, CUIMessageBox& box) {
            seen = true;
            MControl* first = box.GetControl(33);
            MControl* second = box.GetControl(34);
            EXPECT_EQ(first != nullptr, !c.first.IsRectEmpty());
            EXPECT_EQ(second != nullptr, !c.second.IsRectEmpty());
            if (first) {
                EXPECT_EQ(first->GetRect(), c.first);
                EXPECT_EQ(TitleOf(first), Text(c.firstText));
                EXPECT_EQ(dynamic_cast<MButton*>(first)->GetFrameSize(), 8);
            }
            if (second) {
                EXPECT_EQ(second->GetRect(), c.second);
                EXPECT_EQ(TitleOf(second), Text(c.secondText));
            }
            EXPECT_EQ(TitleOf(box.GetControl(31)), L"Title");
            EXPECT_EQ(TitleOf(box.GetControl(32)), L"Message");
            EXPECT_EQ(box.GetControl(32)->GetRect(), CRect(20, 70, 360, 130));
            if (c.press) Click(h, box.GetControl(c.press));
            else keyloft::ClosePopups();
            return true;
        });
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(FindPopup(L"MessageBox"), nullptr) << "the box outlived its answer";
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    EXPECT_FALSE(owner.gaveUp);
}

// The box is the active window: Enter answers with its first (default) button,
// Escape with its second, or with the only button a one-button notice has. A box
// that ignores the key stays up until the owner's step timer gives up on it (0).
TEST_F(MessageBoxes, EnterAnswersTheDefaultButtonAndEscapeCancels) {
    struct Case {
        int style;
        std::vector<UINT> keys;
        int answer;
    } cases[] = {
        {0, {VK_RETURN}, 1},
        {0, {VK_ESCAPE}, 1},
        {4, {VK_RETURN}, 1},
        {4, {VK_ESCAPE}, 2},
        {4, {'A', VK_TAB, VK_DOWN, VK_ESCAPE}, 2},  // other keys first answer nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " last key " << c.keys.back());
        bool sent = false;
        const int answer = Run(c.style, [&](HWND h, CUIMessageBox&) {
            if (!sent) {
                sent = true;
                for (UINT key : c.keys) {
                    SendMessageW(h, WM_KEYDOWN, key, 1);
                    SendMessageW(h, WM_KEYUP, key, 1);
                }
            }
            return false;  // until the box is gone
        });
        owner.RunDuring(nullptr);
        EXPECT_TRUE(sent);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(FindPopup(L"MessageBox"), nullptr);
        owner.gaveUp = false;
    }
}

// Closed by ClosePopups the box declines (2); ended any other way it answers 0.
TEST_F(MessageBoxes, ClosedFromOutsideAnswersTwoAndDestroyedAnswersZero) {
    EXPECT_EQ(Run(4, [](HWND, CUIMessageBox&) { keyloft::ClosePopups(); return true; }), 2);
    EXPECT_EQ(Run(0, [](HWND h, CUIMessageBox&) { return DestroyWindow(h) != FALSE; }), 0);
    // A close without a result (the window manager's close) is no acceptance either.
    EXPECT_EQ(Run(4, [](HWND h, CUIMessageBox&) { return PostMessageW(h, WM_CLOSE, 0, 0) != FALSE; }), 0);
    // Nor is a close that carries some other result: callers only know 1, 2 and 0.
    EXPECT_EQ(Run(4, [](HWND h, CUIMessageBox&) { return PostMessageW(h, WM_CLOSE, 7, 0) != FALSE; }), 0);
    EXPECT_FALSE(owner.gaveUp);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// The window: its name, size, styles, over the centre of its owner, the owner
// disabled only while it is up.
TEST_F(MessageBoxes, WindowIsCentredOverTheOwnerWithItsStyles) {
    RECT rect{}, ownerRect = WindowRect(owner.GetSafeHwnd());
    DWORD style = 0, exStyle = 0;
    BOOL ownerEnabled = TRUE;
    HWND boxOwner = nullptr;
    EXPECT_EQ(Run(0, [&](HWND h, CUIMessageBox&) {
        rect = WindowRect(h);
        style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
        exStyle = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE));
        ownerEnabled = owner.IsWindowEnabled();
        boxOwner = GetWindow(h, GW_OWNER);
        PostMessageW(h, WM_CLOSE, 1, 0);
        return true;
    }), 1);
    EXPECT_EQ(rect.right - rect.left, 380);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_EQ((rect.left + rect.right) / 2, (ownerRect.left + ownerRect.right) / 2);
    EXPECT_EQ((rect.top + rect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2);
    EXPECT_EQ(style & 0x96020000u, 0x96020000u);
    EXPECT_EQ(exStyle & (WS_EX_TOOLWINDOW | WS_EX_LAYERED), DWORD(WS_EX_TOOLWINDOW | WS_EX_LAYERED));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(boxOwner, owner.GetSafeHwnd());
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// Pictures of both styles in English and Chinese with real texts, for judging by
// eye (app-dialogs-messagebox-<language>-<style>-<message>.png in the build folder). The
// checks: the picture is the box's size, and the skin's background and buttons
// were drawn (the button differs from the background beside it).
TEST_F(MessageBoxes, PicturesInEnglishAndChinese) {
    struct Shot {
        int language, style, title, message;
    };
    const Shot shots[] = {{1033, 0, 33, 330}, {1033, 4, 291, 290}, {2052, 0, 33, 330}, {2052, 4, 168, 167},
                          {2052, 4, 194, 193}, {1034, 4, 196, 195}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(testing::Message() << s.language << " style " << s.style);
        ProgramFolder language(s.language);
        const std::wstring title = Text(s.title), message = Text(s.message);
        ASSERT_FALSE(title.empty());
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        const std::string path = "app-dialogs-messagebox-" + std::to_string(s.language) + "-" +
                                 std::to_string(s.style) + "-" + std::to_string(s.message) + ".png";
        Run(s.style,
            [&](HWND hwnd, CUIMessageBox&) {
                UpdateWindow(hwnd);
                pixels = GetWindowPixels(hwnd, &w, &h);
                if (pixels.empty()) return false;  // not painted yet
                SaveWindowImage(hwnd, path);
                PostMessageW(hwnd, WM_CLOSE, 2, 0);
                return true;
            },
            message.c_str(), title.c_str());
        ASSERT_EQ(w, 380);
        ASSERT_EQ(h, 200);
        const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * w + x]; };
        EXPECT_EQ(at(190, 100) >> 24, 0xFFu) << "the background is not opaque in the middle";
        EXPECT_NE(at(120, 175), at(40, 175)) << "no button drawn";
    }
}

// Every notice and question the program asks in a box, in each language: its
// title on one line, its message within the message's place (it wraps), its
// buttons' texts within the buttons.
TEST_F(MessageBoxes, EveryBoxTextFitsInEveryLanguage) {
    struct Box {
        int title, message, style;
    };
    const Box boxes[] = {{168, 167, 4}, {291, 290, 4}, {65, 295, 0},  {33, 330, 0},  {33, 621, 0},  {370, 369, 0},
                         {206, 293, 0}, {205, 260, 0}, {366, 365, 0}, {368, 367, 0}, {364, 363, 0}, {156, 175, 0},
                         {157, 176, 4}, {157, 177, 4}, {194, 193, 4}, {192, 191, 4}, {196, 195, 4}};
    for (int languageId : {1033, 1034, 1046, 2052}) {
        ProgramFolder language(languageId);
        std::string all;
        for (const Box& b : boxes) {
            const std::wstring title = Text(b.title), message = Text(b.message);
            Run(b.style,
                [&](HWND hwnd, CUIMessageBox& box) {
                    for (UINT id : {31u, 32u, 33u, 34u}) {
                        MControl* c = box.GetControl(id);
                        if (!c) continue;
                        for (const tesseltest::DrawnText& t : tesseltest::TextsOf(c))
                            if (auto line = tesseltest::Overflow(box.GetPaintManager(), t,
                                                                 CRect(0, 0, CUIMessageBox::kWidth, CUIMessageBox::kHeight)))
                                all += "\n  " + std::to_string(b.title) + "/" + std::to_string(b.message) + " " +
                                       std::to_string(id) + " " + *line;
                    }
                    PostMessageW(hwnd, WM_CLOSE, 2, 0);
                    return true;
                },
                message.c_str(), title.c_str());
        }
        EXPECT_TRUE(all.empty()) << "language " << languageId << ":" << all;
    }
    EXPECT_FALSE(owner.gaveUp);
}
