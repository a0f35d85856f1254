// CColorButton: a swatch with the push-button rule, checked by the application.
#include "CColorButton.h"

#include "ControlFactory.h"
#include "MRender.h"

namespace TesselUI {

namespace D = platform::draw;

// Has no title; its face is either colour_ or the image.
CColorButton::CColorButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MButton(parent, id, rect, L"", visible, enabled) {
    handCursor_ = false;
}

// The colour is baked into the cached cells, so update_ is cleared to force DrawControl to rebuild
// them.
void CColorButton::SetColor(COLORREF colour) {
    if (CarriedOver([&] { SetColor(colour); })) return;
    if (colour == colour_) return;
    colour_ = colour;
    update_ = FALSE;
    UpdateControl(TRUE);
}

// Clears update_ for the same reason, since the border changes every cell.
void CColorButton::SetVisibleBorder(bool on) {
    if (on == border_) return;
    border_ = on;
    update_ = FALSE;
    UpdateControl(TRUE);
}

// Checked uses cell 2, the same cell as a press. A change in either direction clears the group
// before repainting.
BOOL CColorButton::SetCheck(BOOL check) {
    { BOOL r = FALSE; if (CarriedOver([&] { r = SetCheck(check); })) return r; }
    if (!enabled_) return check_;
    check = check ? TRUE : FALSE;
    const bool changed = check != check_;
    check_ = check;
    state_ = check ? 2 : 0;
    if (changed) {
        UncheckGroup();
        UpdateControl(FALSE);
    }
    return check_;
}

// Sets the check without touching the group or testing enabled_.
void CColorButton::SetControlCheck(BOOL check) {
    if (CarriedOver([&] { SetControlCheck(check); })) return;
    check = check ? TRUE : FALSE;
    if (check == check_ && state_ == (check ? 2 : 0)) return;
    check_ = check;
    state_ = check ? 2 : 0;
    UpdateControl(FALSE);
}

void CColorButton::UncheckGroup() {
    MButton::ForEachSibling(this, [this](MControl* c) {
        auto* swatch = dynamic_cast<CColorButton*>(c);
        // Hidden or disabled swatches of the same group keep their check.
        if (!swatch || swatch->group_ != group_ || !swatch->IsVisible() || !swatch->IsEnabled()) return;
        if (!swatch->check_ && swatch->state_ == 0) return;
        swatch->check_ = FALSE;
        swatch->state_ = 0;
        swatch->UpdateControl(FALSE);
    });
}

// Four cells are drawn; the one shown is cell 2 when checked and state_ otherwise.
void CColorButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC dc, Gdiplus::Graphics& g, const CRect& cell, int i) {
            // A bordered swatch is a 1-pixel edge, then a 3-pixel band, then the colour. It
            // ignores the image and gets no state outline.
            if (border_) {
                CRect r = cell;
                D::FillSolidRect(*dc, r.ToDraw(), 0xEBEBEB);
                r.DeflateRect(1, 1);
                D::FillSolidRect(*dc, r.ToDraw(), 0x050505);
                r.DeflateRect(3, 3);
                D::FillSolidRect(*dc, r.ToDraw(), colour_);
                return;
            }
            if (image_) {
                g.SetInterpolationMode(D::InterpolationMode::Bilinear);
                g.DrawImage(*image_, D::Rect(cell.left, cell.top, cell.right, cell.bottom),
                            D::Rect::FromXYWH(0, 0, imageCellWidth_, imageHeight_));
            } else {
                CRect r = cell;
                r.DeflateRect(2, 2);
                D::FillSolidRect(*dc, r.ToDraw(), colour_);
            }
            // Cells 1 to 3 get a 2-pixel outline, one colour for cell 3 and another for cells 1
            // and 2.
            if (i >= 1) {
                const Gdiplus::ARGB outline = i == 3 ? 0xFF808080 : 0xFFF5F5F5;
                CRect r = cell;
                r.DeflateRect(1, 1);
                g.DrawRectangle(D::Pen(outline, 2.0f),
                                D::RectF(float(r.left), float(r.top), float(r.Width() - 1), float(r.Height() - 1)));
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, check_ ? 2 : state_);
}

TESSELUI_REGISTER_CONTROL(L"CColorButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CColorButton(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
