// CHelpButton: a stretched picture whose title is shown as the window's balloon.
#include "CHelpButton.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MAirBladder.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;

// Behaves as a plain MButton; only the drawing and the balloon are its own.
CHelpButton::CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CHelpButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            // Without an image, or with a cell width of zero or less, every cell stays blank.
            if (!image_ || imageCellWidth_ <= 0) return;
            // A strip with state cells shows them; a single picture serves every state.
            const int cells = std::max(1, image_->Width() / imageCellWidth_);
            const int index = std::min(i, cells - 1);
            g.SetInterpolationMode(D::InterpolationMode::Bilinear);
            g.DrawImage(*image_, D::Rect(cell.left, cell.top, cell.right, cell.bottom),
                        D::Rect::FromXYWH(index * imageCellWidth_, 0, imageCellWidth_, imageHeight_));
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

// Returns the base handler's result; the balloon logic only runs when a manager is attached.
BOOL CHelpButton::OnControlMouseMove(UINT, CPoint point) {
    const BOOL used = BaseMouseMove(point);
    if (!manager_) return used;
    const bool inside = rect_.PtInRect(point) && enabled_;
    if (inside && !title_.IsEmpty()) {
        // shown_ keeps the balloon from being shown again on each move while the pointer stays
        // inside.
        if (!shown_) {
            // The balloon is anchored 25 pixels below the button's top-left corner, converted to
            // screen coordinates.
            POINT p{rect_.left, rect_.top + 25};
            platform::ClientToScreen(manager_->GetPaintWnd(), &p);
            MAirBladder::Show(manager_, title_.c_str(), p, 5, kAirBladderLeft, static_cast<int>(id_));
            shown_ = true;
        }
    } else if (shown_) {
        shown_ = false;
        MAirBladder::Hide(manager_, static_cast<int>(id_));
    }
    return used;
}

TESSELUI_REGISTER_CONTROL(L"CHelpButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CHelpButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
