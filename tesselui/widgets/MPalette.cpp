/*
 * Draws a colour picker: a hue-by-lightness field beside a saturation bar, both painted from one
 * off-screen bitmap. InitControl fills the bitmap, and FillBar repaints the bar strip whenever
 * hue_ or lightness_ change. Presses and drags turn the point into hue_ and lightness_ or into
 * saturation_, move the thumb and send kNotifyColour to the owner. Hue runs 0–360, while
 * saturation and lightness run 0–200.
 */
#include "MPalette.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/draw/Dc.h"

namespace TesselUI {
namespace D = platform::draw;

// a.a becomes the visible flag, and enabled takes the constructor's default.
TESSELUI_REGISTER_CONTROL(L"MPalette", [](const ControlFactory::Args& a) -> MControl* {
    return new MPalette(a.parent, a.id, a.rect, a.a);
});

namespace {

// FillBar writes from here up to kBarColumn + barWidth_ - 1, which stays inside the 400-pixel
// bitmap only while barWidth_ is at most 30.
constexpr int kBarColumn = 370;  // where the bar colours start in the colour bitmap

// t is wrapped once into 0–1, which is enough for h ± 1/3 when h is in 0–1.
float Channel(float p, float q, float t) {
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

}  // namespace

// For example, (0, 200, 100) gives s = 1, l = 0.5, q = 1 and p = 0, so red is 255 and green and
// blue are 0; the result is 0x0000FF, with red in the low byte.
COLORREF MPalette::HslToColour(int hue, int saturation, int lightness) {
    const float h = static_cast<float>(hue) / 360.0f;
    const float s = static_cast<float>(saturation) / 200.0f;
    const float l = static_cast<float>(lightness) / 200.0f;
    int r, g, b;
    if (s == 0.0f) {
        r = g = b = static_cast<int>(l * 255.0f);
    } else {
        const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
        const float p = 2.0f * l - q;
        r = static_cast<int>(255.0f * Channel(p, q, h + 1.0f / 3.0f));
        g = static_cast<int>(255.0f * Channel(p, q, h));
        b = static_cast<int>(255.0f * Channel(p, q, h - 1.0f / 3.0f));
    }
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// Uses the same scales as HslToColour. Greys get hue and saturation 0, and hue stays within 0–359
// because h is wrapped below 1 before scaling.
void MPalette::ColourToHsl(COLORREF colour, int& hue, int& saturation, int& lightness) {
    const float r = static_cast<float>(colour & 0xFF) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float l = (max + min) / 2.0f;
    float h = 0.0f, s = 0.0f;
    if (max != min) {
        const float d = max - min;
        s = l < 0.5f ? d / (max + min) : d / (2.0f - max - min);
        if (max == r) h = (g - b) / d;
        else if (max == g) h = 2.0f + (b - r) / d;
        else h = 4.0f + (r - g) / d;
        h /= 6.0f;
        if (h < 0.0f) h += 1.0f;
        if (h >= 1.0f) h -= 1.0f;
    }
    hue = static_cast<int>(h * 360.0f);
    saturation = static_cast<int>(s * 200.0f);
    lightness = static_cast<int>(l * 200.0f);
}

MPalette::MPalette(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    Geometry();
    selected_ = GetSelectColor();
}

MPalette::~MPalette() = default;

void MPalette::Geometry() {
    // The field stops 6 pixels before the bar. The bar rect holds barWidth_ colour pixels plus 16
    // more on the right, where the bar thumb is drawn.
    field_ = CRect(rect_.left, rect_.top, rect_.right - barWidth_ - 22, rect_.top + paletteHeight_);
    bar_ = CRect(rect_.right - barWidth_ - 16, rect_.top, rect_.right, rect_.top + paletteHeight_);
    const int w = std::max<int>(field_.Width(), 1);
    thumb_.x = field_.left + w * hue_ / 360;
    // Maps lightness 20–200 onto the field height, so lightness 110 with height 180 lands 90
    // pixels down. Lightness below 20 is held at the top.
    thumb_.y = std::max<int>(field_.top, field_.top + (lightness_ - 20) * paletteHeight_ / 180);
}

void MPalette::InitControl(PaintManager*) {
    if (!colours_) colours_ = std::make_unique<Gdiplus::Bitmap>(400, 360);
    FillField();
    FillBar();
}

namespace {
// Colour bitmap pixels are opaque; a computed black is kept off pure black, the
// value transparent copies leave out.
void Put(Gdiplus::Bitmap& bitmap, int x, int y, COLORREF c) {
    if ((c & 0xFFFFFF) == 0) c = 1;
    bitmap.SetPixel(x, y, 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}
}  // namespace

void MPalette::FillField() {
    // Fills a full-saturation grid with lightness 0–199 as rows and hue 0–359 as columns, so it
    // never depends on the current colour.
    if (!colours_) return;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 360; ++j) Put(*colours_, j, i, HslToColour(j, 200, i));
}

void MPalette::FillBar() {
    if (!colours_) return;
    for (int j = 0; j < 200; ++j) {
        const COLORREF c = HslToColour(hue_, j, lightness_);
        for (int k = 0; k < barWidth_; ++k) Put(*colours_, kBarColumn + k, j, c);
    }
}

void MPalette::SetControlRect(CRect rect) {
    const bool changed = !(rect == rect_);
    rect_ = rect;
    Geometry();
    if (changed) FillField();
}

void MPalette::SetSelectColor(COLORREF colour) {
    // Drops the top byte and overwrites all three HSL members, then moves the thumb and refills
    // the bar.
    selected_ = colour & 0xFFFFFF;
    ColourToHsl(selected_, hue_, saturation_, lightness_);
    Geometry();
    FillBar();
    UpdateControl(TRUE, FALSE);
}

BOOL MPalette::SetThumbImage(const wchar_t* fileName) {
    Gdiplus::Image* image = MRender::LoadImageFromFile(MRender::SkinPath(fileName));
    if (!image) return FALSE;
    barThumb_.reset(image);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void MPalette::SetPalletHeight(int height) {
    // Kept at 1 or more because FieldPoint and BarPoint divide by it.
    paletteHeight_ = std::max(height, 1);
    Geometry();
    UpdateControl(TRUE, FALSE);
}

void MPalette::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    UpdateControl(TRUE, FALSE);
}

// With width 360 and height 180, a point 90 pixels right and 45 down gives hue 90 and lightness
// 65. Saturation is left unchanged.
void MPalette::FieldPoint(CPoint point) {
    const int w = std::max<int>(field_.Width(), 1);
    thumb_.x = std::clamp<int>(point.x, field_.left, field_.right);
    thumb_.y = std::clamp<int>(point.y, field_.top, field_.bottom);
    hue_ = std::clamp<int>((thumb_.x - field_.left) * 360 / w, 0, 360);
    lightness_ = std::clamp<int>((thumb_.y - field_.top) * 180 / paletteHeight_ + 20, 20, 200);
    FillBar();
}

void MPalette::BarPoint(CPoint point) {
    // The point is not clamped, so results below 1 snap to 0 and results above 199 snap to 200.
    // With height 100, a point 50 pixels down gives 100.
    const int s = (point.y - bar_.top) * 200 / paletteHeight_;
    saturation_ = s < 1 ? 0 : s > 199 ? 200 : s;
}

BOOL MPalette::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // A press outside the control is still reported as handled, and a press in the gap between
    // field and bar starts no drag.
    dragField_ = dragBar_ = false;
    if (!rect_.PtInRect(point)) return TRUE;
    if (field_.PtInRect(point)) {
        FieldPoint(point);
        dragField_ = true;
    } else if (bar_.PtInRect(point)) {
        BarPoint(point);
        dragBar_ = true;
    }
    const COLORREF now = GetSelectColor();
    // The owner is told only of a changed colour, which travels in wParam.
    if (now != selected_) {
        selected_ = now;
        SendMessageW(kNotifyColour, static_cast<WPARAM>(now), 0);
    }
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL MPalette::OnControlMouseMove(UINT flags, CPoint point) {
    if (!enabled_) return FALSE;
    if (dragField_ && (flags & platform::MK_LBUTTON)) {
        if (!field_.PtInRect(point)) return TRUE;
        FieldPoint(point);
        // The owner follows the drag: it is told every colour the thumb passes.
        const COLORREF now = GetSelectColor();
        if (now != selected_) {
            selected_ = now;
            SendMessageW(kNotifyColour, static_cast<WPARAM>(now), 0);
        }
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    // Bar drags check neither flags nor the bar bounds, and they notify on every move with wParam
    // 0.
    if (dragBar_) {
        BarPoint(point);
        selected_ = GetSelectColor();
        SendMessageW(kNotifyColour, 0, 0);
        UpdateControl(TRUE, FALSE);
        return TRUE;
    }
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

BOOL MPalette::OnControlLButtonUp(UINT, CPoint) {
    if (!enabled_) return FALSE;
    dragField_ = dragBar_ = false;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void MPalette::DrawControl(HDC& hdc, CRect) {
    // Rebuilds the cached cell. Bitmap rows 20–199, the same lightness range the thumb uses, fill
    // the field.
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (colours_) {
                g.SetInterpolationMode(D::InterpolationMode::Bilinear);
                g.DrawImage(*colours_, D::Rect::FromXYWH(cell.left, cell.top, field_.Width(), paletteHeight_),
                            D::Rect::FromXYWH(0, 20, 360, 180));
                g.DrawImage(*colours_,
                            D::Rect::FromXYWH(cell.left + bar_.left - rect_.left, cell.top, barWidth_, paletteHeight_),
                            D::Rect::FromXYWH(kBarColumn, 0, barWidth_, 200));
            }
            g.SetSmoothingMode(D::SmoothingMode::HighQuality);
            // The circles are 8 pixels wide and offset by 4 so they centre on thumb_.
            const float x = static_cast<float>(cell.left + thumb_.x - rect_.left - 4);
            const float y = static_cast<float>(cell.top + thumb_.y - rect_.top - 4);
            g.DrawEllipse(D::Pen(0xFEFFFFFF, 1.0f), D::RectF(x, y, 8, 8));
            g.DrawEllipse(D::Pen(0xFE808080, 1.0f), D::RectF(x + 1, y + 1, 8, 8));
            if (!enabled_) MRender::DrawColor(cellDC, cell, 0x0A808080);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
    // Drawn straight onto hdc after the cached cell, using the first quarter of the image, placed
    // right of the colours and centred on the saturation; height 200 with saturation 100 puts it
    // 100 pixels down.
    if (barThumb_ && !barThumb_->IsNull() && hdc) {
        const int cw = barThumb_->Width() / 4, ch = barThumb_->Height();
        const int cy = bar_.top + paletteHeight_ * saturation_ / 200;
        D::Graphics g(*hdc);
        g.DrawImage(*barThumb_, D::Rect::FromXYWH(bar_.left + barWidth_, cy - ch / 2, cw, ch),
                    D::Rect::FromXYWH(0, 0, cw, ch));
    }
}

}  // namespace TesselUI
