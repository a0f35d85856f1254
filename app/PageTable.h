// PageTable: a page of the main window written as data, one row per control
// (its id, class, skin, text, look and place), and the walks over such a table
// that make the controls, place them for the window's size and give them their
// texts again after a language change.
//
// A row says only what most controls share; whatever else a control needs (a
// combo box's items, a control hidden at start, a list's edit picture) is done
// by the page's own code after the walk that made it.
//
// Ownership: the rows are static data; the controls belong to the window, which
// a PageSide reaches (the walks keep nothing). Window thread only. A control the
// window could not make or cannot find is passed over: the walks report nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "MControl.h"
#include "TesselTypes.h"

namespace keyloft {

using TesselUI::COLORREF;
using TesselUI::UINT;

// The see-through shade of the pages' side panels and frame areas.
constexpr COLORREF kPanelColour = 0x251305;

// One edge of a control's place. Left and right edges are measured across the
// page's width, top and bottom edges down its height: a fixed coordinate, one
// counted from the far end (W, H) or one from the middle (Mid, Centred).
struct Edge {
    enum Part : std::uint8_t { kFixed, kEnd, kCentred };
    enum Axis : std::uint8_t { kAcross, kDown };

    // A plain number in a table is a fixed edge.
    constexpr Edge(int fixed) : offset(fixed) {}
    constexpr Edge(Part p, Axis a, int s, int o) : part(p), axis(a), span(s), offset(o) {}

    // The coordinate in a window of width w and height h.
    constexpr int At(int w, int h) const {
        const int size = axis == kAcross ? w : h;
        switch (part) {
        case kEnd: return size + offset;
        case kCentred: return (size - span) / 2 + offset;
        default: return offset;
        }
    }

    Part part = kFixed;
    Axis axis = kAcross;
    int span = 0;  // kCentred: the width centred in the size
    int offset = 0;
};

// w + offset and h + offset.
constexpr Edge W(int offset) { return Edge(Edge::kEnd, Edge::kAcross, 0, offset); }
constexpr Edge H(int offset) { return Edge(Edge::kEnd, Edge::kDown, 0, offset); }
// w / 2 + offset.
constexpr Edge Mid(int offset) { return Edge(Edge::kCentred, Edge::kAcross, 0, offset); }
// (w - span) / 2 + offset: the left edge of `span` centred across the width.
constexpr Edge Centred(int span, int offset = 0) { return Edge(Edge::kCentred, Edge::kAcross, span, offset); }

// Where a control goes. A default Box is no place: the layout leaves the
// control at its empty rectangle, so it is never drawn and never takes the mouse.
struct Box {
    constexpr Box() = default;
    constexpr Box(Edge l, Edge t, Edge r, Edge b) : left(l), top(t), right(r), bottom(b), placed(true) {}

    TesselUI::CRect At(int w, int h) const {
        return TesselUI::CRect(left.At(w, h), top.At(w, h), right.At(w, h), bottom.At(w, h));
    }

    Edge left = 0, top = 0, right = 0, bottom = 0;
    bool placed = false;
};

// A skin picture of the image cache and how many cells (states) it holds.
struct Skin {
    const wchar_t* picture = nullptr;
    int cells = 0;
};

// The control's title: a language text number (given again on a language
// change) or a fixed string; neither leaves the title empty.
struct Caption {
    constexpr Caption() = default;
    constexpr Caption(int textNumber) : number(textNumber) {}
    constexpr Caption(const wchar_t* fixed) : literal(fixed) {}
    int number = 0;
    const wchar_t* literal = nullptr;
};

// How the title is drawn; each zero leaves the control's own setting.
struct Look {
    TesselUI::Gdiplus::ARGB colour = 0;
    int size = 0;   // font size
    int style = 0;  // font style bits (1 bold)
    UINT align = 0;
    UINT valign = 0;
};

// What only some classes take.
struct Extra {
    const wchar_t* group = nullptr;  // radio and colour buttons: the page's group prefix + this
    bool checked = false;            // radio buttons: checked at start
    bool hasSwatch = false;          // colour buttons: the colour they show
    COLORREF swatch = 0;
    const wchar_t* thumb = nullptr;  // sliders: the thumb picture, range and start value
    int minimum = 0, maximum = 0, value = 0;
    int limit = 0;                   // edits: at most this many characters, digits only or not
    bool digits = false;
    int tip = 0;                     // the tooltip's language text number
};

constexpr Extra Group(const wchar_t* group, bool checked = false) {
    Extra e;
    e.group = group;
    e.checked = checked;
    return e;
}
constexpr Extra Swatch(COLORREF colour, const wchar_t* group = nullptr) {
    Extra e;
    e.group = group;
    e.hasSwatch = true;
    e.swatch = colour;
    return e;
}
constexpr Extra Slider(int minimum, int maximum, int value) {
    Extra e;
    e.thumb = L"img_thumb.png";
    e.minimum = minimum;
    e.maximum = maximum;
    e.value = value;
    return e;
}
constexpr Extra Chars(int limit) {
    Extra e;
    e.limit = limit;
    return e;
}
constexpr Extra Digits(int limit) {
    Extra e;
    e.limit = limit;
    e.digits = true;
    return e;
}
constexpr Extra Tip(int text) {
    Extra e;
    e.tip = text;
    return e;
}

// One control of a page. Rows of class "CArea" are made as areas and shaded
// with the panel colour.
struct PageRow {
    int id;
    const wchar_t* type;
    Skin skin;
    Caption text;
    Look look;
    Box box;
    Extra extra = {};

    bool Area() const { return std::wstring_view(type) == L"CArea"; }
};

// How the walks reach the window.
struct PageSide {
    // Makes a control of the row's class with this id and title on the page and
    // keeps it by id; null when it could not.
    std::function<TesselUI::MControl*(const PageRow& row, int id, const wchar_t* title)> make;
    // The window's control of an id, or null.
    std::function<TesselUI::MControl*(int id)> find;
    // The window's id of a row's id (the light box page shifts its ids); empty:
    // the rows carry the window's ids.
    std::function<int(int)> id;
    // Put before each row's group name.
    std::wstring groupPrefix;

    int IdOf(int rowId) const { return id ? id(rowId) : rowId; }
};

// Makes the rows' controls in table order (which is also their drawing order)
// and sets their skin, title, tooltip, look and extras.
void BuildRows(std::span<const PageRow> rows, const PageSide& side);
// Places every row that has a place for a window of w x h.
void PlaceRows(std::span<const PageRow> rows, int w, int h, const PageSide& side);
// Gives the rows their language texts (titles and tooltips) again.
void ApplyRowTexts(std::span<const PageRow> rows, const PageSide& side);

}  // namespace keyloft
