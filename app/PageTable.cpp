/*
 * Turns a page's static row table into controls and keeps them current. BuildRows makes each
 * control through PageSide::make and sets its skin, title, look, tooltip and class extras.
 * PlaceRows and ApplyRowTexts only look controls up by id through PageSide::find, so they act only
 * on controls BuildRows made earlier. Row ids pass through IdOf before each lookup, and a control
 * that is missing is skipped.
 */
#include "app/PageTable.h"

#include "CCheckButton.h"
#include "CColorButton.h"
#include "MControlFont.h"
#include "MEdit.h"
#include "MSlider.h"
#include "MText.h"
#include "config/LanguageText.h"

namespace keyloft {

using namespace TesselUI;

namespace {

std::wstring Text(int number) { return GetLanguageText(kDialogSection, number); }

// A zero field leaves the control's own setting. A vertical alignment on its own is applied only
// when the horizontal one is zero, because SetAlignment sets both.
void ApplyLook(MControlFont* f, const Look& look) {
    if (look.colour) f->SetTextColor(Gdiplus::Color(look.colour));
    if (look.size > 0) f->SetFontWidth(look.size);
    if (look.style) f->SetFontStyle(look.style);
    if (look.align) f->SetAlignment(look.align, look.valign);
    else if (look.valign) f->SetVAlignment(look.valign);
}

void ApplyExtra(MControl* c, const Extra& extra, const std::wstring& groupPrefix) {
    // The page's prefix goes before the row's group name, so pages whose rows use the same group
    // names keep separate groups.
    const std::wstring group = extra.group ? groupPrefix + extra.group : std::wstring();
    if (auto* b = dynamic_cast<CColorButton*>(c)) {
        if (extra.hasSwatch) b->SetColor(extra.swatch);
        if (extra.group) b->SetGroupName(group.c_str());
    }
    if (auto* r = dynamic_cast<CRadioButton*>(c)) {
        if (extra.group) r->SetGroupName(group.c_str());
        if (extra.checked) r->SetCheck(TRUE);
    }
    // Only rows that carry a thumb picture, as Slider() rows do, get a range and a start value.
    if (auto* s = dynamic_cast<MSlider*>(c); s && extra.thumb) {
        s->SetThumbImage(extra.thumb);
        s->SetMinProgress(extra.minimum);
        s->SetMaxProgress(extra.maximum);
        s->SetProgress(extra.value);
    }
    // Edits are changed only when a limit is set: Digits(3) makes the edit digits only with at
    // most 3 characters.
    if (auto* e = dynamic_cast<MEdit*>(c); e && extra.limit > 0) {
        e->SetNumberOnly(extra.digits ? TRUE : FALSE);
        e->SetLimitText(extra.limit);
    }
}

}  // namespace

void BuildRows(std::span<const PageRow> rows, const PageSide& side) {
    for (const PageRow& row : rows) {
        // A language text number wins over a fixed string. With neither, the title is empty.
        const std::wstring title = row.text.number ? Text(row.text.number)
                                   : row.text.literal ? std::wstring(row.text.literal)
                                                      : std::wstring();
        MControl* c = side.make(row, side.IdOf(row.id), title.c_str());
        if (!c) continue;
        // Area rows get only the panel shade. Their skin, look, tooltip and extras are skipped.
        if (row.Area()) {
            if (auto* a = dynamic_cast<CArea*>(c)) a->SetTransparent(50, 50, kPanelColour);
            continue;
        }
        if (auto* f = dynamic_cast<MControlFont*>(c)) {
            if (row.skin.picture) f->SetImage(row.skin.picture, row.skin.cells);
            ApplyLook(f, row.look);
        }
        if (row.extra.tip) c->SetTooltip(Text(row.extra.tip).c_str());
        ApplyExtra(c, row.extra, side.groupPrefix);
    }
}

void PlaceRows(std::span<const PageRow> rows, int w, int h, const PageSide& side) {
    for (const PageRow& row : rows) {
        // Rows with a default Box keep their empty rectangle. Box(10, 20, W(-10), H(-5)) in a 1280
        // x 720 window gives (10, 20, 1270, 715).
        if (!row.box.placed) continue;
        if (MControl* c = side.find(side.IdOf(row.id))) c->SetRect(row.box.At(w, h));
    }
}

void ApplyRowTexts(std::span<const PageRow> rows, const PageSide& side) {
    for (const PageRow& row : rows) {
        // Fixed-string titles do not change with the language, so rows without a text number or a
        // tip are skipped.
        if (!row.text.number && !row.extra.tip) continue;
        MControl* c = side.find(side.IdOf(row.id));
        if (!c) continue;
        if (row.text.number)
            if (auto* f = dynamic_cast<MControlFont*>(c)) f->SetTitle(Text(row.text.number).c_str());
        if (row.extra.tip) c->SetTooltip(Text(row.extra.tip).c_str());
    }
}

}  // namespace keyloft
