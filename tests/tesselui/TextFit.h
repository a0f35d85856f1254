// Whether the texts a window's controls draw fit the room the controls give them:
// for each kind of control, the texts it draws (titles, combo box rows, tab
// captions, list rows) and the rectangle each is drawn in, measured with the
// control's own font through the drawing layer. Shared by the tests of the main
// window and of the program's dialogs.
#pragma once

#include "base/WideString.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CImageButton.h"
#include "DListBox.h"
#include "KeyLayerButton.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MRender.h"
#include "MTabCtrl.h"
#include "MText.h"
#include "PaintManager.h"
#include "UpgradeButton.h"

namespace tesseltest {

// Room a push button's frame keeps free on each side of its title.
inline constexpr int kButtonPadding = 6;
// A label keeps this much free at its right end, so that it does not run into
// the control placed after it.
inline constexpr int kLabelGap = 6;
// Tab captions are drawn at this size whatever the tab control's font.
inline constexpr int kTabCaptionSize = 13;

struct DrawnText {
    TesselUI::CString text;
    TesselUI::CRect room;  // window coordinates
    int size = 0, style = 0;
    bool wraps = false;
};

// The texts a control draws and the room each has. Controls without a place are
// never drawn and have none; image buttons show their title only as a tooltip.
inline std::vector<DrawnText> TextsOf(TesselUI::MControl* c) {
    namespace T = TesselUI;
    using T::CRect;
    std::vector<DrawnText> out;
    const CRect r = c->GetRect();
    auto* f = dynamic_cast<T::MControlFont*>(c);
    if (r.IsRectEmpty() || !f) return out;
    const int size = f->GetFontWidth(), style = f->GetFontStyle();
    auto add = [&](const T::CString& text, CRect room, int textSize, bool wraps) {
        if (!text.IsEmpty()) out.push_back({text, room, textSize, style, wraps});
    };
    if (auto* box = dynamic_cast<T::MComboBox*>(c)) {
        CRect room = box->GetTextRect();
        room.OffsetRect(r.left, r.top);
        add(box->GetTitle(), room, size, false);
        for (int i = 0; i < box->GetItemCount(); ++i) add(box->GetItemText(i), room, size, false);
    } else if (auto* tabs = dynamic_cast<T::MTabCtrl*>(c)) {
        for (int i = 0; i < tabs->GetItemCount(); ++i) {
            const T::TabItemInfo* item = tabs->GetItemInfo(i);
            if (!item || !item->visible) continue;
            CRect room = item->rect;
            room.DeflateRect(2, 0);
            add(item->title, room, kTabCaptionSize, false);
        }
    } else if (auto* list = dynamic_cast<T::ListBoxBase*>(c)) {
        const CRect room(r.left + list->GetTextStart(), r.top, r.right - T::MPanel::kScrollThickness, r.bottom);
        for (int i = 0; i < list->GetItemCount(); ++i) add(list->GetItemText(i), room, size, false);
    } else if (auto* text = dynamic_cast<T::MText*>(c)) {
        add(text->GetTitle(), CRect(r.left + text->TextStart(), r.top, r.right - kLabelGap, r.bottom), size,
            text->IsMultiLine() != 0);
    } else if (dynamic_cast<T::CCheckButton*>(c)) {
        // The box at the left, the title 8 pixels after it.
        add(f->GetTitle(), CRect(r.left + f->GetImageSize().cx + 8, r.top, r.right, r.bottom), size, false);
    } else if (dynamic_cast<T::KeyLayerButton*>(c)) {
        add(f->GetTitle(), r, size, false);
    } else if (auto* button = dynamic_cast<T::MButton*>(c)) {
        if (!dynamic_cast<T::CImageButton*>(c)) {
            CRect room = button->GetTextRect().IsRectEmpty() ? r : button->GetTextRect();
            if (!button->GetTextRect().IsRectEmpty()) room.OffsetRect(r.left, r.top);
            room.DeflateRect(kButtonPadding, 0);
            add(button->GetTitle(), room, size, false);
        }
    } else if (dynamic_cast<T::StatusButtonBase*>(c)) {
        CRect room = r;
        room.DeflateRect(kButtonPadding, 0);
        add(f->GetTitle(), room, size, false);
    }
    return out;
}

// The text for a failure message.
inline std::string Utf8(const std::wstring& w) { return keyloft::WideToUtf8(w); }

// "'<text>': needs W x H, has w x h" when the text does not fit its room (cut to
// `clip`, the window's client area); nothing when it fits.
inline std::optional<std::string> Overflow(TesselUI::PaintManager& pm, const DrawnText& t, TesselUI::CRect clip) {
    namespace T = TesselUI;
    T::CRect room;
    room.IntersectRect(t.room, clip);
    const auto font = T::MRender::MakeFont(&pm, t.size, t.style);
    T::CSize need;
    if (t.wraps) {
        need = T::MRender::GetTextBounds(font, T::MRender::MakeStringFormat(0, 0, true), room.Width(), t.text);
        need.cx = std::min<int>(need.cx, room.Width());
    } else {
        need = T::MRender::GetTextBounds(font, t.text);
        need.cy = static_cast<int>(font.GetHeight());
    }
    if (need.cx <= room.Width() && need.cy <= room.Height()) return std::nullopt;
    std::ostringstream line;
    line << "'" << Utf8(t.text) << "': needs " << need.cx << " x " << need.cy << ", has "
         << room.Width() << " x " << room.Height();
    return line.str();
}

}  // namespace tesseltest
