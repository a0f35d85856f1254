// The controls on a real X server, driven by real pointer input (xdotool, through
// the server's test extension), with what the server shows read back from the
// root window: a slider dragged, the colour wheel clicked and dragged, a tab chosen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CirclePalette.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "support/DialogOnX.h"
#include "tesselui/Fixtures.h"

using namespace TesselUI;
using tesseltest::Note;

namespace {

// One X server, 480 by 360, serves the whole suite. Each test gets a fresh 320 by 240 dialog at
// (40, 30), shown before the test body runs.
class RealInput : public keyloft::testing::DialogOnX {
protected:
    // Every window of this program goes to the private server.
    static void SetUpTestSuite() { StartServer(480, 360); }
    static void TearDownTestSuite() { StopServer(); }
    void SetUp() override {
        CreateDialog(CRect(40, 30, 360, 270));
        // When the server is unavailable or CreateDialog failed, SetUp stops before showing a
        // window that does not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        dialog_.ShowWindow(platform::SW_SHOWNORMAL);
    }

    // Pumps until the server shows a pixel that satisfies `ok` at the client point.
    template <typename Pred>
    std::uint32_t WaitForPixel(int x, int y, Pred ok) {
        // The last pixel read is returned even when the wait runs out, so callers apply the
        // predicate again to the result to see whether it ever held.
        std::uint32_t last = 0;
        tesseltest::PumpUntil(
            [&] {
                last = ScreenPixel(x, y);
                return ok(last);
            },
            4000);
        return last;
    }
    bool WaitForNote(UINT id, UINT code) {
        // This looks through every note collected so far, not just new ones, so a matching note
        // from earlier in the test ends the wait at once.
        return tesseltest::PumpUntil(
            [&] {
                for (const Note& n : dialog_.notes)
                    if (n.id == id && n.code == code) return true;
                return false;
            },
            4000);
    }
    std::vector<Note> NotesFrom(UINT id) {
        std::vector<Note> out;
        for (const Note& n : dialog_.notes)
            if (n.id == id) out.push_back(n);
        return out;
    }
    static bool Near(std::uint32_t rgb, COLORREF c, int tolerance) {
        // Server pixels are 0xRRGGBB while a COLORREF is 0x00BBGGRR, so red is compared from bit
        // 16 of one and bit 0 of the other. For example, 0xE8243A matches RGB(0xE8, 0x24, 0x3A)
        // exactly.
        const int d[3] = {static_cast<int>((rgb >> 16) & 0xFF) - static_cast<int>(c & 0xFF),
                          static_cast<int>((rgb >> 8) & 0xFF) - static_cast<int>((c >> 8) & 0xFF),
                          static_cast<int>(rgb & 0xFF) - static_cast<int>((c >> 16) & 0xFF)};
        for (int v : d)
            if (std::abs(v) > tolerance) return false;
        return true;
    }
};

}  // namespace

TEST_F(RealInput, SliderDraggedByThePointer) {
    auto* slider = new MSlider(&dialog_, 41, CRect(20, 20, 256, 76));
    dialog_.GetPaintManager().AddControl(slider, 1);
    slider->SetImage(L"img_slider_back.png", 1);
    ASSERT_TRUE(slider->SetThumbImage(L"img_thumb.png"));
    slider->SetMinProgress(1);
    slider->SetMaxProgress(4);
    slider->SetShowText(FALSE);
    slider->SetProgress(1);
    // The thumb's face has an accent-red centre dot; the track under it is darker.
    const int endX = 256 - 18, y = 20 + 18;
    const auto thumb = [](std::uint32_t p) { return Near(p, platform::RGB(0xE8, 0x24, 0x3A), 10); };
    ASSERT_TRUE(thumb(WaitForPixel(38, y, thumb))) << "the thumb shows at the left end";
    ASSERT_FALSE(thumb(ScreenPixel(endX, y))) << "and not at the right end";

    // The pointer presses on the thumb, pauses, passes through two points to the right, and is
    // released at x = 250, past the thumb's right-end position.
    Input(At(38, y) + "mousedown 1 sleep 0.05 " + At(100, y) + At(170, y) + At(250, y) + "mouseup 1");
    ASSERT_TRUE(WaitForNote(41, kNotifyClick));
    const auto notes = NotesFrom(41);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back(), (Note{41, kNotifyClick, 0, 0}));
    // Starting from the initial progress of 1 means even the first scroll note must report a
    // higher value.
    WPARAM last = 1;
    for (size_t i = 0; i + 1 < notes.size(); ++i) {
        EXPECT_EQ(notes[i].code, kNotifyScroll) << "code 8 while the thumb moves";
        EXPECT_GT(notes[i].w, last) << "values rise as the pointer goes right";
        last = notes[i].w;
    }
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(slider->GetProgress(), 4);
    // The server now shows the thumb at the right end, and no more at the left.
    EXPECT_TRUE(thumb(WaitForPixel(endX, y, thumb))) << std::hex << ScreenPixel(endX, y);
    // The wait here is for the left end to lose the thumb's colour; the check then confirms it did
    // within the time allowed.
    EXPECT_FALSE(thumb(WaitForPixel(38, y, [&](std::uint32_t p) { return !thumb(p); })));
}

TEST_F(RealInput, ColourWheelClickedAndDragged) {
    auto* wheel = new CirclePalette(&dialog_, 700, CRect(20, 20, 151, 151));
    dialog_.GetPaintManager().AddControl(wheel, 1);
    ASSERT_TRUE(wheel->SetImage(L"img_circlepalette.png", 1));
    wheel->UpdateControl(TRUE, FALSE);

    // (125, 85) is 40 pixels right of the wheel's centre at (85, 85), inside its reach.
    Input(At(125, 85) + "click 1");
    ASSERT_TRUE(WaitForNote(700, kNotifyColour));
    const COLORREF first = static_cast<COLORREF>(NotesFrom(700).back().l);
    std::uint32_t shown = WaitForPixel(125, 85, [&](std::uint32_t p) { return Near(p, first, 3); });
    EXPECT_TRUE(Near(shown, first, 3)) << std::hex << shown << " vs " << first;

    // A moment later (not a double-click), drag the thumb down and to the left.
    Input("sleep 0.6 " + At(125, 85) + "mousedown 1 sleep 0.05 " + At(115, 100) + At(100, 120) + "mouseup 1");
    // A 10 by 10 thumb rectangle centred on the release point (100, 120) shows the drag was
    // followed to its end.
    ASSERT_TRUE(tesseltest::PumpUntil([&] { return wheel->GetThumbRect() == CRect(95, 115, 105, 125); }, 4000))
        << "thumb at " << wheel->GetThumbRect().left << "," << wheel->GetThumbRect().top;
    // This short pump lets any last note and repaint arrive before the newest colour is read.
    tesseltest::PumpFor(100);
    EXPECT_GE(NotesFrom(700).size(), 2u);
    const COLORREF second = static_cast<COLORREF>(NotesFrom(700).back().l);
    EXPECT_NE(second, first);
    shown = WaitForPixel(100, 120, [&](std::uint32_t p) { return Near(p, second, 3); });
    EXPECT_TRUE(Near(shown, second, 3)) << std::hex << shown << " vs " << second;
}

TEST_F(RealInput, TabChosenByThePointer) {
    auto* tabs = new MTabCtrl(&dialog_, 90, CRect(10, 10, 300, 220));
    const COLORREF colours[3] = {platform::RGB(200, 0, 0), platform::RGB(0, 200, 0), platform::RGB(0, 0, 200)};
    dialog_.GetPaintManager().AddControl(tabs, 1);
    const wchar_t* icons[3] = {L"icon/tab_home.png", L"icon/tab_customkey.png", L"icon/tab_macro.png"};
    for (int i = 0; i < 3; ++i) {
        auto* page = tabs->CreatePanel(L"MTabLayout", 100 + i, CRect(10, 60, 300, 220));
        page->AddChild(new tesseltest::ColourBox(page, 200 + i, CRect(20, 70, 290, 210), colours[i]), 1);
        tabs->InsertItem(static_cast<UINT>(i), L"", icons[i], page, 4, 0);
    }
    // A tolerance of 0 demands the exact red of the first page, with 200 as 0xC8 in the red byte.
    EXPECT_EQ(WaitForPixel(150, 150, [&](std::uint32_t p) { return Near(p, colours[0], 0); }), 0xC80000u);

    // Taking the centre from the tab's own rectangle keeps the click independent of the layout's
    // numbers.
    const CPoint third = tabs->GetItemInfo(2)->rect.CenterPoint();
    Input(At(third.x, third.y) + "click 1");
    ASSERT_TRUE(WaitForNote(90, kNotifyClick));
    // The w field carries the index of the chosen tab, here 2.
    EXPECT_EQ(NotesFrom(90).back(), (Note{90, kNotifyClick, 2, 0}));
    EXPECT_EQ(tabs->GetSelectItem(), 2);
    const std::uint32_t shown = WaitForPixel(150, 150, [&](std::uint32_t p) { return Near(p, colours[2], 0); });
    // Blue 200 appears as 0x0000C8 in the server's RRGGBB order.
    EXPECT_EQ(shown, 0x0000C8u) << std::hex << shown;
}
