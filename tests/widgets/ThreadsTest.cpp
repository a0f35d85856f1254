// The lighting code changes key colours of the keyboard view from its own thread
// while the window thread paints and hit-tests the keys: under the thread
// sanitizer this shows whether every access holds the view's item lock.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "KeyboardCtrl.h"
#include "WidgetFixture.h"

namespace widgets_test {
namespace {

// A program folder of its own with a plain keyboard picture in the skin folder.
class KeyboardViewThreads : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        root_ = std::filesystem::path(testing::TempDir()) / ("widgets-threads-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "skins" / "theme1");
        platform::draw::Image picture(380, 100);
        picture.Fill(0xFF202838);
        ASSERT_TRUE(picture.SavePng((root_ / "skins" / "theme1" / "board.png").wstring()));
        Manager::SetProgramDir(root_.wstring());
    }
    void TearDown() override {
        WidgetTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_;
};

TEST_F(KeyboardViewThreads, ColoursChangeWhileTheWindowPaints) {
    Open(400, 120);
    auto* view = Add(new KeyboardCtrl(&dialog, 77, CRect(10, 10, 390, 110)));
    for (int i = 0; i < 8; ++i) view->AddKeyItem(L"K", L"Key", 0x04 + i, CRect(i * 45, 0, i * 45 + 40, 40), L"");
    // The painting mode draws every key in its colour, so drawing reads what the other thread writes.
    view->SetKeyboardImage(L"board.png");
    ASSERT_NE(view->GetKeyboardImage(), nullptr);
    view->SetWidthAndHeight(380, 100);
    view->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    std::atomic<bool> done{false};
    std::atomic<int> paints{0};
    std::thread lighting([&] {
        // Keeps changing colours until the window has painted a good number of times.
        for (int round = 1; round <= 400 || paints < 40; ++round) {
            for (int i = 0; i < 8; ++i) view->SetKeyColor(0x04 + i, static_cast<COLORREF>(round * 8 + i));
            if (round % 50 == 0) view->ResetAllItemsColor(0x123456);
        }
        for (int i = 0; i < 8; ++i) view->SetKeyColor(0x04 + i, RGB(0, 0, 200 + i));
        done = true;
    });
    while (!done) {
        Paint();
        Move(30 + (paints % 8) * 45, 30);
        tesseltest::PumpFor(1);
        ++paints;
    }
    lighting.join();
    EXPECT_GE(paints.load(), 40);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(view->GetKeyColor(0x04 + i), RGB(0, 0, 200 + i));
}

}  // namespace
}  // namespace widgets_test
