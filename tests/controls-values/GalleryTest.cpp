// Every control of this family on one window with the real skin, written to
// controls-values-gallery.png in the build folder for review. The test also checks
// that each control drew something of its own over the window background.
#include <string>

#include "CColorPalette.h"
#include "CirclePalette.h"
#include "MProgress.h"
#include "MScroll.h"
#include "MSlider.h"
#include "MSpinButton.h"
#include "MTabCtrl.h"
#include "ValuesFixture.h"
#include "platform/draw/Dc.h"

using namespace valuestest;

namespace {

// A list-like panel: numbered rows drawn at the scroll offset.
class RowsPanel : public MPanel {
public:
    RowsPanel(MObject* parent, UINT id, CRect rect) : MPanel(parent, id, rect) {}
    // Clips drawing to the panel so rows pushed above or below it by the scroll offset do not
    // paint over the controls beside it. It fills the whole panel, then draws twelve 24-pixel
    // rows, each moved up by the offset, with a darker stripe on odd rows.
    void DrawControl(HDC& hdc, CRect) override {
        hdc->SetClip(rect_.ToDraw());
        platform::draw::FillSolidRect(*hdc, rect_.ToDraw(), platform::RGB(0x10, 0x1A, 0x2D));
        const int offset = GetScrollOffsetY();
        for (int i = 0; i < 12; ++i) {
            // Row i spans from top + 24i - offset to top + 24(i + 1) - offset; with an offset of
            // 60, row 3 runs from top + 12 to top + 36.
            CRect row(rect_.left + 6, rect_.top + i * 24 - offset, rect_.right - 10, rect_.top + (i + 1) * 24 - offset);
            if (i % 2) platform::draw::FillSolidRect(*hdc, row.ToDraw(), platform::RGB(0x17, 0x23, 0x38));
            const std::wstring text = L"Row " + std::to_wstring(i + 1);
            platform::draw::Rect box = row.ToDraw();
            platform::draw::DrawText(*hdc, text, box, 0xEEE1D9, nullptr,
                                     platform::draw::kDtVCenter | platform::draw::kDtSingleLine);
        }
        // Dropping the clip here keeps it from cutting off whatever control is drawn after this
        // panel.
        hdc->ClearClip();
    }
};

}  // namespace

TEST_F(ValuesTest, GalleryOfTheRealSkin) {
    // The window is 780 by 480; no control placed below reaches its bottom-right corner, which is
    // sampled later as the background colour.
    dialog.MoveWindow(0, 0, 780, 480);
    struct Place {
        const char* what;
        CRect rect;
    };
    std::vector<Place> places;

    auto* side = Add(new MTabCtrl(&dialog, 1000, CRect(0, 0, 90, 480)));
    side->SetTabType(TAB_TYPE_VERTICAL);
    side->SetTabCtrlWidth(90);
    side->SetItemHeight(86, 0, FALSE);
    const wchar_t* sideIcons[5] = {L"icon\\tab_home.png", L"icon\\tab_customkey.png", L"icon\\tab_macro.png",
                                   L"icon\\tab_light.png", L"icon\\tab_config.png"};
    const wchar_t* sideTitles[5] = {L"Home", L"Keys", L"Macros", L"Lighting", L"Settings"};
    for (int i = 0; i < 5; ++i) side->InsertItem(static_cast<UINT>(i), sideTitles[i], sideIcons[i], nullptr, 4, 0);
    side->SetSelectItem(3);
    // y = 40 lies inside the first tab, whose item height is 86.
    Move(45, 40, false);  // hover over the first tab
    places.push_back({"vertical tabs", CRect(0, 0, 90, 440)});

    auto* row = Add(new MTabCtrl(&dialog, 1001, CRect(110, 10, 330, 52)));
    for (int i = 0; i < 4; ++i) row->InsertItem(static_cast<UINT>(i), L"", sideIcons[i], nullptr, 4, 48);
    row->SetSelectItem(1);
    places.push_back({"horizontal tabs", CRect(110, 10, 330, 52)});

    auto* slider = Add(new MSlider(&dialog, 1002, CRect(110, 64, 346, 120)));
    slider->SetImage(L"img_slider_back.png", 1);
    slider->SetThumbImage(L"img_thumb.png");
    // A range of 1 to 4 with the value 3 puts the thumb between the ends rather than at one of
    // them.
    slider->SetMinProgress(1);
    slider->SetMaxProgress(4);
    slider->SetProgress(3);
    slider->SetTitle(L"Brightness ");
    slider->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    places.push_back({"slider", CRect(110, 64, 346, 120)});

    auto* spin = Add(new MSpinButton(&dialog, 1003, CRect(110, 132, 190, 158)));
    spin->SetImage(L"img_edit.png", 4);
    spin->SetTextColor(Gdiplus::Color(0xFFD9E1EE));
    spin->SetCurValue(42);
    places.push_back({"spin box", CRect(110, 132, 190, 158)});
    auto* spin2 = Add(new CSpinButton(&dialog, 1004, CRect(200, 132, 280, 158)));
    spin2->SetImage(L"img_edit.png", 4);
    spin2->SetTextColor(Gdiplus::Color(0xFFD9E1EE));
    spin2->SetCurValue(7);
    places.push_back({"rich spin box", CRect(200, 132, 280, 158)});

    auto* progress = Add(new MProgress(&dialog, 1005, CRect(110, 170, 346, 194)));
    progress->SetProgress(64);
    progress->SetTitle(L"Upload ");
    progress->EnableShowText(TRUE);
    places.push_back({"progress", CRect(110, 170, 346, 194)});

    auto* level = Add(new MLevelCtrl(&dialog, 1006, CRect(110, 206, 346, 240)));
    level->SetRangeValue(0, 9);
    level->SetLevelValue(6);
    level->SetTitle(L"Speed ");
    level->SetTextColor(Gdiplus::Color(0xFFD9E1EE));
    places.push_back({"level", CRect(110, 206, 346, 240)});

    auto* list = Add(new RowsPanel(&dialog, 1007, CRect(110, 252, 346, 460)));
    // 12 rows of 24 pixels make 288 pixels of content in a 208-pixel panel, so UpdateScrollBars
    // has a range to show before the position is set to 60.
    list->SetVirtualHeight(12 * 24);
    list->UpdateScrollBars();
    dynamic_cast<MScroll*>(list->GetScrollVertical())->SetScrollCurrentPos(60);
    // For this entry, only the seven-pixel strip along the panel's right edge is checked.
    places.push_back({"scrolled list", CRect(339, 252, 346, 460)});

    auto* wheel = Add(new CirclePalette(&dialog, 1008, CRect(370, 10, 501, 141)));
    wheel->SetImage(L"img_circlepalette.png", 1);
    // The wheel's centre is at (435, 75); this point lies 35 across and 15 up from it, well inside
    // the 65-pixel reach, so the press picks a colour.
    Click(470, 60);
    places.push_back({"colour wheel", CRect(370, 10, 501, 141)});

    auto* select = Add(new CColorSelect(&dialog, 1009, CRect(520, 10, 545, 200)));
    select->SetColorIndex(2);
    places.push_back({"swatch column", CRect(520, 10, 545, 200)});

    auto* combo = Add(new CColorCombo(&dialog, 1010, CRect(560, 14, 600, 34)));
    combo->SetAreaColor(Gdiplus::Color(0xFFE8243A));
    places.push_back({"colour combo", CRect(560, 14, 600, 34)});

    auto* picker = Add(new CColorPalette(&dialog, 1011, CRect(370, 220, 690, 440)));
    picker->SetTextColor(Gdiplus::Color(0xFFD9E1EE));
    picker->SetImage(L"img_edit.png", 4);
    // As a COLORREF, 0x3A24E8 is red E8, green 24, blue 3A, the same colour the combo above is
    // given in ARGB form.
    picker->SetSelectColor(0x3A24E8);
    places.push_back({"colour palette", CRect(370, 220, 690, 440)});

    Paint();
    const auto* frame = pm().GetLastFrame();
    ASSERT_NE(frame, nullptr);
    const std::string path = "controls-values-gallery.png";
    // The path is ASCII, so widening it byte by byte gives the same name. Being relative, the file
    // lands in the working folder.
    ASSERT_TRUE(frame->SavePng(std::wstring(path.begin(), path.end())));
    // (775, 475) lies outside every placed control, so this pixel is the window background.
    const std::uint32_t background = Pixel(775, 475);
    for (const Place& p : places) {
        int drawn = 0;
        for (int y = p.rect.top; y < p.rect.bottom; ++y)
            for (int x = p.rect.left; x < p.rect.right; ++x)
                if (Pixel(x, y) != background) ++drawn;
        // A control passes when more than a twentieth of its rectangle differs from the
        // background. For example, the slider is 236 by 56, which is 13216 pixels, so it needs at
        // least 661.
        EXPECT_GT(drawn, p.rect.Width() * p.rect.Height() / 20) << p.what << " drew (almost) nothing";
    }
}
