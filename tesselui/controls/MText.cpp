/*
 * MText draws a title with an optional skin image cell, an optional solid background and shadow,
 * and one highlighted substring (the mark) in its own colour. CArea paints either a plain or
 * framed opaque fill or a transition, and CTextArea paints the same area and then its title over
 * it. Each setter stores state and calls UpdateControl. Each DrawControl rebuilds one cached state
 * cell through MRender only while update_ is false, then copies cell 0 to the target DC.
 * LayoutMark splits the title around the mark and measures where each piece starts, and
 * DrawControl draws the pieces at those offsets.
 */
#include "MText.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {

namespace D = platform::draw;

// --- MText ---------------------------------------------------------------------------

MText::MText(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible)
    : MControlFont(parent, id, rect, title, visible, 0) {}

void MText::SetMarkText(const wchar_t* text) {
    markText_ = text;
    // Only the mark text changes here; the colour and start index set by an earlier call stay as
    // they were.
    UpdateControl(TRUE, FALSE);
}

// start is the character index in the title where the search for the mark begins.
void MText::SetMarkText(const wchar_t* text, Gdiplus::Color colour, int start) {
    markText_ = text;
    markColour_ = colour;
    markStart_ = start;
    UpdateControl(TRUE, FALSE);
}

void MText::SetMarkText(const wchar_t* title, const wchar_t* text, Gdiplus::Color colour, int start) {
    // The title is set first so that the mark search at the next draw runs against the new title.
    SetControlTitle(title);
    SetMarkText(text, colour, start);
}

// The third argument is ignored, and the mark colour and start are left as they were.
void MText::SetTitleMarkText(const wchar_t* title, const wchar_t* text, int) {
    SetControlTitle(title);
    SetMarkText(text);
}

void MText::EnableTextBack(BOOL on, Gdiplus::Color colour) {
    // The colour is taken only when the on/off state flips, with values compared as booleans so
    // TRUE and 2 count as equal. Calling EnableTextBack(TRUE, red) while the background is already
    // on keeps the old colour but still redraws.
    if ((on != 0) != (textBack_ != 0)) {
        textBack_ = on;
        backColour_ = colour;
    }
    UpdateControl(TRUE, FALSE);
}

Gdiplus::StringFormat MText::Format() const {
    // Multi-line text ignores vAlign_ and picks vertical value 4 or 0 from vCenter_, while
    // single-line text passes vAlign_ through.
    if (multiLine_) {
        Gdiplus::StringFormat f = MRender::MakeStringFormat(hAlign_, vCenter_ ? 4 : 0, true);
        return f;
    }
    return MRender::MakeStringFormat(hAlign_, vAlign_, false);
}

// Text starts after the image cell plus a 5-pixel gap; a 24-pixel cell puts the text at x = 29,
// and with no image it starts at 0.
int MText::TextStart() const { return image_ ? imageCellWidth_ + 5 : 0; }

bool MText::LayoutMark(MarkLayout* out) {
    // An empty mark or a start outside the title returns false, and the caller then draws the
    // whole title in the plain colour.
    if (markText_.IsEmpty() || markStart_ < 0 || markStart_ >= title_.GetLength()) return false;
    // Only the first occurrence at or after markStart_ is coloured: in the title "a-b-a" with mark
    // "a" and start 1, u is 4.
    const size_t u = title_.find(markText_, static_cast<size_t>(markStart_));
    if (u == std::wstring::npos) return false;
    const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
    const Gdiplus::StringFormat format = Format();
    // first, mark and last joined back together give the title, so the three draws reproduce it
    // exactly.
    out->first = title_.substr(0, u);
    out->mark = markText_;
    out->last = title_.substr(u + markText_.size());
    const int x0 = TextStart();
    // The measure keeps trailing spaces: "Profile " must not end where "Profile" does.
    auto width = [&](const CString& text) {
        if (text.IsEmpty()) return 0;
        // Trailing spaces are counted apart from the body; for a string made only of spaces, end
        // is npos, every character counts as a space and the body is empty.
        size_t end = text.find_last_not_of(L' ');
        const int spaces = static_cast<int>(end == std::wstring::npos ? text.size() : text.size() - end - 1);
        const CString body = end == std::wstring::npos ? CString() : CString(text.substr(0, end + 1));
        int w = body.IsEmpty() ? 0 : MRender::GetTextBounds(font, format, body).cx;
        if (spaces > 0) {
            // One space's width is taken as width("a a") minus width("aa"), clamped at 0, and
            // multiplied by the space count: "Profile  " measures as "Profile" plus two such
            // widths.
            const int space = MRender::GetTextBounds(font, format, CString(L"a a")).cx -
                              MRender::GetTextBounds(font, format, CString(L"aa")).cx;
            w += spaces * std::max(0, space);
        }
        return w;
    };
    const int firstW = width(out->first);
    const int markW = width(out->mark);
    out->firstX = x0;
    // A 2-pixel gap goes before the mark and another before the rest: with x0 = 0, firstW = 40 and
    // markW = 30, markX is 42 and lastX is 74. The width of the last piece is never needed.
    out->markX = x0 + firstW + 2;
    out->lastX = x0 + firstW + markW + 4;
    return true;
}

void MText::DrawControl(HDC& hdc, CRect) {
    // The cached cell is repainted only while update_ is false; otherwise the existing picture is
    // reused unchanged.
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            const int w = cell.Width(), h = cell.Height();
            if (textBack_) g.FillRectangle(D::Brush::Solid(backColour_.GetValue()), D::RectF(cell.ToDraw()));
            if (image_ && imageCellWidth_ > 0) {
                // The image's first cell is centred vertically: with a 30-pixel row and a 20-pixel
                // image it is drawn from top + 5.
                MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, 0,
                                      CRect(cell.left, cell.top + (h - imageHeight_) / 2, cell.left + imageCellWidth_,
                                            cell.top + (h - imageHeight_) / 2 + imageHeight_),
                                      -1);
            }
            // With no title the cell keeps just the background and image.
            if (title_.IsEmpty()) return;
            g.SetTextRenderingHint(renderingHint_);
            g.SetSmoothingMode(D::SmoothingMode::HighQuality);
            const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
            const Gdiplus::StringFormat format = Format();
            auto part = [&](const CString& text, int x, Gdiplus::Color colour) {
                if (text.IsEmpty()) return;
                // The shadow is drawn first, 1 pixel right and down, so that the text lands on top
                // of it.
                if (shadow_)
                    g.DrawString(text, font, D::RectF(float(cell.left + x + 1), float(cell.top + 1), float(w - x), float(h)),
                                 format, D::Brush::Solid(shadowColour_.GetValue()));
                // The width w - x makes each piece's rectangle end at the cell's right edge.
                g.DrawString(text, font, D::RectF(float(cell.left + x), float(cell.top), float(w - x), float(h)), format,
                             D::Brush::Solid(colour.GetValue()));
            };
            MarkLayout m;
            if (LayoutMark(&m)) {
                part(m.first, m.firstX, textColour_);
                part(m.mark, m.markX, markColour_);
                part(m.last, m.lastX, textColour_);
            } else {
                part(title_, TextStart(), textColour_);
            }
        });
    }
    // Every draw copies cell 0, the only cell these controls build.
    MRender::CopyStateCell(*this, hdc, 0);
}

// --- CArea ---------------------------------------------------------------------------

void CArea::PaintArea(HDC cellDC, const CRect& cell, int direction, int start, int end, COLORREF colour, BOOL frame,
                      Gdiplus::Color frameColour) {
    // A null DC draws nothing.
    if (!cellDC) return;
    // The fill is always fully opaque, whatever alpha the caller had in mind.
    const Gdiplus::ARGB opaque = ColorRefToArgb(colour, 255);
    // Any non-zero start or end takes the transition path, which ignores the frame. A direction of
    // 1 is vertical and any other value is horizontal.
    if (start != 0 || end != 0) {
        // A cell-sized image filled with the opaque colour is the source that the transition
        // blends into cellDC between start and end.
        D::Image fill(cell.Width(), cell.Height());
        fill.Fill(opaque);
        D::Dc fillDC(&fill);
        HDC src = &fillDC;
        HDC dst = cellDC;
        const CRect srcRect(0, 0, cell.Width(), cell.Height());
        if (direction == 1) MRender::DrawVerticalTransition(dst, src, cell, srcRect, start, end);
        else MRender::DrawHorizontalTransition(dst, src, cell, srcRect, start, end);
        return;
    }
    D::Graphics g(*cellDC);
    // The 1-pixel frame comes from filling the whole cell with the frame colour and then refilling
    // the inner rectangle, inset by 1, with the area colour.
    if (frame) {
        g.FillRectangle(D::Brush::Solid(frameColour.GetValue()), D::RectF(cell.ToDraw()));
        CRect inner = cell;
        inner.DeflateRect(1, 1);
        g.FillRectangle(D::Brush::Solid(opaque), D::RectF(inner.ToDraw()));
    } else {
        g.FillRectangle(D::Brush::Solid(opaque), D::RectF(cell.ToDraw()));
    }
}

CArea::CArea(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled) {}

void CArea::SetTransparent(int start, int end, COLORREF colour) {
    // Setting start and end both to 0 returns the area to a plain fill.
    start_ = start;
    end_ = end;
    colour_ = colour;
    UpdateControl(TRUE, FALSE);
}

// The third argument is ignored.
void CArea::SetFrame(BOOL on, Gdiplus::Color colour, int) {
    frame_ = on;
    frameColour_ = colour;
    UpdateControl(TRUE, FALSE);
}

void CArea::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics&, const CRect& cell, int) {
            PaintArea(cellDC, cell, direction_, start_, end_, colour_, frame_, frameColour_);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

// --- CTextArea -----------------------------------------------------------------------

CTextArea::CTextArea(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled) {}

void CTextArea::SetTransparent(int start, int end, COLORREF colour) {
    start_ = start;
    end_ = end;
    colour_ = colour;
    UpdateControl(TRUE, FALSE);
}

void CTextArea::SetFrame(BOOL on, Gdiplus::Color colour, int) {
    frame_ = on;
    frameColour_ = colour;
    UpdateControl(TRUE, FALSE);
}

void CTextArea::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics&, const CRect& cell, int) {
            // The area is filled first and the title drawn over it; reversing the order would
            // paint over the text.
            CArea::PaintArea(cellDC, cell, direction_, start_, end_, colour_, frame_, frameColour_);
            D::Graphics g(*cellDC);
            MRender::DrawControlText(g, manager_, title_, cell, fontSize_, fontStyle_, renderingHint_, 1, 4, false,
                                     textColour_);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

TESSELUI_REGISTER_CONTROL(L"MText", [](const ControlFactory::Args& a) -> MControl* {
    // MText's constructor takes no enabled flag, so a.b is dropped; the factory also forces b to 1
    // for this form.
    return new MText(a.parent, a.id, a.rect, a.title, a.a);
});
TESSELUI_REGISTER_CONTROL(L"CArea", [](const ControlFactory::Args& a) -> MControl* {
    // a and b reach CArea as its visible and enabled flags.
    return new CArea(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
