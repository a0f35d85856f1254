// The device status widgets: the device list, the battery gauge at every level
// band, the upgrade badge, the download button's progress, the key-layer tabs and
// a DPI stage tile, read back from the painted window and the notifications.
#include "BatteryCtrl.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CDeviceCtrl.h"
#include "DPIControl.h"
#include "KeyLayerButton.h"
#include "UpgradeButton.h"
#include "WidgetFixture.h"

namespace widgets_test {
namespace {

class StatusWidgets : public WidgetTest {};

// --- Battery ------------------------------------------------------------------------------

constexpr std::uint32_t kLevelGreen = 0x3DD68C;

TEST_F(StatusWidgets, BatteryShowsOneSegmentPerQuarter) {
    Open(120, 40);
    auto* battery = Add(new BatteryCtrl(&dialog, 46, CRect(10, 10, 70, 30)));
    ASSERT_TRUE(battery->SetImage(L"icon\\icon_battery_bkg.png", 1));
    ASSERT_TRUE(battery->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png"));
    // The level image's four 5-pixel segments start at x 3, 9, 15 and 21.
    const int segmentX[4] = {3 + 2, 9 + 2, 15 + 2, 21 + 2};
    struct Case {
        int level;
        int segments;
        bool redBar;
    } cases[] = {
        {100, 4, false}, {150, 4, false}, {75, 4, false}, {74, 3, false}, {50, 3, false}, {49, 2, false},
        {25, 2, false},  {24, 0, true},   {1, 0, true},   {0, 0, true},   {-1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        battery->SetBatteryInfo(c.level, 0);
        const auto& frame = Paint();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Near(Rgb(frame.GetPixel(10 + segmentX[i], 10 + 8)), kLevelGreen, 10), i < c.segments)
                << "segment " << i;
        EXPECT_EQ(Rgb(frame.GetPixel(10 + 6, 10 + 8)) == 0xFF0000, c.redBar);
    }
    EXPECT_EQ(BatteryCtrl::SegmentsFor(75), 4);
    EXPECT_EQ(BatteryCtrl::SegmentsFor(24), 0);
}

TEST_F(StatusWidgets, BatteryChargingIconOnlyForChargingOne) {
    Open(120, 40);
    auto* battery = Add(new BatteryCtrl(&dialog, 46, CRect(10, 10, 70, 30)));
    battery->SetImage(L"icon/icon_battery_bkg.png", 1);
    battery->SetBatteryIcon(L"icon/icon_batteryvalue.png", L"icon/icon_charge.png");
    const auto iconPixels = [&] {
        const auto& frame = Paint();
        int n = 0;
        // Right of the 32-pixel outline plus 5, centred vertically in the 20-pixel control.
        for (int y = 12; y < 28; ++y)
            for (int x = 10 + 37; x < 10 + 53; ++x)
                if (frame.GetPixel(x, y) != frame.GetPixel(2, 2)) ++n;
        return n;
    };
    battery->SetBatteryInfo(80, 1);
    EXPECT_GT(iconPixels(), 20);
    battery->SetBatteryInfo(80, 2);
    EXPECT_EQ(iconPixels(), 0);
    battery->SetBatteryInfo(80, 0);
    EXPECT_EQ(iconPixels(), 0);
}

TEST_F(StatusWidgets, BatteryRedrawsOnlyOnAChange) {
    Open(120, 40);
    auto* battery = Add(new BatteryCtrl(&dialog, 46, CRect(10, 10, 70, 30)));
    battery->SetImage(L"icon/icon_battery_bkg.png", 1);
    Paint();
    ASSERT_TRUE(battery->GetUpdate());
    battery->SetBatteryInfo(100, 0);  // the stored values
    EXPECT_TRUE(battery->GetUpdate()) << "no rebuild was asked for";
    battery->SetBatteryInfo(100, 1);
    EXPECT_FALSE(battery->GetUpdate());
    EXPECT_FALSE(battery->SetImage(L"icon/no_such_outline.png", 1));
}

// --- Download and upgrade buttons -------------------------------------------------------------

TEST_F(StatusWidgets, DownloadButtonTurnsIntoAProgressBar) {
    Open(240, 60);
    auto* button = Add(new DownloadButton(&dialog, 90, CRect(20, 10, 220, 42), L"Download"));
    ASSERT_TRUE(button->SetImage(L"btn_download.png", 4));
    // Along one row near the top: the columns that carry the fill (cell 1, red).
    const auto filledColumns = [&] {
        const auto& frame = Paint();
        int n = 0;
        for (int x = 20; x < 220; ++x) {
            const std::uint32_t p = Rgb(frame.GetPixel(x, 14));
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60) ++n;
        }
        return n;
    };
    struct Case {
        int percent;
        int filled;  // columns of the 200-pixel button
    } cases[] = {{45, 90}, {100, 200}, {150, 200}, {1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        button->SetDownloadProcess(c.percent);
        EXPECT_EQ(button->FilledWidth(), c.filled);
        EXPECT_NEAR(filledColumns(), c.filled, 6);
    }
    // The bar stays whatever the mouse does.
    button->SetDownloadProcess(45);
    Move(120, 26);
    EXPECT_EQ(button->GetState(), 1);
    EXPECT_NEAR(filledColumns(), 90, 6);
    // At 0 it is a plain button again: the hover cell shows over the whole face.
    button->SetDownloadProcess(0);
    Move(121, 26);
    EXPECT_GT(filledColumns(), 150);
    Move(5, 5);
    EXPECT_EQ(filledColumns(), 0);
}

TEST_F(StatusWidgets, DownloadAndUpgradeButtonsNotifyPressAndClick) {
    Open(240, 100);
    auto* download = Add(new DownloadButton(&dialog, 90, CRect(20, 10, 220, 42), L"Download"));
    auto* upgrade = Add(new UpgradeButton(&dialog, 277, CRect(20, 50, 220, 88), L"Update"));
    download->SetImage(L"btn_download.png", 4);
    upgrade->SetImage(L"btn_apply.png", 4);
    Paint();
    Click(100, 20);
    Click(100, 60);
    Move(100, 20);
    LeftDown(100, 20);
    LeftUp(5, 5);  // released outside: no click
    const std::vector<Note> expected = {
        {90, 1, 0, 0}, {90, 2, 0, 0}, {277, 1, 0, 0}, {277, 2, 0, 0}, {90, 1, 0, 0},
    };
    EXPECT_EQ(dialog.notes, expected);
    EXPECT_EQ(download->GetState(), 0);
    upgrade->SetEnabled(FALSE);
    EXPECT_EQ(upgrade->GetState(), 3);
}

TEST_F(StatusWidgets, UpgradeBadgeShowsAnAvailableUpdate) {
    Open(240, 60);
    auto* upgrade = Add(new UpgradeButton(&dialog, 277, CRect(20, 10, 220, 48), L"Software update"));
    upgrade->SetImage(L"btn_apply.png", 4);
    // Inside the badge's disc, clear of its digit.
    const auto badge = [&] { return Rgb(Pixel(220 - 8 - 3, 10 + 4)); };
    const std::uint32_t without = badge();
    EXPECT_NE(without, 0xFF0000u);
    upgrade->SetUpgradeStatus(1);
    EXPECT_EQ(upgrade->GetUpgradeStatus(), 1);
    EXPECT_EQ(badge(), 0xFF0000u);
    Move(100, 20);  // every state cell carries it
    EXPECT_EQ(badge(), 0xFF0000u);
    upgrade->SetUpgradeStatus(0);
    Move(5, 5);
    EXPECT_EQ(badge(), without);
}

// --- Device list -----------------------------------------------------------------------------------

TEST_F(StatusWidgets, DeviceListShowsConnectedDevicesFirst) {
    Open(400, 200);
    auto* list = Add(new CDeviceCtrl(&dialog, 57, CRect(10, 10, 390, 190)));
    list->SetImage(L"img_device_state.png", 2);
    list->AddDevice(L"Keyloft K0", 0, 0, 101, false);
    list->AddDevice(L"Orvane KX-200", 0, 0, 301, false);
    list->AddDevice(L"Keyloft K2", 0, 0, 201, true);  // known, not connected
    const std::uint32_t background = Rgb(Pixel(5, 5));
    // No device connected: nothing but the background, though an item is known.
    EXPECT_EQ(Rgb(Pixel(200, 20)), background);
    EXPECT_EQ(list->GetCurDeviceType(), 0);

    list->SetDeviceState(301, 1);
    EXPECT_EQ(list->GetConnectCount(), 1);
    EXPECT_EQ(list->GetCurDeviceType(), 301);
    Paint();
    const auto items = list->GetItems();
    EXPECT_EQ(items[1].rect, CRect(0, 0, 380, 38)) << "the connected device stands first";
    EXPECT_EQ(items[2].rect, CRect(0, 50, 380, 88)) << "the known one follows a row pitch lower";
    EXPECT_TRUE(items[0].rect.IsRectEmpty()) << "hidden devices are not laid out";
    EXPECT_NE(Rgb(Pixel(200, 10 + 19)), background);

    // A press on the second shown row picks it.
    Click(200, 10 + 50 + 19);
    ASSERT_FALSE(dialog.notes.empty());
    EXPECT_EQ(dialog.notes.back(), (Note{57, 1, 2, 0}));
    // A press on empty space picks nothing.
    dialog.notes.clear();
    Click(200, 10 + 150);
    EXPECT_TRUE(dialog.notes.empty());

    list->ResetAllState();
    EXPECT_EQ(list->GetConnectCount(), 0);
    EXPECT_EQ(list->GetCurDeviceType(), 0);
    EXPECT_EQ(Rgb(Pixel(200, 20)), background);
}

TEST_F(StatusWidgets, DeviceStateActsOnTheFirstItemOfAType) {
    CDeviceCtrl list(nullptr, 57, CRect(0, 0, 100, 100));
    list.AddDevice(L"first", 0, 0, 301, false);
    list.AddDevice(L"second", 0, 0, 301, false);
    list.SetDeviceState(301, 1);
    const auto items = list.GetItems();
    EXPECT_EQ(items[0].state, 1);
    EXPECT_EQ(items[1].state, 0);
    list.SetDeviceState(999, 1);  // no such type: the count is recounted all the same
    EXPECT_EQ(list.GetConnectCount(), 1);
    list.ClearList();
    EXPECT_EQ(list.GetConnectCount(), 0);
    EXPECT_EQ(list.GetCurDeviceType(), 0);
}

// --- Key layer tabs -----------------------------------------------------------------------------------

TEST_F(StatusWidgets, KeyLayerButtonsActAsOneGroup) {
    Open(300, 60);
    auto* off = Add(new KeyLayerButton(&dialog, 71, CRect(10, 10, 110, 40), L"Fn off"));
    auto* on = Add(new KeyLayerButton(&dialog, 72, CRect(120, 10, 230, 40), L"Fn on"));
    auto* other = Add(new KeyLayerButton(&dialog, 73, CRect(240, 10, 290, 40), L"Other"));
    other->SetGroupName(L"elsewhere");
    other->SetCheck(TRUE);
    EXPECT_EQ(off->SetCheck(TRUE), TRUE);
    EXPECT_TRUE(other->GetCheck()) << "another group is left alone";
    Click(160, 25);
    EXPECT_TRUE(on->GetCheck());
    EXPECT_FALSE(off->GetCheck());
    EXPECT_EQ(on->GetState(), 5);
    // Clicking the checked one again notifies again and keeps it checked.
    Click(160, 25);
    EXPECT_TRUE(on->GetCheck());
    EXPECT_EQ(NotesWithCode(2), (std::vector<Note>{{72, 2, 0, 0}, {72, 2, 0, 0}}));
    // The checked tab is written in the selection colour, the other in white.
    const auto& frame = Paint();
    int red = 0, white = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 230; ++x) {
            const std::uint32_t p = Rgb(frame.GetPixel(x, y));
            if (x >= 120 && Near(p, 0xFF0000, 60)) ++red;
            if (x < 110 && Near(p, 0xFFFFFF, 40)) ++white;
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(white, 10);
    // Space while focused checks it and notifies code 7 with the check.
    dialog.notes.clear();
    off->SetControlFocus(TRUE);
    ASSERT_TRUE(off->HasFocusFlag());
    EXPECT_TRUE(off->OnControlKeyDown(0x20, 1, 0));
    EXPECT_TRUE(off->GetCheck());
    EXPECT_FALSE(on->GetCheck());
    EXPECT_EQ(dialog.notes, (std::vector<Note>{{71, 7, 0, 1}}));
    // Disabled, SetCheck is refused.
    on->SetEnabled(FALSE);
    EXPECT_EQ(on->GetState(), 3);
    EXPECT_FALSE(on->SetCheck(TRUE));
}

// --- DPI tile -----------------------------------------------------------------------------------------

TEST_F(StatusWidgets, DpiTilesResendInnerNotificationsAndActAsAGroup) {
    Open(300, 120);
    auto* first = new DPIControl(&dialog, 500, CRect(10, 10, 140, 110));
    auto* second = new DPIControl(&dialog, 501, CRect(150, 10, 280, 110));
    for (DPIControl* tile : {first, second}) {
        Add(tile);
        tile->SetImage(L"img_dpi_frame.png", 2);
        tile->SetTitle(L"Stage");
    }
    ASSERT_NE(first->GetCheckBox(), nullptr);
    ASSERT_NE(first->GetColourButton(), nullptr);
    EXPECT_TRUE(first->GetCheckBox()->GetCheck());
    EXPECT_EQ(first->GetCheckBox()->GetRect(), CRect(10, 40, 34, 110));
    EXPECT_EQ(first->GetColourButton()->GetRect(), CRect(120, 45, 140, 105));
    first->SetColor(RGB(0, 255, 0));
    EXPECT_EQ(first->GetColourButton()->GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(Rgb(Pixel(130, 75)), 0x00FF00u) << "the colour button shows the stage's colour";

    // A press on the tile itself checks it and unchecks the other tile.
    second->SetCheck(TRUE);
    Click(75, 20);
    EXPECT_TRUE(first->GetCheck());
    EXPECT_FALSE(second->GetCheck());

    // The check box's click comes up twice: under the tile's id (l = 1), then as itself.
    dialog.notes.clear();
    Click(22, 75);
    const auto clicks = NotesWithCode(2);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], (Note{500, 2, 0, 1}));
    EXPECT_EQ(clicks[1].id, DPIControl::kCheckBoxId);
    first->SetDPIValue(1600);
    EXPECT_EQ(first->GetDPIValue(), 1600);
}

}  // namespace
}  // namespace widgets_test
