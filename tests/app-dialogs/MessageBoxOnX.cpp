// The message box on a real X server (with the window manager where installed),
// answered by real key presses through the server's test extension: the box is
// the active window, so Enter and Escape reach it without a click first.
#include <gtest/gtest.h>

#include <string>

#include "DialogsFixture.h"
#include "app/CUIMessageBox.h"
#include "support/PrivateX.h"

namespace {

using namespace dialogtest;
using keyloft::ShowMessageBox;
namespace W = ::platform;

class MessageBoxOnX : public keyloft::testing::PrivateXTest {
protected:
    static void SetUpTestSuite() {
        StartServer(800, 600);
        StartWindowManager();
    }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        PrivateXTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NE(owner.Open(CRect(100, 80, 700, 520)), nullptr);
        owner.ShowWindow(W::SW_SHOWNORMAL);
        tesseltest::PumpFor(300);
    }

    ProgramFolder folder{1033};
    Owner owner;
};

TEST_F(MessageBoxOnX, EnterAndEscapeAnswerTheBox) {
    struct Case {
        int style;
        const char* keys;
        int answer;
    } cases[] = {
        {keyloft::CUIMessageBox::kStyleOkCancel, "key Escape", 2},
        {keyloft::CUIMessageBox::kStyleOkCancel, "key Return", 1},
        {keyloft::CUIMessageBox::kStyleOk, "key Escape", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        int ticks = 0;
        bool typed = false;
        owner.RunDuring([&] {
            const W::HWND box = FindPopup(L"MessageBox");
            // Shown for a few ticks first, so the server has mapped and focused it.
            if (!box || !W::IsWindowVisible(box) || ++ticks < 10 || typed) return false;
            typed = true;
            Input(c.keys);
            return false;  // until the box is gone
        });
        const int answer = ShowMessageBox(L"Message", owner.GetSafeHwnd(), L"Title", c.style);
        owner.RunDuring(nullptr);
        EXPECT_TRUE(typed);
        EXPECT_EQ(answer, c.answer);
        EXPECT_FALSE(owner.gaveUp) << "the key did not reach the box";
        owner.gaveUp = false;
    }
}

}  // namespace
