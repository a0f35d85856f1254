/*
 * A selectable tile showing a title and a dpi number, with a child check box and a colour button
 * laid out inside it. Tiles sharing group_ under one parent act like radio buttons: a press on a
 * tile checks it and unchecks its checked siblings. Two skin cells, unchecked and checked, are
 * prebuilt and check_ picks the one copied. Messages from the two children are passed on to the
 * parent with LPARAM 1 for the check box and 2 for the colour button.
 */
#include "DPIControl.h"

#include <string>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "MDialog.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {

namespace {

constexpr Gdiplus::ARGB kCheckedValue = 0xFECA5180;
constexpr int kFrameCorner = 4;

// Walks the children of a parent that is either a control or a dialog, holding that owner's
// control lock for the whole walk; any other parent visits nothing.
template <typename Fn>
void ForEachSibling(MObject* parent, Fn fn) {
    if (auto* control = dynamic_cast<MControl*>(parent)) {
        std::lock_guard lock(control->ControlLock());
        for (MControl* c : control->GetControls()) fn(c);
    } else if (auto* dialog = dynamic_cast<MDialog*>(parent)) {
        PaintManager& pm = dialog->GetPaintManager();
        std::lock_guard lock(pm.ControlLock());
        for (MControl* c : pm.GetControls()) fn(c);
    }
}

}  // namespace

DPIControl::DPIControl(MObject* parent, UINT id, CRect rect, int visible) : MPanel(parent, id, rect, visible, 1) {}

// The children are created once; repeated calls only pass the manager on and redo the layout.
void DPIControl::InitControl(PaintManager* manager) {
    manager_ = manager;
    if (vscroll_) vscroll_->SetManager(manager);
    if (hscroll_) hscroll_->SetManager(manager);
    if (!checkBox_) {
        checkBox_ = new CCheckButton(this, kCheckBoxId, rect_, L"", 1, 1);
        AddChild(checkBox_, 1);
        checkBox_->SetManager(manager);
        checkBox_->SetImage(L"btn_checkbox.png", 8);
        checkBox_->SetCheck(TRUE);
    }
    if (!colourButton_) {
        colourButton_ = new CColorButton(this, kColourButtonId, rect_, 1, 1);
        AddChild(colourButton_, 1);
        colourButton_->SetManager(manager);
        colourButton_->SetImage(L"btn_checkbox.png", 4);
        // The tile's colour is what the button is for: drawn with a border it shows
        // the colour itself instead of the check-box skin that would hide it.
        colourButton_->SetVisibleBorder(true);
        colourButton_->SetCheck(TRUE);
        colourButton_->SetColor(colour_);
    }
    SetControlRect(rect_);
}

// The check box sits 24 pixels wide at the left below the title band, the colour button 20 pixels
// wide at the right.
void DPIControl::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    if (checkBox_) checkBox_->SetRect(CRect(rect.left, rect.top + 30, rect.left + 24, rect.bottom));
    if (colourButton_) colourButton_->SetRect(CRect(rect.right - 20, rect.top + 35, rect.right, rect.bottom - 5));
}

void DPIControl::SetDPIValue(int value) {
    // An unchanged value causes no repaint.
    if (value == dpi_) return;
    dpi_ = value;
    UpdateControl(TRUE, FALSE);
}

// colour_ is always stored; the button is repainted only when its colour differs.
void DPIControl::SetColor(COLORREF colour) {
    colour_ = colour;
    if (colourButton_ && colourButton_->GetColor() != colour) {
        colourButton_->SetColor(colour);
        colourButton_->UpdateControl(TRUE, FALSE);
    }
}

BOOL DPIControl::SetCheck(BOOL check) {
    // Any nonzero value is normalised to TRUE; unlike a press, this leaves sibling tiles
    // untouched.
    check = check ? TRUE : FALSE;
    if (check != check_) {
        check_ = check;
        UpdateControl(FALSE, FALSE);
    }
    return TRUE;
}

void DPIControl::ResetGroupCheck() {
    ForEachSibling(parent_, [this](MControl* c) {
        // IsClass is checked before the static_cast; only checked siblings in the same group are
        // cleared and repainted.
        if (c == this || !c->IsClass(L"DPIControl")) return;
        auto* other = static_cast<DPIControl*>(c);
        if (other->group_ != group_ || !other->check_) return;
        other->check_ = FALSE;
        other->UpdateControl(FALSE, FALSE);
    });
}

BOOL DPIControl::OnControlLButtonDown(UINT, CPoint point) {
    // Presses on the inner controls go to them; this is a press on the tile itself.
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    check_ = TRUE;
    ResetGroupCheck();
    UpdateControl(FALSE, FALSE);
    return TRUE;
}

LRESULT DPIControl::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    // The child's notification code is forwarded with the source in LPARAM before the base
    // handling.
    if (id == kCheckBoxId || id == kColourButtonId) SendMessageW(code, 0, id == kCheckBoxId ? 1 : 2);
    return MPanel::OnMessage(id, code, w, l);
}

void DPIControl::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    if (!update_) {
        MRender::RebuildStateCells(*this, hdc, 2, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int i) {
            const int w = cell.Width(), h = cell.Height();
            // Cell i doubles as the skin index, 0 unchecked and 1 checked; the frame is inset 22
            // pixels at each side, 35 from the top and 5 from the bottom.
            const CRect frame(cell.left + 22, cell.top + 35, cell.left + w - 22, cell.top + h - 5);
            MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, i, frame, kFrameCorner);
            // Without a title neither the title nor the number is drawn.
            if (title_.IsEmpty()) return;
            const int size = fontSize_ - 2;
            MRender::DrawControlText(g, manager_, title_, CRect(cell.left, cell.top + 10, cell.right, cell.top + 30),
                                     size, fontStyle_, renderingHint_, 1, 4, false, textColour_);
            const CRect value(cell.left + 22, cell.top + 35, cell.left + 22 + (w - 44), cell.top + 55);
            // The checked cell draws the number in kCheckedValue, the unchecked cell in the text
            // colour.
            MRender::DrawControlText(g, manager_, std::to_wstring(dpi_), value, size, fontStyle_, renderingHint_, 1, 4,
                                     false, i == 0 ? textColour_ : Gdiplus::Color(kCheckedValue));
        });
    }
    MRender::CopyStateCell(*this, hdc, check_ ? 1 : 0);
}

}  // namespace TesselUI
