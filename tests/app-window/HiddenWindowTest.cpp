// The main window hidden (as the close prompt's "hide" leaves it) keeps no
// pictures: every control's pre-rendered cells and the decoded skin pictures
// are given back, and the window's copy of its pixels goes. Shown again it
// draws exactly what it drew before.
#include <functional>

#include "MainWindowFixture.h"
#include "platform/draw/Image.h"

namespace {

using namespace keyloft_window_test;
using tesseltest::PumpUntil;
namespace W = ::platform;

// Every control of the window, children and areas included.
void ForEachControl(std::vector<TesselUI::MControl*>& list, const std::function<void(TesselUI::MControl&)>& fn) {
    for (TesselUI::MControl* c : list) {
        fn(*c);
        ForEachControl(c->GetAreas(), fn);
        ForEachControl(c->GetControls(), fn);
    }
}

int ControlsWithCells(TesselUI::PaintManager& pm) {
    int n = 0;
    auto count = [&](TesselUI::MControl& c) { n += c.GetMemDC().bitmap != nullptr; };
    ForEachControl(pm.GetAreas(), count);
    ForEachControl(pm.GetControls(), count);
    return n;
}

std::vector<std::uint32_t> Painted(W::HWND hwnd) {
    W::UpdateWindow(hwnd);
    int w = 0, h = 0;
    return W::GetWindowPixels(hwnd, &w, &h);
}

TEST_F(MainWindow, AHiddenWindowKeepsNoPicturesAndDrawsTheSameWhenShownAgain) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const W::HWND hwnd = dialog->GetSafeHwnd();
    TesselUI::PaintManager& pm = dialog->GetPaintManager();
    pm.Invalidate();
    const std::vector<std::uint32_t> before = Painted(hwnd);
    ASSERT_FALSE(before.empty());
    ASSERT_GT(ControlsWithCells(pm), 0);
    const std::size_t decoded = ::platform::draw::Image::DecodedDeferredBytes();
    // The background and the keyboard picture alone are megabytes of pixels.
    ASSERT_GT(decoded, 4u << 20);

    ASSERT_TRUE(W::ShowWindow(hwnd, W::SW_HIDE) || !W::IsWindowVisible(hwnd));
    EXPECT_FALSE(W::IsWindowVisible(hwnd));
    EXPECT_EQ(ControlsWithCells(pm), 0);
    // Some pictures are drawn into and stay (they are no longer their file's);
    // what a hidden window still holds is a small part of what it showed.
    EXPECT_LT(::platform::draw::Image::DecodedDeferredBytes(), decoded / 10);
    int w = -1, h = -1;
    EXPECT_TRUE(W::GetWindowPixels(hwnd, &w, &h).empty());

    W::ShowWindow(hwnd, W::SW_SHOWNA);
    ASSERT_TRUE(PumpUntil([&] { return !Painted(hwnd).empty(); }, 20000));
    const std::vector<std::uint32_t> after = Painted(hwnd);
    ASSERT_EQ(after.size(), before.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
    EXPECT_EQ(differing, 0u) << "pixels that differ after hide and show";
    EXPECT_GT(ControlsWithCells(pm), 0);
    EXPECT_GT(::platform::draw::Image::DecodedDeferredBytes(), decoded / 2);
    SavePage("keys-after-hide-and-show");
}

// A pop-up of the window's thread closing leaves the window's pictures alone:
// they go only when nothing of the thread is on the screen.
TEST_F(MainWindow, APopupHidingOverTheShownWindowLeavesItsPictures) {
    devicesim::ScopedVirtualKeyboard kb(devicesim::KeyboardSetup::Cable());
    OpenOnKeysPage();
    const W::HWND hwnd = dialog->GetSafeHwnd();
    dialog->GetPaintManager().Invalidate();
    ASSERT_FALSE(Painted(hwnd).empty());
    const std::size_t decoded = ::platform::draw::Image::DecodedDeferredBytes();
    ASSERT_GT(decoded, 0u);

    TesselUI::MDialog popup;
    ASSERT_NE(popup.Create(hwnd, L"popup", W::WS_POPUP, 0, TesselUI::CRect(0, 0, 100, 60)), nullptr);
    popup.ShowWindow(W::SW_SHOWNA);
    W::UpdateWindow(popup.GetSafeHwnd());
    popup.ShowWindow(W::SW_HIDE);
    EXPECT_EQ(::platform::draw::Image::DecodedDeferredBytes(), decoded);
    popup.DestroyWindow();
}

}  // namespace
