// A gallery of the device widgets in their states, written to widgets-gallery.png
// for review: the keyboard view in its painting and assignment modes, the
// function picker with a checked and a hovered item, the device list, battery
// levels, the update buttons, the layer tabs, DPI tiles and the record list.
#include "BatteryCtrl.h"
#include "CDeviceCtrl.h"
#include "CEditWindow.h"
#include "CRecordList.h"
#include "DPIControl.h"
#include "KeyFuncControl.h"
#include "KeyLayerButton.h"
#include "KeyboardCtrl.h"
#include "UpgradeButton.h"
#include "WidgetFixture.h"
#include "config/AppPaths.h"
#include "config/DeviceDescription.h"
#include "platform/draw/Graphics.h"

namespace widgets_test {
namespace {

// Puts the K1 layout's keys on a view.
void FillK1(KeyboardCtrl* view, const keyloft::DeviceDescription& d, CPoint at) {
    const auto& pic = d.Picture();
    view->SetRect(CRect(at.x, at.y, at.x + pic.width, at.y + pic.height));
    view->SetKeyboardImage(pic.image);
    view->SetWidthAndHeight(pic.width, pic.height);
    for (const auto& k : d.Keys())
        view->AddKeyItem(k.name.c_str(), k.description.c_str(), static_cast<DWORD>(k.code),
                         CRect(k.rect.left, k.rect.top, k.rect.right, k.rect.bottom), L"");
}

class NoHost : public keyloft::DeviceDescriptionHost {
    void AddDevice(const std::wstring&, int) override {}
    void OpenModelStore(const std::wstring&) override {}
    void SetMacroEventLimit(int) override {}
    void SetTabVisible(int, bool) override {}
    void SetControlVisible(int, bool) override {}
    void SetSliderMaximum(int, int) override {}
    void ClearKeyboardView(int) override {}
    void SetKeyboardPicture(int, const keyloft::KeyRect&, const std::wstring&, int, int) override {}
    void AddKeyItem(int, const keyloft::LayoutKey&) override {}
};

class Gallery : public WidgetTest {};

TEST_F(Gallery, EveryWidgetInItsStates) {
    Open(1340, 1100);
    keyloft::DeviceDescription d;
    NoHost host;
    keyloft::SetProgramDirectory(KEYLOFT_RUNTIME_DIR);
    ASSERT_TRUE(d.Load(host, [](const keyloft::ModeEntry&) {}));
    keyloft::SetProgramDirectory("");

    // The per-key painting mode: a rainbow across the keyboard, one key unlit.
    auto* painting = Add(new KeyboardCtrl(&dialog, 77, CRect(0, 0, 1, 1)));
    FillK1(painting, d, CPoint(10, 10));
    painting->SetKeyboardCtrlMode(KeyboardCtrl::kModeUserLight);
    for (KEY_INFO* k : painting->GetKeyItems()) {
        const int x = k->rect.left * 6 / 920;
        const COLORREF rainbow[6] = {RGB(255, 40, 40), RGB(255, 160, 0), RGB(240, 240, 0),
                                     RGB(40, 220, 60), RGB(40, 140, 255), RGB(190, 60, 255)};
        k->colour = rainbow[std::min(x, 5)];
    }
    painting->SetKeyColor(0x29, 0);
    // The assignment mode: assigned keys marked, a selection, the hovered key.
    auto* assign = Add(new KeyboardCtrl(&dialog, 68, CRect(0, 0, 1, 1)));
    FillK1(assign, d, CPoint(10, 290));
    assign->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    for (KEY_INFO* k : assign->GetKeyItems())
        if (k->keyValue == 0x04 || k->keyValue == 0x16 || k->keyValue == 0x3A) k->marked = TRUE;
    assign->SetKeyCheck(0x1A, TRUE);
    assign->SetKeyCheck(0x08, TRUE);
    // The plain mode: boxes with names.
    auto* plain = Add(new KeyboardCtrl(&dialog, 156, CRect(10, 570, 330, 640)));
    plain->AddKeyItem(L"Esc", L"", 0x29, CRect(0, 0, 56, 56), L"");
    plain->AddKeyItem(L"Vol+", L"", 0x80, CRect(62, 0, 118, 56), L"");
    plain->AddKeyItem(L"", L"", 0x81, CRect(124, 0, 180, 56), L"icon/icon_vol_up.png");
    plain->AddKeyItem(L"Mute", L"", 0x7F, CRect(186, 0, 300, 56), L"icon/icon_vol_mute.png");

    // The function picker: "A" checked, right Shift under the mouse.
    auto* picker = Add(new KeyFuncControl(&dialog, 74, CRect(10, 660, 910, 900)));
    picker->SetImage(L"img_customkey.png", 4);
    picker->SetFontWidth(10);
    picker->InitItemInfo();
    picker->SetItemCheckByItemData(4, 0, 0);

    // The record list with a selected row and more rows than fit.
    auto* record = Add(new CRecordList(&dialog, 269, CRect(10, 910, 510, 1090)));
    record->SetTextColor(Gdiplus::Color(0xFFC0C8D8));
    const wchar_t* keys[] = {L"Left Ctrl", L"C", L"C", L"Left Ctrl", L"Left Ctrl", L"V", L"V", L"Left Ctrl"};
    for (int i = 0; i < 8; ++i) record->AddString(keys[i], i % 4 < 2 ? 2 : 3, 0, 20 + 15 * i);
    record->AddString(L"Wheel", 1, 0, 50);
    record->SetCurSel(7);

    // The right column: device list, batteries, update buttons, tabs and DPI tiles.
    const int x = 950;
    auto* devices = Add(new CDeviceCtrl(&dialog, 57, CRect(x, 10, x + 372, 140)));
    ASSERT_TRUE(devices->SetImage(L"img_device_state.png", 2));
    devices->SetFontWidth(12);
    devices->SetFontStyle(1);
    devices->AddDevice(L"Orvane KX-200", 0, 0, 301, false);
    devices->AddDevice(L"Keyloft K2", 0, 0, 201, true);
    devices->SetDeviceState(301, 1);
    const struct {
        int level, charging;
    } batteries[] = {{100, 0}, {60, 0}, {30, 0}, {10, 0}, {80, 1}};
    for (int i = 0; i < 5; ++i) {
        auto* b = Add(new BatteryCtrl(&dialog, 46, CRect(x + i * 70, 160, x + i * 70 + 60, 180)));
        b->SetImage(L"icon\\icon_battery_bkg.png", 1);
        b->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png");
        b->SetBatteryInfo(batteries[i].level, batteries[i].charging);
    }
    auto* upToDate = Add(new UpgradeButton(&dialog, 277, CRect(x, 200, x + 170, 238), L"Software update"));
    auto* available = Add(new UpgradeButton(&dialog, 278, CRect(x + 190, 200, x + 360, 238), L"Firmware update"));
    for (UpgradeButton* b : {upToDate, available}) b->SetImage(L"btn_apply.png", 4);
    available->SetUpgradeStatus(1);
    const int progress[] = {0, 45, 100};
    for (int i = 0; i < 3; ++i) {
        auto* b = Add(new DownloadButton(&dialog, 90 + i, CRect(x + i * 125, 254, x + i * 125 + 115, 286), L"Download"));
        b->SetImage(L"btn_download.png", 4);
        b->SetDownloadProcess(progress[i]);
    }
    auto* fnOff = Add(new KeyLayerButton(&dialog, 71, CRect(x, 300, x + 110, 330), L"Standard layer"));
    auto* fnOn = Add(new KeyLayerButton(&dialog, 72, CRect(x + 120, 300, x + 230, 330), L"Fn layer"));
    for (KeyLayerButton* b : {fnOff, fnOn}) b->SetFont(L"Open Sans", 16, 4);
    fnOff->SetCheck(TRUE);
    for (int i = 0; i < 2; ++i) {
        auto* tile = new DPIControl(&dialog, 500 + i, CRect(x + i * 150, 350, x + i * 150 + 130, 450));
        Add(tile);
        tile->SetImage(L"img_dpi_frame.png", 2);
        tile->SetTitle(i == 0 ? L"Stage 1" : L"Stage 2");
        tile->SetDPIValue(i == 0 ? 800 : 1600);
        tile->SetColor(i == 0 ? RGB(255, 40, 40) : RGB(40, 140, 255));
        tile->SetCheck(i == 0);
    }

    // The delay of a record row being edited in place, the mouse over right Shift of the picker.
    Paint();
    const int editY = 910 + (6 - record->GetFirstVisible()) * 41 - record->GetFirstRowOffset() + 20;
    Move(10 + 360, editY);
    LeftDown(10 + 360, editY);
    LeftUp(10 + 360, editY);
    ASSERT_NE(record->GetEditor(), nullptr);
    EXPECT_TRUE(record->GetEditor()->IsShown());
    Move(10 + 544, 660 + 190);
    Move(10 + 545, 660 + 190);
    Paint();
    tesseltest::PumpFor(50);
    EXPECT_TRUE(platform::SaveWindowImage(dialog.GetSafeHwnd(), "widgets-gallery.png"));
    // The small status widgets, twice their size, for a closer look.
    const platform::draw::Image& frame = Paint();
    platform::draw::Image zoom(2 * 390, 2 * 460);
    platform::draw::Graphics(zoom).DrawImage(frame, platform::draw::Rect(0, 0, 2 * 390, 2 * 460),
                                             platform::draw::Rect::FromXYWH(940, 0, 390, 460));
    EXPECT_TRUE(zoom.SavePng(L"widgets-gallery-status.png"));
}

}  // namespace
}  // namespace widgets_test
