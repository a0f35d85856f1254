// MPalette: a hue/lightness field with a saturation bar beside it. The colour is
// kept as integer HSL (hue 0..360 degrees, saturation and lightness 0..200) and
// converted to a COLORREF on demand; converting a COLORREF in and back out may
// change a channel by truncation.
//
// A press in the field or on the bar that changes the colour notifies code 27
// (w = the colour); dragging in the field notifies each new colour the same way,
// and dragging on the bar notifies code 27 (0, 0) on every move (the owner reads
// GetSelectColor). Thread: the window's thread.
#pragma once

#include <memory>

#include "MControlFont.h"

namespace TesselUI {

class MPalette : public MControlFont {
public:
    MPalette(MObject* parent, UINT id, CRect rect, int visible = 1, int enabled = 1);
    ~MPalette() override;

    const wchar_t* GetClassNameW() const override { return L"MPalette"; }

    // The colour of the current hue, saturation and lightness.
    COLORREF GetSelectColor() const { return HslToColour(hue_, saturation_, lightness_); }
    void SetSelectColor(COLORREF colour);
    // Owned image from the skin folder, four cells.
    BOOL SetThumbImage(const wchar_t* fileName);
    void SetPalletHeight(int height);
    int GetPalletHeight() const { return paletteHeight_; }

    int GetHue() const { return hue_; }
    int GetSaturation() const { return saturation_; }
    int GetLightness() const { return lightness_; }
    CRect GetFieldRect() const { return field_; }
    CRect GetBarRect() const { return bar_; }
    CPoint GetThumbPoint() const { return thumb_; }
    int GetBarWidth() const { return barWidth_; }

    // The colour model (integer scales as above); single precision as drawn.
    static COLORREF HslToColour(int hue, int saturation, int lightness);
    static void ColourToHsl(COLORREF colour, int& hue, int& saturation, int& lightness);

    void InitControl(PaintManager* manager) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(BOOL enabled) override;
    void DrawControl(HDC& hdc, CRect update) override;
    BOOL OnControlMouseMove(UINT flags, CPoint point) override;
    BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
    BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
    BOOL OnControlScroll(int bar, UINT direction, CPoint point) override { return TRUE; }

private:
    void Geometry();
    void FillField();
    void FillBar();
    void FieldPoint(CPoint point);
    void BarPoint(CPoint point);

    int hue_ = 180;
    int saturation_ = 200;
    int lightness_ = 120;
    int paletteHeight_ = 150;
    int barWidth_ = 16;
    CRect field_;
    CRect bar_;
    CPoint thumb_;
    COLORREF selected_ = 0;
    std::unique_ptr<Gdiplus::Image> barThumb_;
    bool dragField_ = false;
    bool dragBar_ = false;
    std::unique_ptr<Gdiplus::Bitmap> colours_;  // 400 x 360: field and bar colours
};

}  // namespace TesselUI
