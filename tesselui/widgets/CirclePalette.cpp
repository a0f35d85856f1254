/*
 * A colour picker that stretches one image cell over the control and reads the colour under a
 * point from it. Presses and drags move a 10-pixel thumb, but only onto points OnWheel accepts:
 * within kReach of the centre and, when the image can be read, on a pixel that is not fully
 * transparent. Each accepted move stores the pixel's RGB in colour_, repaints and sends the colour
 * to the parent; state_ records hovering (1) and dragging (2) the thumb.
 */
#include "CirclePalette.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

TESSELUI_REGISTER_CONTROL(L"CirclePalette", [](const ControlFactory::Args& a) -> MControl* {
    return new CirclePalette(a.parent, a.id, a.rect, a.a, a.b);
});

CirclePalette::CirclePalette(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {}

// Both overloads load through the manager; without one, or on failure, they return FALSE and keep
// the previous image. A file load remembers its path, a resource load clears it.
BOOL CirclePalette::SetImage(const wchar_t* fileName, int count) {
    ImgResInfo* info = manager_ ? manager_->AddImgResInfo(fileName, count) : nullptr;
    if (!info) return FALSE;
    image_ = info->GetImage();
    imageCellWidth_ = info->GetCellWidth();
    imageHeight_ = info->GetHeight();
    imageCount_ = info->GetCount();
    imagePath_ = fileName;
    return TRUE;
}

BOOL CirclePalette::SetImage(UINT resourceId, const CString& resourceType, int count) {
    ImgResInfo* info = manager_ ? manager_->AddImgResInfo(resourceId, resourceType, count, TRUE) : nullptr;
    if (!info) return FALSE;
    image_ = info->GetImage();
    imageCellWidth_ = info->GetCellWidth();
    imageHeight_ = info->GetHeight();
    imageCount_ = info->GetCount();
    imagePath_.Empty();
    return TRUE;
}

void CirclePalette::SetControlRect(CRect rect) {
    // An unchanged rect is ignored; otherwise the thumb is reset to a fixed 10-pixel square 100
    // and 30 pixels in from the control's corner, dropping the earlier pick.
    if (rect == rect_) return;
    rect_ = rect;
    thumb_ = CRect(rect.left + 100, rect.top + 30, rect.left + 110, rect.top + 40);
    UpdateControl(TRUE, FALSE);
}

int CirclePalette::GetDistanse(CPoint point) const {
    const double cx = rect_.left + rect_.Width() / 2;
    const double cy = rect_.top + rect_.Height() / 2;
    // Euclidean distance from the centre, truncated to whole pixels.
    return static_cast<int>(std::sqrt((point.x - cx) * (point.x - cx) + (point.y - cy) * (point.y - cy)));
}

std::optional<std::uint32_t> CirclePalette::ImagePixel(CPoint point) const {
    if (!image_ || image_->IsNull() || imageCellWidth_ <= 0 || rect_.IsRectEmpty()) return std::nullopt;
    // The same mapping as the stretched drawing: control pixel -> image pixel.
    const int x = static_cast<int>(static_cast<long long>(point.x - rect_.left) * imageCellWidth_ / rect_.Width());
    const int y = static_cast<int>(static_cast<long long>(point.y - rect_.top) * imageHeight_ / rect_.Height());
    // Points outside the image read as 0, while a missing image gives nullopt.
    if (x < 0 || y < 0 || x >= imageCellWidth_ || y >= imageHeight_) return 0u;
    return image_->GetPixel(x, y);
}

COLORREF CirclePalette::ColourAt(CPoint point) const {
    // A missing image reads as black; the alpha byte is dropped.
    const D::Argb argb = ImagePixel(point).value_or(0);
    return platform::RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

bool CirclePalette::OnWheel(CPoint point) const {
    if (GetDistanse(point) > kReach) return false;
    const auto argb = ImagePixel(point);
    // The reach is a whole-pixel distance while the image's disc ends half a
    // pixel inside it: a transparent pixel there has no colour (it reads as
    // black), and choosing black would turn the lights off.
    return !argb || (*argb >> 24) != 0;
}

// Always returns 0; points off the wheel are rejected and an unchanged thumb sends no repeat
// notification.
int CirclePalette::MoveThumbPos(CPoint point) {
    if (!OnWheel(point)) return 0;
    last_ = point;
    const CRect next(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
    if (next == thumb_) return 0;
    thumb_ = next;
    colour_ = ColourAt(point);
    UpdateControl(TRUE, FALSE);
    SendMessageW(kNotifyColour, 0, static_cast<LPARAM>(colour_));
    return 0;
}

BOOL CirclePalette::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // A press on the thumb starts a drag; a press elsewhere on the wheel still jumps the thumb
    // there. Returns FALSE either way.
    if (thumb_.PtInRect(point)) state_ = 2;
    MoveThumbPos(point);
    return FALSE;
}

BOOL CirclePalette::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    if (state_ == 2) {
        // While dragging, moves within kJitter pixels of the last accepted point are ignored;
        // last_ advances only on accepted points.
        if (std::abs(point.x - last_.x) <= kJitter && std::abs(point.y - last_.y) <= kJitter) return TRUE;
        MoveThumbPos(point);
        return TRUE;
    }
    state_ = thumb_.PtInRect(point) ? 1 : 0;
    return FALSE;
}

BOOL CirclePalette::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // Releasing the button ends any drag and leaves only the hover state.
    state_ = thumb_.PtInRect(point) ? 1 : 0;
    return FALSE;
}

void CirclePalette::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (image_ && !image_->IsNull() && imageCellWidth_ > 0) {
                g.SetInterpolationMode(D::InterpolationMode::Bilinear);
                g.DrawImage(*image_, cell.ToDraw(), D::Rect::FromXYWH(0, 0, imageCellWidth_, imageHeight_));
            }
            if (thumb_.IsRectEmpty()) return;
            g.SetSmoothingMode(D::SmoothingMode::HighQuality);
            // The thumb is moved from control to cell coordinates and drawn as two 8-pixel circles
            // one pixel apart.
            const float x = static_cast<float>(cell.left + thumb_.left - rect_.left);
            const float y = static_cast<float>(cell.top + thumb_.top - rect_.top);
            g.DrawEllipse(D::Pen(0xFEFFFFFF, 1.0f), D::RectF(x, y, 8, 8));
            g.DrawEllipse(D::Pen(0xFE808080, 1.0f), D::RectF(x + 1, y + 1, 8, 8));
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

}  // namespace TesselUI
