// The colour pickers: the colour model of the hue/lightness field, the wheel's
// colour under its thumb against the wheel image itself, and the composite pickers
// keeping their parts in step and publishing code 27.
#include <cstdlib>
#include <memory>

#include "CColorButton.h"
#include "CColorPalette.h"
#include "CirclePalette.h"
#include "MEdit.h"
#include "MPalette.h"
#include "MRender.h"
#include "MSpinButton.h"
#include "ValuesFixture.h"
#include "platform/draw/Image.h"

using namespace valuestest;

namespace {

int Channel(COLORREF c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

COLORREF FromArgb(std::uint32_t argb) { return platform::RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

}  // namespace

TEST(PaletteModel, KnownColoursOfTheHslScales) {
    struct Case {
        int hue, saturation, lightness;
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 200, 100, 0x0000FF}, {120, 200, 100, 0x00FF00}, {240, 200, 100, 0xFF0000}, {60, 200, 100, 0x00FFFF},
        {0, 0, 100, 0x7F7F7F},   {0, 0, 200, 0xFFFFFF},     {0, 0, 0, 0x000000},       {0, 200, 50, 0x00007F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MPalette::HslToColour(c.hue, c.saturation, c.lightness), c.colour)
            << c.hue << "," << c.saturation << "," << c.lightness;
}

TEST(PaletteModel, RoundTripsDifferOnlyByTruncation) {
    struct Case {
        COLORREF colour;
        int hue, saturation, lightness;
    };
    const Case exact[] = {
        {0x0000FF, 0, 200, 100}, {0x00FF00, 120, 200, 100}, {0xFF0000, 240, 200, 100},
        {0xFFFFFF, 0, 0, 200},   {0x000000, 0, 0, 0},       {0x808080, 0, 0, 100},
    };
    for (const Case& c : exact) {
        int h, s, l;
        MPalette::ColourToHsl(c.colour, h, s, l);
        EXPECT_EQ(h, c.hue) << std::hex << c.colour;
        EXPECT_EQ(s, c.saturation) << std::hex << c.colour;
        EXPECT_EQ(l, c.lightness) << std::hex << c.colour;
        const COLORREF back = MPalette::HslToColour(h, s, l);
        for (int i = 0; i < 3; ++i) {
            const int diff = Channel(c.colour, i) - Channel(back, i);
            EXPECT_TRUE(diff == 0 || diff == 1) << std::hex << c.colour << " -> " << back;
        }
    }
    // Over a sweep of the colour cube the loss stays within what the integer scales
    // can hold: one degree of hue moves a channel by up to 255 * 6 / 360 (4.25), one
    // step of saturation or lightness by 255 / 200; truncation costs less than 6.
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const COLORREF c = platform::RGB(r, g, b);
                int h, s, l;
                MPalette::ColourToHsl(c, h, s, l);
                const COLORREF back = MPalette::HslToColour(h, s, l);
                for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(Channel(c, i) - Channel(back, i)));
            }
    EXPECT_LE(worst, 6);
}

TEST_F(ValuesTest, PaletteThumbAndPressesFollowTheColour) {
    auto* palette = Add(new MPalette(&dialog, 620, CRect(10, 10, 243, 172)));
    palette->SetPalletHeight(150);
    const CRect field = palette->GetFieldRect();
    EXPECT_EQ(field, CRect(10, 10, 243 - 16 - 22, 160));
    EXPECT_EQ(palette->GetBarRect(), CRect(243 - 16 - 16, 10, 243, 160));
    // Black: no saturation, no lightness, and the thumb clamped to the field's top.
    palette->SetSelectColor(0x000000);
    EXPECT_EQ(palette->GetSaturation(), 0);
    EXPECT_EQ(palette->GetLightness(), 0);
    EXPECT_EQ(palette->GetThumbPoint().y, field.top);
    EXPECT_TRUE(dialog.notes.empty()) << "SetSelectColor does not notify";

    struct Press {
        int x, y;
        int hue, lightness, saturation;
    };
    const int lastHue = (field.Width() - 1) * 360 / field.Width();
    const int lastLightness = 149 * 180 / 150 + 20;
    // Field corners and the bar's ends: every scale at both ends of its range.
    const Press presses[] = {
        {field.left, field.top, 0, 20, 0},
        {field.right - 1, field.bottom - 1, lastHue, lastLightness, 0},
        {225, 10, lastHue, lastLightness, 0},
        {225, 159, lastHue, lastLightness, 149 * 200 / 150},
    };
    for (const Press& p : presses) {
        Click(p.x, p.y);
        EXPECT_EQ(palette->GetHue(), p.hue) << p.x << "," << p.y;
        EXPECT_EQ(palette->GetLightness(), p.lightness) << p.x << "," << p.y;
        EXPECT_EQ(palette->GetSaturation(), p.saturation) << p.x << "," << p.y;
    }
    // Each press that changed the colour sent it once (the one on the bar's top kept
    // saturation 0 and sent nothing).
    const auto notes = NotesFrom(620);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes.back().w, static_cast<WPARAM>(palette->GetSelectColor()));
    // A press on the colour already selected sends nothing.
    dialog.notes.clear();
    Click(225, 159);
    EXPECT_TRUE(dialog.notes.empty());
    // Dragging on the bar sends code 27 with 0, 0 on every move.
    Down(225, 100);
    Move(225, 60);
    Move(225, 30);
    Up(225, 30);
    const auto drag = NotesFrom(620);
    ASSERT_EQ(drag.size(), 3u);
    EXPECT_EQ(drag[1], (Note{620, kNotifyColour, 0, 0}));
    EXPECT_EQ(palette->GetSaturation(), 20 * 200 / 150);
}

class WheelTest : public ValuesTest {
protected:
    void SetUp() override {
        ValuesTest::SetUp();
        wheel = Add(new CirclePalette(&dialog, 700, CRect(20, 20, 151, 151)));
        ASSERT_TRUE(wheel->SetImage(L"img_circlepalette.png", 1));
        source = platform::draw::Image::FromFile(MRender::SkinPath(L"img_circlepalette.png"));
        ASSERT_TRUE(source);
        ASSERT_EQ(source->Width(), 131);
    }
    COLORREF ImageColour(int x, int y) { return FromArgb(source->GetPixel(x - 20, y - 20)); }

    CirclePalette* wheel = nullptr;
    std::unique_ptr<platform::draw::Image> source;
};

TEST_F(WheelTest, ColourUnderTheThumbIsTheWheelImagesPixel) {
    const CPoint points[] = {{125, 85}, {60, 50}, {85, 140}, {86, 86}};
    size_t count = 0;
    for (const CPoint& p : points) {
        Click(p.x, p.y);
        const auto notes = NotesFrom(700);
        ASSERT_EQ(notes.size(), ++count) << p.x << "," << p.y;
        EXPECT_EQ(notes.back().code, kNotifyColour);
        EXPECT_EQ(notes.back().w, 0u);
        const COLORREF reported = static_cast<COLORREF>(notes.back().l);
        EXPECT_EQ(reported, ImageColour(p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(wheel->GetThumbRect(), CRect(p.x - 5, p.y - 5, p.x + 5, p.y + 5));
        // What the window shows under the thumb's centre is that very colour.
        Paint();
        EXPECT_EQ(FromArgb(Pixel(p.x, p.y)), reported) << p.x << "," << p.y;
    }
    // The wheel is not one colour: the points gave distinct colours.
    const auto notes = NotesFrom(700);
    EXPECT_NE(notes[0].l, notes[1].l);
    EXPECT_NE(notes[1].l, notes[2].l);
}

TEST_F(WheelTest, ReachAndJitterRules) {
    EXPECT_EQ(wheel->GetDistanse(CPoint(85 + 3, 85 + 4)), 5);
    EXPECT_EQ(wheel->GetDistanse(CPoint(85 + 46, 85 + 46)), 65);  // 65.05 truncated
    // 66 pixels out: nothing moves, nothing is sent.
    Click(85 + 66, 85);
    Click(85 + 47, 85 + 47);
    EXPECT_TRUE(dialog.notes.empty());
    // Exactly 65 is still on the wheel.
    Click(85 + 46, 85 + 46);
    EXPECT_EQ(NotesFrom(700).size(), 1u);
    // The same point twice sends once.
    Click(100, 100);
    Click(100, 100);
    EXPECT_EQ(NotesFrom(700).size(), 2u);
    // A drag of the thumb: moves within 5 pixels of the last accepted point are ignored.
    Move(100, 100, false);
    Down(100, 100);
    EXPECT_EQ(wheel->GetState(), 2);
    Move(104, 97);
    Move(95, 105);
    EXPECT_EQ(NotesFrom(700).size(), 2u);
    Move(100, 110);
    Move(100, 120);
    Move(200, 200);  // off the wheel: ignored
    Up(100, 120);
    const auto notes = NotesFrom(700);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(static_cast<COLORREF>(notes[3].l), ImageColour(100, 120));
    EXPECT_EQ(wheel->GetThumbRect(), CRect(95, 115, 105, 125));
    // Moving the control puts the thumb back at its starting place.
    wheel->SetRect(CRect(0, 0, 131, 131));
    EXPECT_EQ(wheel->GetThumbRect(), CRect(100, 30, 110, 40));
}

// The wheel's image fades out over its last pixel, so points just inside the
// 65-pixel reach can fall on transparent pixels: a press there must not pick
// black (the lighting page would turn the keys off), and every colour the wheel
// reports is one it shows.
TEST_F(WheelTest, TransparentRimChoosesNothing) {
    int rim = 0;
    // Every point within reach, one per pixel of the bounding square.
    for (int y = 85 - 66; y <= 85 + 66; ++y) {
        for (int x = 85 - 66; x <= 85 + 66; ++x) {
            const CPoint p(x, y);
            if (wheel->GetDistanse(p) > CirclePalette::kReach) continue;
            const std::uint32_t argb = source->GetPixel(x - 20, y - 20);
            const size_t before = NotesFrom(700).size();
            const CRect thumb = wheel->GetThumbRect();
            Click(x, y);
            const auto notes = NotesFrom(700);
            if ((argb >> 24) == 0) {
                ++rim;
                EXPECT_EQ(notes.size(), before) << x << "," << y << " is off the painted wheel";
                EXPECT_EQ(wheel->GetThumbRect(), thumb) << x << "," << y;
                continue;
            }
            if (notes.size() == before) continue;  // the thumb was already there
            EXPECT_NE(static_cast<COLORREF>(notes.back().l), 0u) << x << "," << y;
            EXPECT_EQ(static_cast<COLORREF>(notes.back().l), FromArgb(argb)) << x << "," << y;
        }
    }
    EXPECT_GT(rim, 0) << "the reach takes in transparent pixels of this image";
}

TEST_F(ValuesTest, ColourPaletteKeepsItsPartsInStep) {
    auto* picker = Add(new CColorPalette(&dialog, 600, CRect(10, 10, 330, 230)));
    auto* palette = dynamic_cast<MPalette*>(picker->GetControl(CColorPalette::kPaletteId));
    auto* red = dynamic_cast<MSpinButton*>(picker->GetControl(CColorPalette::kRedId));
    auto* green = dynamic_cast<MSpinButton*>(picker->GetControl(CColorPalette::kGreenId));
    auto* blue = dynamic_cast<MSpinButton*>(picker->GetControl(CColorPalette::kBlueId));
    auto* edit = dynamic_cast<MEdit*>(picker->GetControl(CColorPalette::kEditId));
    auto* current = dynamic_cast<CColorButton*>(picker->GetControl(CColorPalette::kCurrentId));
    ASSERT_TRUE(palette && red && green && blue && edit && current);
    EXPECT_EQ(palette->GetRect(), CRect(10, 37, 243, 226));
    EXPECT_EQ(palette->GetPalletHeight(), 226 - 37 - 2);
    EXPECT_TRUE(current->GetCheck());
    auto channels = [&] { return std::vector<int>{red->GetCurValue(), green->GetCurValue(), blue->GetCurValue()}; };
    auto published = [&] {
        const auto n = NotesFrom(600);
        return n.empty() ? Note{0, 0, 0, 0} : n.back();
    };

    // A spin box: the palette, the edit and the current colour follow.
    picker->SetSelectColor(0x336699);
    EXPECT_EQ(channels(), (std::vector<int>{0x99, 0x66, 0x33}));
    red->SetControlFocus(TRUE);
    red->OnKeyDown(platform::VK_UP, 1, 0);
    const COLORREF afterSpin = 0x33669A;
    EXPECT_EQ(published(), (Note{600, kNotifyColour, 0, static_cast<LPARAM>(afterSpin)}));
    EXPECT_EQ(edit->GetEditText(), CString(L"9A6633"));
    EXPECT_EQ(current->GetColor(), afterSpin);
    int h, s, l;
    MPalette::ColourToHsl(afterSpin, h, s, l);
    EXPECT_EQ(palette->GetHue(), h);

    // The edit: six hexadecimal digits set everything, five change nothing.
    edit->SetEditText(L"FF8000");
    edit->SendMessageW(kNotifyEditChanged, 0, 0);
    EXPECT_EQ(channels(), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(published().l, static_cast<LPARAM>(0x0080FF));
    const size_t before = NotesFrom(600).size();
    edit->SetEditText(L"12345");
    edit->SendMessageW(kNotifyEditChanged, 0, 0);
    EXPECT_EQ(NotesFrom(600).size(), before);
    EXPECT_EQ(channels(), (std::vector<int>{255, 128, 0}));

    // A preset swatch, pressed with the mouse, gives its colour to all.
    Paint();
    Click(10 + 50 + 10, 20);
    EXPECT_EQ(published().l, static_cast<LPARAM>(0x31FEFE));
    EXPECT_EQ(channels(), (std::vector<int>{0xFE, 0xFE, 0x31}));
    EXPECT_EQ(edit->GetEditText(), CString(L"FEFE31"));

    // A press in the field: the spin boxes show the palette's new colour.
    Click(100, 100);
    const COLORREF picked = palette->GetSelectColor();
    EXPECT_EQ(published().l, static_cast<LPARAM>(picked));
    EXPECT_EQ(channels(), (std::vector<int>{Channel(picked, 0), Channel(picked, 1), Channel(picked, 2)}));
}

TEST_F(ValuesTest, ColourSelectAndComboReport) {
    auto* select = Add(new CColorSelect(&dialog, 610, CRect(10, 10, 40, 200)));
    Click(20, 10 + 5 + 50 + 10);  // the third swatch
    ASSERT_FALSE(NotesFrom(610).empty());
    EXPECT_EQ(NotesFrom(610).back(), (Note{610, kNotifyColour, 2, static_cast<LPARAM>(0xFF0000)}));
    auto* third = dynamic_cast<CColorButton*>(select->GetControl(633));
    auto* last = dynamic_cast<CColorButton*>(select->GetControl(637));
    ASSERT_TRUE(third && last);
    EXPECT_TRUE(third->GetCheck());
    select->SetColorIndex(-1);
    EXPECT_FALSE(third->GetCheck());
    select->SetColorIndex(6);
    EXPECT_TRUE(last->GetCheck());
    select->SetColorIndex(7);
    EXPECT_TRUE(last->GetCheck());

    auto* combo = Add(new CColorCombo(&dialog, 620, CRect(100, 10, 140, 30)));
    combo->SetAreaColor(Gdiplus::Color(0xFF00A0FF));
    Paint();
    EXPECT_EQ(Pixel(120, 20), 0xFF00A0FFu);
    dialog.notes.clear();
    Click(120, 20);
    EXPECT_EQ(NotesFrom(620), (std::vector<Note>{{620, kNotifyPress, 0, 0}, {620, kNotifyClick, 0, 0}}));
    combo->SetEnabled(FALSE);
    EXPECT_EQ(combo->GetState(), 3);
    Click(120, 20);
    EXPECT_EQ(NotesFrom(620).size(), 2u);
}
