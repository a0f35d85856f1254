/*
 * Colour-picker widgets. CColorPalette is a panel whose InitControl creates preset swatches, an
 * MPalette, a current-colour button, R, G, B and # labels, three 0 to 255 spin buttons and a
 * six-digit hex edit, which Place lays out at fixed offsets from the panel. Its OnMessage keeps
 * these in step, so a change in any one updates the others and is published as kNotifyColour with
 * the COLORREF in the LPARAM. CColorSelect is a column of preset swatches that reports the checked
 * one's index and colour, and CColorCombo is a single swatch button with four cached state cells.
 */
#include "CColorPalette.h"

#include <cstdio>
#include <cwchar>

#include "CColorButton.h"
#include "ControlFactory.h"
#include "MEdit.h"
#include "MPalette.h"
#include "MRender.h"
#include "MSpinButton.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

// The factory's a argument becomes the visible flag; no enabled flag is passed.
TESSELUI_REGISTER_CONTROL(L"CColorPalette", [](const ControlFactory::Args& a) -> MControl* {
    return new CColorPalette(a.parent, a.id, a.rect, a.a);
});
TESSELUI_REGISTER_CONTROL(L"CColorSelect", [](const ControlFactory::Args& a) -> MControl* {
    return new CColorSelect(a.parent, a.id, a.rect, a.a);
});

namespace {

// Entry i is the starting colour of swatch i.
constexpr COLORREF kPaletteSwatches[CColorPalette::kSwatches] = {0x001B55, 0x23A2F9, 0x31FEFE, 0x29FF4C,
                                                                  0xFEFF50, 0xFC1517, 0x7F007C, 0xFC00F7};
constexpr COLORREF kSelectSwatches[CColorSelect::kSwatches] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                                0xFF00FF, 0xFFFF00, 0xFFFFFF};

// These helpers read red from the low byte and blue from bits 16 to 23.
int Red(COLORREF c) { return static_cast<int>(c & 0xFF); }
int Green(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// A swatch pressed by the user becomes the checked one of its group, so the
// press picks its colour (the swatch never checks itself).
void CheckPressed(CColorButton* swatch) {
    if (swatch && !swatch->GetCheck()) swatch->SetCheck(TRUE);
}

}  // namespace

// --- CColorPalette ---------------------------------------------------------------------------

CColorPalette::CColorPalette(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled) {}

void CColorPalette::InitControl(PaintManager* manager) {
    // A null manager or an existing palette returns at once, so a second call creates no duplicate
    // children.
    if (!manager || palette_) return;
    for (int i = 0; i < kSwatches; ++i) {
        // Children start with empty rectangles; Place positions them once all of them exist.
        auto* s = new CColorButton(this, kFirstSwatchId + static_cast<UINT>(i), CRect());
        AddChild(s, 1);
        s->SetManager(manager);
        s->SetColor(kPaletteSwatches[i]);
        s->SetGroupName(L"clr_palette_group");
        swatches_[i] = s;
    }
    palette_ = new MPalette(this, kPaletteId, CRect());
    AddChild(palette_, 1);
    palette_->SetManager(manager);
    palette_->SetThumbImage(L"img_palette_thumb.png");
    current_ = new CColorButton(this, kCurrentId, CRect());
    AddChild(current_, 1);
    current_->SetManager(manager);
    current_->SetColor(0x00E1FF);
    current_->SetGroupName(L"clr_sel_group");
    const wchar_t* names[4] = {L"R", L"G", L"B", L"#"};
    for (int i = 0; i < 4; ++i) {
        // Labels and the edit come from CreateControl by type name and may be null, which every
        // later use checks.
        labels_[i] = dynamic_cast<MControlFont*>(CreateControl(L"MText", kFirstLabelId + static_cast<UINT>(i), CRect(),
                                                               names[i], 1, 1));
        if (labels_[i]) {
            labels_[i]->SetTextColor(Gdiplus::Color(0xFE050505));
            labels_[i]->SetAlignment(2);
        }
    }
    for (int i = 0; i < 3; ++i) {
        spins_[i] = new MSpinButton(this, kRedId + static_cast<UINT>(i), CRect());
        AddChild(spins_[i], 1);
        spins_[i]->SetManager(manager);
        spins_[i]->SetRange(0, 255);
    }
    edit_ = dynamic_cast<MEdit*>(CreateControl(L"MEdit", kEditId, CRect(), L"", 1, 1));
    if (edit_) {
        edit_->SetEditFont(edit_->GetTextFont().c_str(), 12, FALSE, FALSE, FALSE);
        edit_->SetEditBKColor(0xDADADA);
        // Six characters hold one hex pair per channel.
        edit_->SetLimitText(6);
    }
    Place();
    // The current button starts checked, so later colour changes repaint it.
    current_->SetCheck(TRUE);
    ShowChannels(palette_->GetSelectColor());
    ShowHex(palette_->GetSelectColor());
}

void CColorPalette::Place() {
    const int L = rect_.left, T = rect_.top, B = rect_.bottom;
    for (int i = 0; i < kSwatches; ++i)
        if (swatches_[i]) swatches_[i]->SetRect(CRect(L + 25 * i, T + 5, L + 20 + 25 * i, T + 25));
    if (palette_) {
        palette_->SetRect(CRect(L, T + 27, L + 233, B - 4));
        // The palette runs from T+27 to B-4 and its pallet height is 2 less; with T 0 and B 200
        // that is 169 and 167.
        palette_->SetPalletHeight((B - 4) - (T + 27) - 2);
    }
    if (current_) current_->SetRect(CRect(L + 235, T + 5, L + 320, T + 57));
    for (int i = 0; i < 4; ++i)
        if (labels_[i]) labels_[i]->SetRect(CRect(L + 235, T + 62 + 28 * i, L + 255, T + 86 + 28 * i));
    for (int i = 0; i < 3; ++i)
        if (spins_[i]) spins_[i]->SetRect(CRect(L + 260, T + 62 + 28 * i, L + 320, T + 86 + 28 * i));
    if (edit_) {
        edit_->SetRect(CRect(L + 260, T + 146, L + 320, T + 170));
        // Six hexadecimal digits need the box's width; the usual 8-pixel margins cut them.
        edit_->SetTextRect(CRect(4, 3, 56, 21));
    }
}

// Moving the panel re-runs Place, because child positions are absolute.
void CColorPalette::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    Place();
}

COLORREF CColorPalette::GetSelectColor() const { return palette_ ? palette_->GetSelectColor() : 0; }

void CColorPalette::SetSelectColor(COLORREF colour) {
    if (!palette_) return;
    palette_->SetSelectColor(colour);
    // The numbers show the colour as given, not as the palette's scales round it.
    ShowChannels(colour & 0xFFFFFF);
    ShowHex(colour & 0xFFFFFF);
    if (current_ && current_->GetCheck()) current_->SetColor(colour & 0xFFFFFF);
}

BOOL CColorPalette::SetThumbImage(const wchar_t* fileName) { return palette_ ? palette_->SetThumbImage(fileName) : FALSE; }

// The image goes to the spins and the edit only; the result is always TRUE.
BOOL CColorPalette::SetImage(const wchar_t* fileName, int count) {
    for (MSpinButton* s : spins_)
        if (s) s->SetImage(fileName, count);
    if (edit_) edit_->SetImage(fileName, count);
    return TRUE;
}

void CColorPalette::SetTextColor(Gdiplus::Color colour) {
    MPanel::SetTextColor(colour);
    for (MControlFont* l : labels_)
        if (l) l->SetTextColor(colour);
    for (MSpinButton* s : spins_)
        if (s) s->SetTextColor(colour);
    if (edit_) edit_->SetTextColor(colour);
}

void CColorPalette::UpdateControlEx(BOOL rebuild) {
    UpdateControl(rebuild, FALSE);
    // controlLock_ is held while every child is refreshed with the same rebuild flag.
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_) c->UpdateControl(rebuild, FALSE);
}

void CColorPalette::SetControlEnabled(BOOL enabled) { MPanel::SetControlEnabled(enabled); }

void CColorPalette::ShowChannels(COLORREF colour) {
    if (spins_[0]) spins_[0]->SetCurValue(Red(colour));
    if (spins_[1]) spins_[1]->SetCurValue(Green(colour));
    if (spins_[2]) spins_[2]->SetCurValue(Blue(colour));
}

// Red is printed first, so COLORREF 0x123456 shows as 563412; eight characters hold the six digits
// and the terminator.
void CColorPalette::ShowHex(COLORREF colour) {
    if (!edit_) return;
    wchar_t text[8];
    std::swprintf(text, 8, L"%02X%02X%02X", Red(colour), Green(colour), Blue(colour));
    edit_->SetEditText(text);
    edit_->UpdateControl(TRUE, FALSE);
}

void CColorPalette::Publish(COLORREF colour) {
    // The current button follows only while checked and only when the colour differs; the
    // notification is sent every time.
    if (current_ && current_->GetCheck() && current_->GetColor() != colour) current_->SetColor(colour);
    SendMessageW(kNotifyColour, 0, static_cast<LPARAM>(colour));
}

LRESULT CColorPalette::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // Each branch reads the colour from the child that sent the notice and refreshes the other
    // displays.
    if (id == kPaletteId && code == kNotifyColour && palette_) {
        const COLORREF c = palette_->GetSelectColor();
        ShowChannels(c);
        ShowHex(c);
        Publish(c);
    } else if (id >= kRedId && id <= kBlueId && code == kNotifySpin && spins_[0] && spins_[1] && spins_[2]) {
        // Spin values are packed with red in the low byte; 255, 128 and 0 give 0x0080FF.
        const COLORREF c = static_cast<COLORREF>(spins_[0]->GetCurValue() | (spins_[1]->GetCurValue() << 8) |
                                                 (spins_[2]->GetCurValue() << 16));
        if (palette_) palette_->SetSelectColor(c);
        ShowHex(c);
        Publish(c);
    } else if (id == kCurrentId && code == kNotifyPress && current_) {
        const COLORREF c = current_->GetColor();
        ShowChannels(c);
        if (palette_) palette_->SetSelectColor(c);
        ShowHex(c);
        Publish(c);
    } else if (id >= kFirstSwatchId && id < kFirstSwatchId + kSwatches && code == kNotifyPress) {
        CheckPressed(swatches_[id - kFirstSwatchId]);
        // Checked swatches of colour 0 are skipped, and if none remains nothing is published.
        for (CColorButton* s : swatches_) {
            if (!s || !s->GetCheck() || s->GetColor() == 0) continue;
            const COLORREF c = s->GetColor();
            ShowChannels(c);
            if (palette_) palette_->SetSelectColor(c);
            ShowHex(c);
            Publish(c);
            break;
        }
    } else if (id == kEditId && code == kNotifyEditChanged && edit_) {
        const CString text = edit_->GetEditText();
        unsigned r = 0, g = 0, b = 0;
        // Only exactly six characters that scan as three hex pairs are taken, so FF8000 gives
        // 0x0080FF. ShowHex is not called here, so the text stays as typed.
        if (text.GetLength() == 6 && std::swscanf(text.c_str(), L"%2x%2x%2x", &r, &g, &b) == 3) {
            const COLORREF c = static_cast<COLORREF>(r | (g << 8) | (b << 16));
            ShowChannels(c);
            if (palette_) palette_->SetSelectColor(c);
            Publish(c);
        }
    }
    // Every message also reaches MPanel, handled or not.
    return MPanel::OnMessage(id, code, w, l);
}

// --- CColorSelect ----------------------------------------------------------------------------

CColorSelect::CColorSelect(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MPanel(parent, id, rect, visible, enabled) {}

void CColorSelect::InitControl(PaintManager* manager) {
    // An existing first swatch marks the panel as already built.
    if (!manager || swatches_[0]) return;
    for (int i = 0; i < kSwatches; ++i) {
        // Swatches stack downward at a 25-pixel pitch from the panel's top-left and are positioned
        // only here.
        const CRect r(rect_.left, rect_.top + 5 + 25 * i, rect_.left + 20, rect_.top + 25 + 25 * i);
        auto* s = new CColorButton(this, kFirstSwatchId + static_cast<UINT>(i), r);
        AddChild(s, 1);
        s->SetManager(manager);
        s->SetColor(kSelectSwatches[i]);
        s->SetGroupName(L"clr_palette_group");
        if (i == kSwatches - 1) s->SetVisibleBorder(true);
        swatches_[i] = s;
    }
}

void CColorSelect::SetColorIndex(int index) {
    // -1 unchecks every swatch; other out-of-range indexes are ignored.
    if (index == -1) {
        for (CColorButton* s : swatches_)
            if (s) s->SetControlCheck(FALSE);
    } else if (index >= 0 && index < kSwatches && swatches_[index]) {
        swatches_[index]->SetCheck(TRUE);
    }
}

void CColorSelect::SetControlEnabled(BOOL enabled) { MPanel::SetControlEnabled(enabled); }

LRESULT CColorSelect::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    if (id >= kFirstSwatchId && id < kFirstSwatchId + kSwatches && code == kNotifyPress) {
        CheckPressed(swatches_[id - kFirstSwatchId]);
        for (int i = 0; i < kSwatches; ++i) {
            CColorButton* s = swatches_[i];
            if (!s || !s->GetCheck()) continue;
            // The swatch index goes in WPARAM and its colour in LPARAM; a checked swatch of colour
            // 0 ends the search with no notice.
            if (s->GetColor() != 0) SendMessageW(kNotifyColour, static_cast<WPARAM>(i), static_cast<LPARAM>(s->GetColor()));
            break;
        }
    }
    return MPanel::OnMessage(id, code, w, l);
}

// --- CColorCombo -----------------------------------------------------------------------------

CColorCombo::CColorCombo(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    // state_ is the cell CopyStateCell shows: 0 normal, 1 pointer inside, 2 pressed, 3 disabled.
    state_ = enabled ? 0 : 3;
}

void CColorCombo::SetAreaColor(Gdiplus::Color colour) {
    area_ = colour;
    UpdateControl(TRUE, FALSE);
}

BOOL CColorCombo::SetImage(const wchar_t* fileName, int count) {
    // Kept for the skin's sake; the swatch is drawn from its colour alone.
    return MControlFont::SetImage(fileName, count);
}

void CColorCombo::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    state_ = enabled ? 0 : 3;
    UpdateControl(TRUE, FALSE);
}

BOOL CColorCombo::OnControlMouseMove(UINT, CPoint point) {
    // Moves are ignored while pressed so the pressed cell stays; the result is TRUE while the
    // pointer is inside.
    if (!enabled_ || pressed_) return FALSE;
    const int state = rect_.PtInRect(point) ? 1 : 0;
    if (state != state_) {
        state_ = state;
        UpdateControl(FALSE, FALSE);
    }
    return state == 1 ? TRUE : FALSE;
}

BOOL CColorCombo::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    pressed_ = true;
    state_ = 2;
    UpdateControl(FALSE, FALSE);
    // kNotifyPress is sent on button down; kNotifyClick only on a release inside the control.
    SendMessageW(kNotifyPress, 0, 0);
    return TRUE;
}

BOOL CColorCombo::OnControlLButtonUp(UINT, CPoint point) {
    // pressed_ clears first so later moves track the pointer again; a release outside restores
    // cell 0, except when disabled, where cell 3 stays.
    pressed_ = false;
    if (enabled_ && rect_.PtInRect(point)) {
        state_ = 1;
        UpdateControl(FALSE, FALSE);
        SendMessageW(kNotifyClick, 0, 0);
        return TRUE;
    }
    if (enabled_) state_ = 0;
    UpdateControl(FALSE, FALSE);
    return FALSE;
}

void CColorCombo::DrawControl(HDC& hdc, CRect) {
    if (!update_) {
        // All four cells share the area colour; cell 3 gets its own border colour and a diagonal
        // line from bottom-left to top-right. Width and height are one less so the border falls
        // inside the cell.
        MRender::RebuildStateCells(*this, hdc, 4, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            const float x = static_cast<float>(cell.left), y = static_cast<float>(cell.top);
            const float w = static_cast<float>(cell.Width() - 1), h = static_cast<float>(cell.Height() - 1);
            g.FillRectangle(D::Brush::Solid(area_.GetValue()), D::RectF(x, y, w, h));
            g.DrawRectangle(D::Pen(i == 3 ? 0xFE808080 : 0xFE050505, 1.0f), D::RectF(x, y, w, h));
            if (i == 3) g.DrawLine(D::Pen(0xFEFF0000, 1.0f), x, y + h, x + w, y);
        });
    }
    MRender::CopyStateCell(*this, hdc, state_);
}

}  // namespace TesselUI
