// CTextButton: the title alone, one colour per state.
#include "CTextButton.h"

#include "ControlFactory.h"
#include "MRender.h"

namespace TesselUI {

CTextButton::CTextButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    // The text button keeps the normal cursor under the pointer.
    handCursor_ = false;
}

void CTextButton::SetTextButtonColor(Gdiplus::Color normal, Gdiplus::Color hover, Gdiplus::Color pressed,
                                     Gdiplus::Color disabled) {
    // The four colours go with cells 0 to 3: normal, hover, pressed, disabled.
    colours_[0] = normal;
    colours_[1] = hover;
    colours_[2] = pressed;
    colours_[3] = disabled;
    update_ = FALSE;
    // A hidden button is only marked for a rebuild; the new colours appear when it is next drawn.
    if (visible_) UpdateControl(TRUE);
}

void CTextButton::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            if (title_.IsEmpty()) return;
            const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
            const CSize size = MRender::GetTextBounds(font, title_);
            const int w = cell.Width(), h = cell.Height();
            int x = 0, y = 0;
            // hAlign_ 1 centres and 2 right-aligns; anything else is flush left. The text box is 6
            // px wider than the measured text. A 40 px title in a 100 px cell starts at (100 − 40
            // − 6) / 2 = 27.
            if (hAlign_ == 1) x = (w - size.cx - 6) / 2;
            else if (hAlign_ == 2) x = w - size.cx - 6;
            // vAlign_ 4 centres and 8 puts the text at the bottom; anything else is top. The text
            // then drops 2 px in every cell, and 1 px more right and down in the pressed cell.
            if (vAlign_ == 4) y = (h - size.cy) / 2;
            else if (vAlign_ == 8) y = h - size.cy;
            y += 2;
            if (i == 2) {
                ++x;
                ++y;
            }
            // Laid out by hand above, so drawn from the top-left without alignment.
            const CRect text(cell.left + x, cell.top + y, cell.left + x + size.cx + 6, cell.top + y + size.cy);
            MRender::DrawControlText(g, manager_, title_, text, fontSize_, fontStyle_, renderingHint_, 0, 0, false,
                                     colours_[i]);
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

TESSELUI_REGISTER_CONTROL(L"CTextButton", [](const ControlFactory::Args& a) -> MControl* {
    return new CTextButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
