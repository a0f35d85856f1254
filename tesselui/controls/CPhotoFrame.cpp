/*
 * Two picture controls. CPhotoFrame lays its image out in the chosen show mode, puts one cell of
 * an optional frame strip over it for each of three mouse states, and sends press and click
 * notifications. CSliderPicture shows its image bit by bit from one edge: SetRun sets the edge and
 * the start position, each period_-th timer tick moves pos_ about one percent of the length, and
 * DrawControl clips the whole picture to the part shown so far. In both, changing the show mode or
 * the frame sizes calls UpdateControl(TRUE, FALSE).
 */
#include "CPhotoFrame.h"

#include <algorithm>

#include "ControlFactory.h"
#include "Manager.h"
#include "PaintManager.h"

namespace TesselUI {

namespace D = platform::draw;

// --- CPhotoFrame -----------------------------------------------------------------------

CPhotoFrame::CPhotoFrame(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    // Stretch is the show mode until SetShowMode picks another.
    params_.mode = SHOW_MODE_STRETCH;
}

BOOL CPhotoFrame::SetPhotoFrame(const wchar_t* name, int count) {
    // A failed load keeps the frame that was there before.
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromFile(MRender::SkinPath(name)));
    if (!img) return FALSE;
    frame_ = std::move(img);
    // A count below 1 becomes 1, so DrawControl can always divide the strip width by frameCount_.
    frameCount_ = count > 0 ? count : 1;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL CPhotoFrame::SetPhotoFrame(UINT resourceId, const CString& resourceType, int count) {
    // Same as the file version, but reads the frame strip from the module's resources.
    std::unique_ptr<Gdiplus::Image> img(MRender::LoadImageFromIDResource(resourceId, resourceType, Manager::GetInstance()));
    if (!img) return FALSE;
    frame_ = std::move(img);
    frameCount_ = count > 0 ? count : 1;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

void CPhotoFrame::SetShowMode(enumShowMode mode, int corner) {
    params_.SetMode(mode, corner);
    UpdateControl(TRUE, FALSE);
}

void CPhotoFrame::SetShowModeMID(int l, int t, int r, int b) {
    params_.SetFrameSizes(l, t, r, b);
    UpdateControl(TRUE, FALSE);
}

void CPhotoFrame::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // Three cells: normal, hover, pressed. For a strip with fewer cells the last one is
        // reused; with a 2-cell strip, the pressed cell takes cell 1.
        MRender::RebuildStateCells(*this, hdc, 3, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (image_) MRender::DrawShowMode(g, image_, imageCellWidth_, imageHeight_, cell, params_);
            if (frame_ && !frame_->IsNull()) {
                const int cw = frame_->Width() / frameCount_;
                MRender::DrawImageFrame(g, frame_.get(), cell, std::min(i, frameCount_ - 1) * cw, 0, cw,
                                        frame_->Height(), 6);
            }
        });
    }
    // state_ is kept within the three cells that were built.
    MRender::CopyStateCell(*this, hdc, std::clamp(state_, 0, 2));
}

BOOL CPhotoFrame::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    // Pressed shows only while the pointer is still inside; leaving during a press falls back to
    // normal, and coming back shows pressed again.
    const int next = rect_.PtInRect(point) ? (pressed_ ? 2 : 1) : 0;
    if (next != state_) {
        state_ = next;
        UpdateControl(FALSE, FALSE);
    }
    // Moves are never reported as used, so controls underneath still see them.
    return FALSE;
}

BOOL CPhotoFrame::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = true;
    state_ = 2;
    UpdateControl(FALSE, FALSE);
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

BOOL CPhotoFrame::OnControlLButtonUp(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const bool wasPressed = pressed_;
    pressed_ = false;
    // A release always ends the press, even outside the control or when the press began elsewhere.
    state_ = rect_.PtInRect(point) ? 1 : 0;
    UpdateControl(FALSE, FALSE);
    // A click needs both the press and the release on this control.
    if (wasPressed && rect_.PtInRect(point)) SendMessageW(kNotifyClick, 0, 0);
    return TRUE;
}

// --- CSliderPicture --------------------------------------------------------------------

CSliderPicture::CSliderPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    // Stretch is the show mode until SetShowMode picks another.
    params_.mode = SHOW_MODE_STRETCH;
}

void CSliderPicture::SetShowMode(enumShowMode mode, int corner) {
    params_.SetMode(mode, corner);
    UpdateControl(TRUE, FALSE);
}

void CSliderPicture::SetShowModeMID(int l, int t, int r, int b) {
    params_.SetFrameSizes(l, t, r, b);
    UpdateControl(TRUE, FALSE);
}

// The length the reveal covers: the height when growing downward, the width otherwise.
int CSliderPicture::Extent() const { return mode_ == SLIDER_MODE_TOP_TO_BOTTOM ? rect_.Height() : rect_.Width(); }

void CSliderPicture::SetRun(BOOL run, SLIDER_MODE mode) {
    // Disabled sliders ignore the call. Otherwise every call restarts the reveal from its edge,
    // even if it was already running.
    if (!enabled_) return;
    const bool changed = (run != 0) != (run_ != 0);
    run_ = run;
    mode_ = mode;
    ticks_ = 0;
    // The reveal starts at the edge it grows from: the right edge for mode 3.
    pos_ = mode == SLIDER_MODE_RIGHT_TO_LEFT ? rect_.Width() : 0;
    SetRunTimer(run);
    if (run) AddMTimer();
    // A redraw is asked for only when running changes, not when only the mode or start point does.
    if (changed) UpdateControl(TRUE, FALSE);
}

BOOL CSliderPicture::OnControlTimer() {
    if (!run_) return FALSE;
    // Only every period_-th tick moves the reveal.
    if (++ticks_ % period_ != 0) return FALSE;
    const int extent = Extent();
    // A step is one percent of the length, at least 1 px. A 250 px width gives steps of 2, so 125
    // moving ticks reach the end.
    const int step = std::max(1, extent / 100);
    if (mode_ == SLIDER_MODE_RIGHT_TO_LEFT) {
        pos_ = std::max(0, pos_ - step);
        // The reveal stops by itself at the far edge; the timer keeps ticking but is ignored while
        // run_ is off.
        if (pos_ == 0) run_ = FALSE;
    } else {
        pos_ = std::min(extent, pos_ + step);
        if (pos_ >= extent) run_ = FALSE;
    }
    InvalidateRect(nullptr, FALSE);
    return TRUE;
}

void CSliderPicture::DrawControl(HDC& hdc, CRect) {
    if (!hdc || !image_) return;
    // The revealed part of the picture, drawn straight onto the window each pass.
    CRect shown = rect_;
    switch (mode_) {
    // Left to right shows pos_ px from the left. Right to left keeps the right part from left +
    // pos_, so as pos_ falls the shown part grows leftward. Any other mode shows the whole
    // rectangle.
    case SLIDER_MODE_LEFT_TO_RIGHT: shown.right = rect_.left + pos_; break;
    case SLIDER_MODE_TOP_TO_BOTTOM: shown.bottom = rect_.top + pos_; break;
    case SLIDER_MODE_RIGHT_TO_LEFT: shown.left = rect_.left + pos_; break;
    default: break;
    }
    if (shown.IsRectEmpty()) return;
    D::Graphics g(*hdc);
    // The picture is always laid out over the full rectangle and then clipped, so it is uncovered
    // in place and never squeezed.
    g.IntersectClip(shown.ToDraw());
    MRender::DrawShowMode(g, image_, imageCellWidth_, imageHeight_, rect_, params_);
}

TESSELUI_REGISTER_CONTROL(L"CPhotoFrame", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a and b arguments become visible and enabled.
    return new CPhotoFrame(a.parent, a.id, a.rect, a.a, a.b);
});
// Same argument use as CPhotoFrame.
TESSELUI_REGISTER_CONTROL(L"CSliderPicture", [](const ControlFactory::Args& a) -> MControl* {
    return new CSliderPicture(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
