// CImageButton: skin cells at their own size, the icon over them, and the
// optional balloon with the title.
#include "CImageButton.h"

#include "ControlFactory.h"
#include "MAirBladder.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace D = platform::draw;

CImageButton::CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CImageButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            // Each of the four cells takes the matching cell of the skin strip at the strip's own
            // size.
            if (image_) MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, i, cell, -1);
            if (icon_ && iconCellWidth_ > 0) {
                // The icon is centred and then moved 2 px right and 4 px up. For a 40 × 30 cell
                // and a 20 × 16 icon it starts 12 px in and 3 px down.
                const int x = cell.left + (cell.Width() - iconCellWidth_) / 2 + 2;
                const int y = cell.top + (cell.Height() - iconHeight_) / 2 - 4;
                g.DrawImage(*icon_, D::Rect::FromXYWH(x, y, iconCellWidth_, iconHeight_),
                            D::Rect::FromXYWH(0, 0, iconCellWidth_, iconHeight_));
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

BOOL CImageButton::OnControlMouseMove(UINT, CPoint point) {
    const int before = state_;
    const BOOL used = BaseMouseMove(point);
    // The balloon only reacts when the state changes, and only when bladderMode_ is non-zero,
    // there is a title and the manager is set. Otherwise the base handler's result passes through
    // unchanged.
    if (state_ == before || bladderMode_ == 0 || title_.IsEmpty() || !manager_) return used;
    if (state_ == 1) {
        // Mode 2 anchors the balloon at the left edge; any other mode anchors it at the right
        // edge, halfway down. The id_ passed here lets Hide remove this control's balloon.
        POINT p{bladderMode_ == 2 ? rect_.left : rect_.right, (rect_.top + rect_.bottom) / 2};
        platform::ClientToScreen(manager_->GetPaintWnd(), &p);
        MAirBladder::Show(manager_, title_.c_str(), p, 5, bladderMode_, static_cast<int>(id_));
    } else {
        MAirBladder::Hide(manager_, static_cast<int>(id_));
    }
    return used;
}

TESSELUI_REGISTER_CONTROL(L"CImageButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CImageButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
