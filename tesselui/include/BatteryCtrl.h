// BatteryCtrl: the battery gauge. An outline image, up to four level segments
// copied from a level image (75 % and up four, 50 % three, 25 % two; below 25 % a
// red bar; a negative level shows the outline alone) and, while charging, a
// charging icon to the right of the outline.
//
// Ownership: the control loads and owns its three images straight from the skin
// folder (not through the window's cache); they are freed when replaced and with
// the control. An image that cannot be loaded is simply not drawn.
// Thread: the window's thread.
#pragma once

#include <memory>

#include "MControlFont.h"

namespace TesselUI {

class BatteryCtrl : public MControlFont {
public:
    BatteryCtrl(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~BatteryCtrl() override;

    using MControlFont::SetImage;
    // The outline; `count` is ignored. Answers whether the image loaded. No redraw.
    BOOL SetImage(const wchar_t* name, int count) override;
    // The level image and the charging icon; answers 1.
    BOOL SetBatteryIcon(const wchar_t* levelImage, const wchar_t* chargingImage);
    // Redraws only when the level or the charging flag changes.
    void SetBatteryInfo(int level, int charging);
    int GetLevel() const { return level_; }
    int GetCharging() const { return charging_; }
    // How many level segments the level shows (0 below 25 % and for negative levels).
    static int SegmentsFor(int level);

    void DrawControl(HDC& hdc, CRect update) override;

private:
    std::unique_ptr<Gdiplus::Image> outline_;
    std::unique_ptr<Gdiplus::Image> levelImage_;
    std::unique_ptr<Gdiplus::Image> chargingIcon_;
    int level_ = 100;
    int charging_ = 0;
};

}  // namespace TesselUI
