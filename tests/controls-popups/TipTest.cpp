// The balloon tip and the key tip: placement by mode, the owner rule, the
// unchanged message that neither moves nor repaints, the auto-hide, and the help
// and image buttons that show their titles in the balloon.
#include <gtest/gtest.h>

#include "CHelpButton.h"
#include "CIconButton.h"
#include "CImageButton.h"
#include "CKeyboardTips.h"
#include "MAirBladder.h"
#include "MRender.h"
#include "tesselui/controls/PopupPaint.h"
#include "PopupFixtures.h"

using namespace popuptest;
using namespace platform;
using tesseltest::Mouse;

namespace {

// Fixture for the tip tests: a dialog open at screen 100,100 to 600,400 with the skin folder
// pointed by SkinDir. Members are built in declaration order, so the skin folder is set before the
// dialog exists, and it is restored only after the dialog is destroyed.
class Tips : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dialog.Open(CRect(100, 100, 600, 400)), nullptr); }
    PaintManager& pm() { return dialog.GetPaintManager(); }
    // A window counts as visible only if the pointer is non-null, it has a handle and it is shown,
    // so results of MAirBladder::Of can be passed straight in.
    static bool Visible(MWindow* w) { return w && w->GetSafeHwnd() && IsWindowVisible(w->GetSafeHwnd()); }
    SkinDir skin;
    tesseltest::TestDialog dialog;
};

// Formats a rect as "left,top right,bottom", for example "305,200 495,300", for failure messages.
std::string Str(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace

// The point is in screen coordinates. The 5 passed to Show is the argument that kAirBladderSticky
// replaces in the owner test, and the last argument is the owner id that Hide compares.
TEST_F(Tips, BalloonSitsByItsPointAsTheModeSays) {
    const POINT p{600, 400};
    struct Case {
        int mode;
        std::function<bool(const CRect&)> placed;
    };
    // Expected placements by mode: right puts the left edge on the point and straddles it
    // vertically; left puts the right edge on it with the top 27 above; below puts the top on it
    // with the left 25 to its left; above puts the bottom on it, centred within one pixel of
    // rounding; mode 5 puts the left edge on it with the top 10 above.
    const Case cases[] = {
        {kAirBladderRight, [&](const CRect& r) { return r.left == p.x && r.top < p.y && r.bottom > p.y; }},
        {kAirBladderLeft, [&](const CRect& r) { return r.right == p.x && r.top == p.y - 27; }},
        {kAirBladderBelow, [&](const CRect& r) { return r.top == p.y && r.left == p.x - 25; }},
        {kAirBladderAbove, [&](const CRect& r) { return r.bottom == p.y && std::abs((r.left + r.right) / 2 - p.x) <= 1; }},
        {kAirBladderMode5, [&](const CRect& r) { return r.left == p.x && r.top == p.y - 10 && r.Height() > 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(MAirBladder::Show(&pm(), L"Hint text", p, 5, c.mode, 0));
        // The same balloon serves every case; Of returns the one kept for the paint manager.
        MAirBladder* b = MAirBladder::Of(&pm());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(c.placed(b->GetPlacement())) << Str(b->GetPlacement());
        EXPECT_TRUE(Visible(b));
        RECT w;
        GetWindowRect(b->GetSafeHwnd(), &w);
        // The placement must equal the real window rect, not just a computed one.
        EXPECT_EQ(CRect(w), b->GetPlacement());
    }
    // Two lines make a taller balloon.
    MAirBladder::Show(&pm(), L"one", p, 5, kAirBladderRight, 0);
    // The one-line height is the baseline; a newline in the text splits it into lines.
    const int one = MAirBladder::Of(&pm())->GetPlacement().Height();
    MAirBladder::Show(&pm(), L"one\ntwo", p, 5, kAirBladderRight, 0);
    EXPECT_EQ(MAirBladder::Of(&pm())->GetLineCount(), 2);
    EXPECT_GT(MAirBladder::Of(&pm())->GetPlacement().Height(), one);
}

TEST_F(Tips, TheSameMessageAgainNeitherMovesNorRepaintsButComesBack) {
    const POINT p{300, 300};
    MAirBladder::Show(&pm(), L"Same", p, 5, kAirBladderRight, 0);
    MAirBladder* b = MAirBladder::Of(&pm());
    // Baseline paint count; showing again with the same text, point and mode must not raise it.
    const int paints = b->GetPaintCount();
    MAirBladder::Show(&pm(), L"Same", p, 5, kAirBladderRight, 0);
    EXPECT_EQ(b->GetPaintCount(), paints);
    // The five-second timer hides it; asking again shows it without repainting.
    SendMessageW(b->GetSafeHwnd(), WM_TIMER, MAirBladder::kHideTimer, 0);
    EXPECT_FALSE(Visible(b));
    MAirBladder::Show(&pm(), L"Same", p, 5, kAirBladderRight, 0);
    EXPECT_TRUE(Visible(b));
    // Shown again with the same text, it reuses its picture without repainting.
    EXPECT_EQ(b->GetPaintCount(), paints);
    MAirBladder::Show(&pm(), L"Other", p, 5, kAirBladderRight, 0);
    // New text repaints exactly once.
    EXPECT_EQ(b->GetPaintCount(), paints + 1);
}

TEST_F(Tips, OnlyTheControlThatShowedTheBalloonHidesIt) {
    // Sticky balloon owned by control id 7; a hide request naming another id is ignored.
    MAirBladder::Show(&pm(), L"mine", POINT{300, 300}, kAirBladderSticky, kAirBladderRight, 7);
    MAirBladder* b = MAirBladder::Of(&pm());
    MAirBladder::Hide(&pm(), 8);
    EXPECT_TRUE(Visible(b));
    MAirBladder::Hide(&pm(), 7);
    EXPECT_FALSE(Visible(b));
}

TEST_F(Tips, HelpAndImageButtonsShowTheirTitlesWhileHovered) {
    auto* help = dynamic_cast<CHelpButton*>(
        dialog.CreateControl(L"CHelpButton", 5, CRect(200, 50, 220, 70), L"What this does", 1, 1));
    auto* image = dynamic_cast<CImageButton*>(
        dialog.CreateControl(L"CImageButton", 6, CRect(300, 50, 330, 80), L"Close", 1, 1));
    ASSERT_TRUE(help && image);
    // Mode 1 makes the image button's balloon sit to the right of the button.
    image->SetAlrBladderMode(1);
    // Mouse takes client coordinates; 210,60 is the middle of the help button.
    Mouse(dialog, WM_MOUSEMOVE, 210, 60);
    MAirBladder* b = MAirBladder::Of(&pm());
    ASSERT_TRUE(Visible(b));
    EXPECT_EQ(b->GetText(), CString(L"What this does"));
    POINT corner{200, 75};  // the left edge, 25 below the top
    ClientToScreen(dialog.GetSafeHwnd(), &corner);
    EXPECT_EQ(b->GetPlacement().right, corner.x) << Str(b->GetPlacement());
    EXPECT_EQ(b->GetPlacement().top, corner.y - 27);
    Mouse(dialog, WM_MOUSEMOVE, 100, 200);
    EXPECT_FALSE(Visible(b));

    Mouse(dialog, WM_MOUSEMOVE, 310, 60);
    EXPECT_TRUE(Visible(b));
    EXPECT_EQ(b->GetText(), CString(L"Close"));
    // The image button's right edge at its vertical middle (50 to 80 gives 65).
    POINT right{330, 65};
    ClientToScreen(dialog.GetSafeHwnd(), &right);
    EXPECT_EQ(b->GetPlacement().left, right.x);
    // Moving onto empty space hides the balloon again.
    Mouse(dialog, WM_MOUSEMOVE, 100, 200);
    EXPECT_FALSE(Visible(b));
}

TEST_F(Tips, KeyTipCentresAboveItsPointAndIgnoresAnEmptyName) {
    CKeyboardTips tips;
    ASSERT_TRUE(tips.Create(dialog.GetSafeHwnd()));
    EXPECT_EQ(FindWindowW(L"TesselClient", L"KeyboardTip Window"), tips.GetSafeHwnd());
    // An empty name is ignored: nothing is painted.
    tips.SetAirBladderMsg(L"", L"a", L"b", POINT{400, 300});
    EXPECT_EQ(tips.GetPaintCount(), 0);
    tips.SetAirBladderMsg(L"F5", L"Refresh", L"Ctrl+R", POINT{400, 300});
    // 190 by 100, centred on x 400 (400 - 95 to 400 + 95), with its bottom on the point's y.
    EXPECT_EQ(tips.GetPlacement(), CRect(305, 200, 495, 300));
    EXPECT_EQ(tips.GetPaintCount(), 1);
    tips.SetAirBladderMsg(L"F5", L"Refresh", L"Ctrl+R", POINT{400, 300});
    EXPECT_EQ(tips.GetPaintCount(), 1);
    // Setting the message does not show the tip; ShowTips does.
    tips.ShowTips(TRUE);
    EXPECT_TRUE(Visible(&tips));
    // Its picture is the tip background with the texts over it: line 2 in white.
    int w = 0, h = 0;
    const auto pixels = GetWindowPixels(tips.GetSafeHwnd(), &w, &h);
    ASSERT_EQ(w, 190);
    ASSERT_EQ(h, 100);
    int light = 0;
    for (int y = 38; y < 55; ++y)
        for (int x = 10; x < 180; ++x) {
            const std::uint32_t px = pixels[y * w + x];
            if (((px >> 16) & 0xFF) > 0xC0 && ((px >> 8) & 0xFF) > 0xC0 && (px & 0xFF) > 0xC0) ++light;
        }
    EXPECT_GT(light, 10);
}

// A line wider than the tip (a long shortcut or macro name) widens the tip, still
// centred above its point, so that the whole line shows; short lines keep 190.
TEST_F(Tips, KeyTipWidensForALongLine) {
    CKeyboardTips tips;
    ASSERT_TRUE(tips.Create(dialog.GetSafeHwnd()));
    struct Case {
        const wchar_t *name, *line2, *line3;
        bool wider;
    } cases[] = {
        {L"E", L"Atajo", L"Copiar (Ctrl+C)", false},
        {L"E", L"Atajo", L"Abrir el explorador de archivos (Win+E)", true},
        {L"E", L"Restaurar la configuración predeterminada del teclado", L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line3, c.line3 + wcslen(c.line3)));
        tips.SetAirBladderMsg(c.name, c.line2, c.line3, POINT{400, 300});
        const CRect at = tips.GetPlacement();
        EXPECT_EQ(at.Height(), 100);
        EXPECT_EQ(at.top, 200);
        // Centred means left + right equals twice the point's x (800) within one pixel.
        EXPECT_LE(std::abs(at.left + at.right - 800), 1) << "not centred: " << Str(at);
        if (!c.wider) {
            EXPECT_EQ(at.Width(), 190);
            continue;
        }
        const int line2 = MRender::GetTextBounds(popup::LibraryFont(14.0f), CString(c.line2)).cx;
        const int line3 = MRender::GetTextBounds(popup::LibraryFont(18.0f), CString(c.line3)).cx;
        EXPECT_GE(at.Width(), std::max(line2, line3) + 20) << Str(at);
        int w = 0, h = 0;
        // The window's picture must be as wide as the widened placement.
        GetWindowPixels(tips.GetSafeHwnd(), &w, &h);
        EXPECT_EQ(w, at.Width()) << "the picture is not the window's width";
        if (c.line3[0]) SaveWindowImage(tips.GetSafeHwnd(), "controls-popups-key-tip-wide.png");
    }
}

TEST_F(Tips, IconButtonShowsItsKeyTipWhileHovered) {
    auto* tile = dynamic_cast<CIconButton*>(
        dialog.CreateControl(L"CIconButton", 7, CRect(100, 100, 160, 160), L"", 1, 1));
    ASSERT_NE(tile, nullptr);
    tile->SetTips(L"Mute", L"Media key", L"F9");
    Mouse(dialog, WM_MOUSEMOVE, 130, 130);
    // Until SetShowTips, hovering creates no tips window at all.
    EXPECT_EQ(tile->GetTipsWindow(), nullptr) << "tips are off until asked for";
    // Leaving first makes the next move a fresh entry onto the tile.
    Mouse(dialog, WM_MOUSEMOVE, 10, 10);
    tile->SetShowTips(true);
    Mouse(dialog, WM_MOUSEMOVE, 130, 130);
    CKeyboardTips* tips = tile->GetTipsWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(Visible(tips));
    EXPECT_EQ(tips->GetName(), CString(L"Mute"));
    POINT anchor{130, 110};  // the tile's horizontal centre, 10 below its top
    ClientToScreen(dialog.GetSafeHwnd(), &anchor);
    // The same rule as the bare key tip: 190 wide, centred on the anchor, its bottom on it, 100
    // tall.
    EXPECT_EQ(tips->GetPlacement(), CRect(anchor.x - 95, anchor.y - 100, anchor.x + 95, anchor.y));
    Mouse(dialog, WM_MOUSEMOVE, 10, 10);
    EXPECT_FALSE(Visible(tips));
}
