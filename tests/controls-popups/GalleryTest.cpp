// A picture of every button kind in every state and of an open menu, the balloon
// and the key tip, drawn with the real skin, for people to judge
// (controls-popups-gallery.png in the build folder). The checks below only make
// sure that each part drew where it should.
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CHelpButton.h"
#include "CIconButton.h"
#include "CImageButton.h"
#include "CKeyboardTips.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "CTimerButton.h"
#include "MAirBladder.h"
#include "MButton.h"
#include "MenuItem.h"
#include "MenuWnd.h"
#include "PopupFixtures.h"

using namespace popuptest;
using namespace platform;
namespace D = platform::draw;

namespace {

// Sets a button's look directly, for the picture.
struct Look : MButton {
    // Look derives from MButton only so that &Look::state_ can name the protected member. Applied
    // through an MButton*, it sets the look with no input, so hover, pressed and disabled can all
    // be pictured at once.
    static void Set(MButton* b, int state) { b->*(&Look::state_) = state; }
};

// Copies the captured pixels row by row, because a row of the image starts every Stride() bytes,
// which need not be w × 4. An empty capture gives nullptr, which the callers assert against.
std::unique_ptr<D::Image> WindowPicture(HWND hwnd) {
    int w = 0, h = 0;
    const auto px = GetWindowPixels(hwnd, &w, &h);
    if (px.empty()) return nullptr;
    auto img = std::make_unique<D::Image>(w, h);
    for (int y = 0; y < h; ++y)
        std::copy(px.begin() + y * w, px.begin() + (y + 1) * w,
                  reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(img->Bits()) + y * img->Stride()));
    return img;
}

// Red is bits 16..23 of an ARGB value and Green is bits 8..15; for 0xFFE6E6E6 both are 0xE6.
int Red(D::Argb c) { return (c >> 16) & 0xFF; }
int Green(D::Argb c) { return (c >> 8) & 0xFF; }

}  // namespace

TEST(Gallery, EveryButtonInEveryStateAndAnOpenMenu) {
    SkinDir skin;
    tesseltest::TestDialog d;
    ASSERT_NE(d.Create(nullptr, L"TesselClient", WS_POPUP, 0, CRect(0, 0, 900, 560)), nullptr);
    d.GetPaintManager().SetPaintPause(0);
    d.SetBackColor(RGB(0x0B, 0x12, 0x21), RGB(0x2C, 0x3D, 0x5B));
    d.ShowWindow(SW_SHOWNA);

    // Buttons start after a 130 px label column. Cells are 92 apart and buttons are 82 × 36, rows
    // are 46 apart and start at y 10. Row 3, cell 4 is at x 130 + 4 × 92 = 498, y 10 + 3 × 46 =
    // 148.
    const int labelW = 130, cellW = 92, rowH = 46;
    int row = 0;
    std::vector<std::wstring> labels;
    // One row: `count` buttons made by `make`, then `look` gives button i its look.
    auto addRow = [&](const wchar_t* label, int count, const std::function<MButton*(CRect)>& make,
                      const std::function<void(MButton*, int)>& look) {
        labels.push_back(label);
        for (int i = 0; i < count; ++i) {
            const int x = labelW + i * cellW, y = 10 + row * rowH;
            // The ASSERT returns only from this lambda, so a failed row still lets the next rows
            // be made.
            MButton* b = make(CRect(x, y, x + cellW - 10, y + 36));
            ASSERT_NE(b, nullptr) << std::string(label, label + std::wcslen(label));
            look(b, i);
        }
        ++row;
    };
    // An empty shape makes the button fill its cell. Otherwise the shape is offset from the cell's
    // top-left corner: CImageButton's (0, 3, 30, 33) in row 1's first cell at (130, 56) becomes
    // (130, 59, 160, 89).
    auto create = [&d](const wchar_t* cls, const wchar_t* title, CRect shape) {
        return [&d, cls, title, shape](CRect r) {
            const CRect at = shape.IsRectEmpty() ? r : CRect(r.left + shape.left, r.top + shape.top,
                                                             r.left + shape.right, r.top + shape.bottom);
            // Every button gets id 1000; no notes are checked here.
            return dynamic_cast<MButton*>(d.CreateControl(cls, 1000, at, title, 1, 1));
        };
    };
    // A default CRect is empty, so it selects the whole cell.
    const CRect full;

    addRow(L"MButton", 4, create(L"MButton", L"Apply", full), [](MButton* b, int i) {
        b->SetImage(L"btn_apply.png", 4);
        Look::Set(b, i);
    });
    addRow(L"CImageButton", 4, create(L"CImageButton", L"Add", CRect(0, 3, 30, 33)), [](MButton* b, int i) {
        b->SetImage(L"imgbtn_add.png", 4);
        Look::Set(b, i);
    });
    addRow(L"CTextButton", 4, create(L"CTextButton", L"Details", full), [](MButton* b, int i) { Look::Set(b, i); });
    // The eight looks come from Look::Set with i from 0 to 7. The pixel check below expects cell 4
    // to show the check and cell 0 not to.
    addRow(L"CCheckButton", 8, create(L"CCheckButton", L"Check", full), [](MButton* b, int i) {
        b->SetImage(L"btn_checkbox.png", 8);
        b->SetTextColor(0xFFE6E6E6);
        Look::Set(b, i);
    });
    addRow(L"CRadioButton", 8, create(L"CRadioButton", L"Radio", full), [](MButton* b, int i) {
        b->SetImage(L"btn_radiobox.png", 8);
        b->SetTextColor(0xFFE6E6E6);
        Look::Set(b, i);
    });
    addRow(L"CColorButton", 8, create(L"CColorButton", nullptr, CRect(0, 4, 28, 32)), [](MButton* b, int i) {
        auto* c = static_cast<CColorButton*>(b);
        // The first four swatches are plain red and the last four blue over an image; i % 4
        // repeats looks 0..3 for each.
        c->SetColor(i < 4 ? RGB(0xE8, 0x24, 0x3A) : RGB(0x20, 0xA0, 0xF0));
        if (i >= 4) c->SetImage(L"btn_colorful.png", 4);
        Look::Set(b, i % 4);
    });
    addRow(L"  bordered", 2, create(L"CColorButton", nullptr, CRect(0, 4, 28, 32)), [](MButton* b, int i) {
        auto* c = static_cast<CColorButton*>(b);
        c->SetVisibleBorder(true);
        c->SetColor(RGB(0x00, 0x00, 0xFF));
        // Two bordered swatches with no Look; only the second is checked.
        c->SetControlCheck(i == 1);
    });
    addRow(L"CSwitchButton", 8, create(L"CSwitchButton", nullptr, CRect(0, 4, 50, 32)), [](MButton* b, int i) {
        auto* s = static_cast<CSwitchButton*>(b);
        s->SetImage(L"btn_switch_on.png", L"btn_switch_off.png", 4);
        // The switch is on for cells 4..7, with looks 0..3 repeated.
        s->SetCheck(i >= 4);
        Look::Set(b, i % 4);
    });
    addRow(L"CIconButton", 4, create(L"CIconButton", L"Music", CRect(0, -2, 80, 40)), [](MButton* b, int i) {
        auto* t = static_cast<CIconButton*>(b);
        t->SetImage(L"img_iconbtn.png", 4);
        // The fourth tile shows the chosen state through SetCheck instead of a look.
        if (i == 3) t->SetCheck(TRUE);
        else Look::Set(b, i);
    });
    addRow(L"CTimerButton", 4, create(L"CTimerButton", L"Wait", full), [](MButton* b, int i) {
        auto* t = static_cast<CTimerButton*>(b);
        t->SetImage(L"btn_apply.png", 4);
        // Running, so the picture shows the count-down in the title.
        t->SetRun(TRUE);
        Look::Set(b, i);
    });
    addRow(L"CHelpButton", 4, create(L"CHelpButton", L"Help text", CRect(0, 8, 20, 28)), [](MButton* b, int i) {
        b->SetImage(L"btn_help.png", 4);
        Look::Set(b, i);
    });
    // Invalidate followed by UpdateWindow paints now, before the pixels are read.
    d.GetPaintManager().Invalidate();
    ASSERT_TRUE(UpdateWindow(d.GetSafeHwnd()));
    auto dialogPicture = WindowPicture(d.GetSafeHwnd());
    ASSERT_NE(dialogPicture, nullptr);

    // An open menu: a hovered row, a separator and a disabled row.
    auto* menu = new MenuWnd(&d);
    // 200 is the menu's width.
    ASSERT_TRUE(menu->Create(d.GetSafeHwnd(), CPoint(20, 20), 1825, L"img_menu_bk.png", 8, 200, BACK_MODE_FRAME));
    menu->GetPaintManager().SetPaintPause(0);
    menu->AddMenu(L"Restore default", 606, -1);
    menu->AddMenu(L"Disable key", 608, -1);
    menu->AddSeparator(700, L"img_menu_line.png");
    menu->AddMenu(L"Assign macro", 609, -1);
    menu->AddMenu(L"Assign shortcut", 607, -1);
    // The row is named by its id as text. The change waits until the menu is shown, like the other
    // row changes.
    menu->SetItemEnable(L"609", 0);
    menu->ShowWindow(SW_SHOWNA);
    // Read after ShowWindow, once the rows have their rectangles.
    const CPoint hover = menu->GetItem(608)->GetRect().CenterPoint();
    tesseltest::Mouse(*menu, WM_MOUSEMOVE, hover.x, hover.y);
    menu->GetPaintManager().Invalidate();
    ASSERT_TRUE(UpdateWindow(menu->GetSafeHwnd()));
    auto menuPicture = WindowPicture(menu->GetSafeHwnd());
    ASSERT_NE(menuPicture, nullptr);

    // The balloon and a key tip.
    MAirBladder::Show(&d.GetPaintManager(), L"Restores the key's own function", POINT{400, 400}, 4,
                      kAirBladderRight, 0);
    // Of returns the balloon that Show attached to the dialog's paint manager.
    auto balloonPicture = WindowPicture(MAirBladder::Of(&d.GetPaintManager())->GetSafeHwnd());
    CKeyboardTips tips;
    ASSERT_TRUE(tips.Create(d.GetSafeHwnd()));
    tips.SetAirBladderMsg(L"F5", L"Refresh", L"Ctrl + R", POINT{300, 300});
    auto tipPicture = WindowPicture(tips.GetSafeHwnd());
    ASSERT_TRUE(balloonPicture && tipPicture);

    // The sheet: the buttons with their class names, the menu and the tips beside them.
    D::Image sheet(1180, 580);
    {
        D::Graphics g(sheet);
        g.Clear(0xFF060A12);
        g.DrawImage(*dialogPicture, 10, 10);
        const D::Font font(L"Open Sans", 13.0f);
        D::StringFormat left;
        left.lineAlignment = D::StringAlignment::Center;
        // The dialog is drawn at y 10, so row i starts at 20 + i × 46 on the sheet. Labels use the
        // buttons' 36 px height and are centred on it.
        for (size_t i = 0; i < labels.size(); ++i)
            g.DrawString(labels[i], font, D::RectF(20.0f, float(20 + i * rowH), float(labelW - 20), 36.0f), left,
                         D::Brush::Solid(0xFFD9E1EE));
        g.DrawImage(*menuPicture, 930, 20);
        g.DrawImage(*balloonPicture, 930, 300);
        g.DrawImage(*tipPicture, 930, 380);
    }
    EXPECT_TRUE(sheet.SavePng(L"controls-popups-gallery.png"));

    // The checked check box (cell 4) shows the red accent in its box; unchecked (cell 0) does not.
    const int checkRow = 10 + 3 * rowH + 18;
    EXPECT_GT(Red(dialogPicture->GetPixel(labelW + 4 * cellW + 10, checkRow)), 0xA0);
    EXPECT_LT(Red(dialogPicture->GetPixel(labelW + 0 * cellW + 10, checkRow)), 0x60);
    // The hovered menu row has the menu's hover fill; the first row does not.
    const D::Argb hovered = menuPicture->GetPixel(150, hover.y);
    EXPECT_GT(Red(hovered), 0xC0);
    EXPECT_LT(Green(hovered), 0x40);
    const CPoint first = menu->GetItem(606)->GetRect().CenterPoint();
    EXPECT_LT(Red(menuPicture->GetPixel(150, first.y)), 0x80);
    // Waits until the menu window is gone, so it does not outlive the dialog d it belongs to.
    menu->CloseWindow();
    tesseltest::PumpUntil([] { return FindWindowW(L"TesselClient", L"Menu Window") == nullptr; });
}
