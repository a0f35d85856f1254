/*
 * A battery gauge control that draws an outline image, up to four level segments cut from a level
 * image, a solid block when the level is low, and a charging icon to the right of the outline. The
 * picture is painted into one cached state cell, rebuilt only while update_ is false, and copied
 * to the target on every draw.
 */
#include "BatteryCtrl.h"

#include "ControlFactory.h"
#include "MRender.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {

constexpr Gdiplus::ARGB kLowBattery = 0xFFFF0000;

std::unique_ptr<Gdiplus::Image> LoadSkin(const wchar_t* name) {
    if (!name || !*name) return nullptr;
    return std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromFile(MRender::SkinPath(name)));
}

}  // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    fontSize_ = 14;
}

BatteryCtrl::~BatteryCtrl() = default;

BOOL BatteryCtrl::SetImage(const wchar_t* name, int) {
    outline_ = LoadSkin(name);
    return outline_ ? TRUE : FALSE;
}

// Returns TRUE even when a load fails; a missing image is skipped while drawing.
BOOL BatteryCtrl::SetBatteryIcon(const wchar_t* levelImage, const wchar_t* chargingImage) {
    levelImage_ = LoadSkin(levelImage);
    chargingIcon_ = LoadSkin(chargingImage);
    return TRUE;
}

// Unchanged values cause no repaint.
void BatteryCtrl::SetBatteryInfo(int level, int charging) {
    if (level == level_ && charging == charging_) return;
    level_ = level;
    charging_ = charging;
    UpdateControl(TRUE, FALSE);
}

// A level of 60 gives 3 segments; below 25 gives none, and the low-battery block is drawn instead.
int BatteryCtrl::SegmentsFor(int level) {
    if (level >= 75) return 4;
    if (level >= 50) return 3;
    if (level >= 25) return 2;
    return 0;
}

void BatteryCtrl::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (outline_) g.DrawImage(*outline_, cell.left, cell.top);
            // A negative level draws neither segments nor the low block.
            if (levelImage_ && level_ >= 0) {
                const int W = levelImage_->Width(), H = levelImage_->Height();
                // A 46-wide level image gives 10-wide segments placed at x 3, 14, 25 and 36.
                const int m = (W - 6) / 4;  // width of one segment
                const int segments = SegmentsFor(level_);
                for (int i = 0; i < segments; ++i) {
                    const int x = 3 + i * (m + 1);
                    // The last segment's picture sits 5 pixels further left in the level image.
                    const int sx = i == 3 ? x - 5 : x;
                    g.DrawImage(*levelImage_, D::Rect::FromXYWH(cell.left + x, cell.top, m, H),
                                D::Rect::FromXYWH(sx, 0, m, H));
                }
                if (segments == 0)
                    g.FillRectangle(D::Brush::Solid(kLowBattery), D::RectF(float(cell.left + 4), float(cell.top + 3),
                                                                         float(m), float(H - 5)));
            }
            if (charging_ == 1 && chargingIcon_) {
                // The icon sits 5 pixels right of the outline, centred in the control's height.
                const int x = (outline_ ? outline_->Width() : 0) + 5;
                const int y = (rect_.Height() - chargingIcon_->Height()) / 2;
                g.DrawImage(*chargingIcon_, cell.left + x, cell.top + y);
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

// The factory's a and b arguments become the visible and enabled flags.
TESSELUI_REGISTER_CONTROL(L"BatteryCtrl", [](const ControlFactory::Args& a) -> MControl* {
    return new BatteryCtrl(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
