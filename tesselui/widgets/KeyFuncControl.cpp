/*
 * A clickable map of a keyboard plus a row of media and internet icons, each a heap-owned
 * KeyFuncItem with a label, a data code and a rect relative to the control. InitItemInfo builds
 * the items from the two tables, and SetItemDesc and SetItemCheckByItemData relabel or mark an
 * item by its data code. Mouse handling tracks hovered_, lets a press and release on the same item
 * pick current_ as a button does, and shows tooltips for labelled icon items. DrawControl paints
 * each item with one of three skin cells chosen from those indices.
 */
#include "KeyFuncControl.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {

// Height of any button whose table bottom is 0.
constexpr int kButtonHeight = 28;
constexpr int kIconSize = 20;
// Buttons up to this width stretch the skin cell; wider ones use a nine-grid.
constexpr int kStretchLimit = 60;
constexpr int kNineGridCorner = 8;
// Function codes above this one are media and internet functions (icon items).
constexpr int kLastKeyUsage = 231;
// Labels shrink to fit their button, down to this size, keeping this much room.
constexpr int kSmallestLabel = 7;
constexpr int kLabelMargin = 4;

// One icon button: its left edge, its skin image path and its data code.
struct IconRow {
    int left;
    const wchar_t* icon;
    int data;
};

// The media and internet functions, 43 pixels wide every 50 pixels at the top.
const IconRow kIconRow[] = {
    {0, L"icon//icon_pc.png", 249},           {50, L"icon//icon_cal.png", 242},
    {100, L"icon//icon_email.png", 240},      {150, L"icon//icon_multimedia.png", 232},
    {200, L"icon//icon_playpause.png", 238},  {250, L"icon//icon_stop.png", 236},
    {300, L"icon//icon_pre.png", 237},        {350, L"icon//icon_next.png", 239},
    {400, L"icon//icon_vol_down.png", 233},   {450, L"icon//icon_vol_up.png", 234},
    {500, L"icon//icon_vol_mute.png", 235},   {550, L"icon//icon_home.png", 241},
    {600, L"icon//icon_web_refresh.png", 246},{650, L"icon//icon_web_stop.png", 245},
    {700, L"icon//icon_web_backward.png", 243},{750, L"icon//icon_web_foreward.png", 244},
    {800, L"icon//icon_favorites.png", 248},  {850, L"icon//icon_web_search.png", 247},
};

// One keyboard key: label, data code, horizontal extent and an optional bottom for keys taller
// than one row.
struct KeyButton {
    const wchar_t* name;
    int data;  // USB HID usage on the keyboard page
    int left, right;
    int bottom;  // 0: top + 28
};

// A keyboard row: the top edge its keys share.
struct KeyRow {
    int top;
    std::vector<KeyButton> keys;
};

// The 104-key keyboard, row by row.
const KeyRow& Row(int i) {
    // Built once on first use; i must lie in [0, kKeyRows), since Row does no bounds check.
    static const KeyRow rows[] = {
        {38,
         {{L"Esc", 41, 0, 36, 0},      {L"F1", 58, 78, 114, 0},     {L"F2", 59, 117, 153, 0},
          {L"F3", 60, 156, 192, 0},    {L"F4", 61, 195, 231, 0},    {L"F5", 62, 260, 296, 0},
          {L"F6", 63, 299, 335, 0},    {L"F7", 64, 338, 374, 0},    {L"F8", 65, 377, 413, 0},
          {L"F9", 66, 442, 478, 0},    {L"F10", 67, 481, 517, 0},   {L"F11", 68, 520, 556, 0},
          {L"F12", 69, 559, 595, 0},   {L"Print", 70, 611, 647, 0}, {L"Scroll Lock", 71, 650, 686, 0},
          {L"Pause", 72, 689, 725, 0}}},
        {76,
         {{L"~", 53, 0, 36, 0},        {L"1", 30, 39, 75, 0},       {L"2", 31, 78, 114, 0},
          {L"3", 32, 117, 153, 0},     {L"4", 33, 156, 192, 0},     {L"5", 34, 195, 231, 0},
          {L"6", 35, 234, 270, 0},     {L"7", 36, 273, 309, 0},     {L"8", 37, 312, 348, 0},
          {L"9", 38, 351, 387, 0},     {L"0", 39, 390, 426, 0},     {L"-", 45, 429, 465, 0},
          {L"=", 46, 468, 504, 0},     {L"Back", 42, 507, 595, 0},  {L"Ins", 73, 611, 647, 0},
          {L"Home", 74, 650, 686, 0},  {L"PgUp", 75, 689, 725, 0},  {L"NumLock", 83, 740, 776, 0},
          {L"/", 84, 779, 815, 0},     {L"*", 85, 818, 854, 0},     {L"-", 86, 857, 893, 0}}},
        {109,
         {{L"Tab", 43, 0, 75, 0},      {L"Q", 20, 78, 114, 0},      {L"W", 26, 117, 153, 0},
          {L"E", 8, 156, 192, 0},      {L"R", 21, 195, 231, 0},     {L"T", 23, 234, 270, 0},
          {L"Y", 28, 273, 309, 0},     {L"U", 24, 312, 348, 0},     {L"I", 12, 351, 387, 0},
          {L"O", 18, 390, 426, 0},     {L"P", 19, 429, 465, 0},     {L"[", 47, 468, 503, 0},
          {L"]", 48, 507, 542, 0},     {L"\\", 49, 546, 595, 0},    {L"Del", 76, 611, 647, 0},
          {L"End", 77, 650, 686, 0},   {L"PgDn", 78, 689, 725, 0},  {L"7", 95, 740, 776, 0},
          {L"8", 96, 779, 815, 0},     {L"9", 97, 818, 854, 0},     {L"+", 87, 857, 893, 170}}},
        {142,
         {{L"Caps", 57, 0, 85, 0},     {L"A", 4, 88, 124, 0},       {L"S", 22, 127, 163, 0},
          {L"D", 7, 166, 202, 0},      {L"F", 9, 205, 241, 0},      {L"G", 10, 244, 280, 0},
          {L"H", 11, 283, 319, 0},     {L"J", 13, 322, 358, 0},     {L"K", 14, 361, 397, 0},
          {L"L", 15, 400, 436, 0},     {L";", 51, 439, 475, 0},     {L"'", 52, 478, 514, 0},
          {L"Enter", 40, 517, 595, 0}, {L"4", 92, 740, 776, 0},     {L"5", 93, 779, 815, 0},
          {L"6", 94, 818, 854, 0}}},
        {175,
         {{L"Shift", 225, 0, 101, 0},  {L"Z", 29, 104, 140, 0},     {L"X", 27, 143, 179, 0},
          {L"C", 6, 182, 218, 0},      {L"V", 25, 221, 257, 0},     {L"B", 5, 260, 296, 0},
          {L"N", 17, 299, 335, 0},     {L"M", 16, 338, 374, 0},     {L",<", 54, 377, 413, 0},
          {L".>", 55, 416, 452, 0},    {L"/?", 56, 455, 491, 0},    {L"Shift", 229, 494, 595, 0},
          {L"Up", 82, 650, 686, 0},    {L"1", 89, 740, 776, 0},     {L"2", 90, 779, 815, 0},
          {L"3", 91, 818, 854, 0},     {L"Enter", 88, 857, 893, 236}}},
        {208,
         {{L"Ctrl", 224, 0, 50, 0},    {L"Win", 227, 53, 103, 0},   {L"Alt", 226, 106, 156, 0},
          {L"Space", 44, 159, 383, 0}, {L"Alt", 230, 386, 436, 0},  {L"Win", 231, 439, 489, 0},
          {L"App", 101, 492, 542, 0},  {L"Ctrl", 228, 545, 595, 0}, {L"Left", 80, 611, 647, 0},
          {L"Down", 81, 650, 686, 0},  {L"Right", 79, 689, 725, 0}, {L"0", 98, 740, 776, 0},
          {L".", 99, 779, 854, 0}}},
    };
    return rows[i];
}
// Must equal the number of rows in the table Row returns.
constexpr int kKeyRows = 6;

}  // namespace

// Each item owns its icon image.
KeyFuncItem::~KeyFuncItem() { delete icon; }

KeyFuncControl::KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible, 1) {}

KeyFuncControl::~KeyFuncControl() { ClearItems(); }

// Appends without locking, so callers hold itemLock_; an icon is loaded from the skin path only
// when one is given.
void KeyFuncControl::Add(const wchar_t* name, int data, CRect rect, const wchar_t* icon) {
    auto* item = new KeyFuncItem;
    item->name = name;
    item->data = data;
    item->rect = rect;
    if (icon) item->icon = MRender::LoadImageFromFile(MRender::SkinPath(icon));
    items_.push_back(item);
}

void KeyFuncControl::InitItemInfo() {
    std::lock_guard lock(itemLock_);
    ClearItems();
    // Icons go first and take indices 0 to 17, keyboard keys follow; indices reported to the
    // parent count in this order.
    for (const IconRow& r : kIconRow) Add(L"", r.data, CRect(r.left, 0, r.left + 43, kButtonHeight), r.icon);
    for (int i = 0; i < kKeyRows; ++i) {
        const KeyRow& row = Row(i);
        for (const KeyButton& k : row.keys)
            Add(k.name, k.data, CRect(k.left, row.top, k.right, k.bottom ? k.bottom : row.top + kButtonHeight), nullptr);
    }
}

void KeyFuncControl::ClearItems() {
    std::lock_guard lock(itemLock_);
    for (KeyFuncItem* item : items_) delete item;
    items_.clear();
    // All three indices reset so none outlives the freed items.
    hovered_ = current_ = checked_ = -1;
}

// Only the first item with the data code is relabelled.
void KeyFuncControl::SetItemDesc(int data, const CString& text) {
    std::lock_guard lock(itemLock_);
    for (KeyFuncItem* item : items_) {
        if (item->data == data) {
            item->name = text;
            return;
        }
    }
}

// current_ is always cleared; checked_ marks the first item matching data, key and key2, and data
// 0 leaves nothing checked.
void KeyFuncControl::SetItemCheckByItemData(int data, int key, int key2) {
    {
        std::lock_guard lock(itemLock_);
        current_ = -1;
        checked_ = -1;
        if (data != 0) {
            for (size_t i = 0; i < items_.size(); ++i) {
                const KeyFuncItem& item = *items_[i];
                if (item.data == data && item.key == key && item.key2 == key2) {
                    checked_ = static_cast<int>(i);
                    break;
                }
            }
        }
    }
    UpdateControl(TRUE, FALSE);
}

// The first parameter is ignored, and the outputs are written only when true is returned.
bool KeyFuncControl::GetCurItemData(int&, int& data, int& key, int& key2, CString& name) {
    std::lock_guard lock(itemLock_);
    if (current_ < 0 || current_ >= static_cast<int>(items_.size())) return false;
    const KeyFuncItem& item = *items_[current_];
    data = item.data;
    key = item.key;
    key2 = item.key2;
    name = item.name;
    return true;
}

int KeyFuncControl::GetItemCount() {
    std::lock_guard lock(itemLock_);
    return static_cast<int>(items_.size());
}

std::vector<KeyFuncItem*> KeyFuncControl::GetItems() {
    std::lock_guard lock(itemLock_);
    return items_;
}

// Moves an item's stored rect into the coordinates used by the mouse handlers by adding the
// control's origin.
CRect KeyFuncControl::ClientRect(const KeyFuncItem& item) const {
    CRect r = item.rect;
    r.OffsetRect(rect_.left, rect_.top);
    return r;
}

// Returns the first item in index order containing the point, or -1 over a gap; callers hold
// itemLock_.
int KeyFuncControl::HitTest(CPoint point) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (ClientRect(*items_[i]).PtInRect(point)) return static_cast<int>(i);
    return -1;
}

void KeyFuncControl::InitControl(PaintManager* manager) {
    manager_ = manager;
    if (vscroll_) vscroll_->SetManager(manager);
    if (hscroll_) hscroll_->SetManager(manager);
    SetControlRect(rect_);
}

void KeyFuncControl::SetControlRect(CRect rect) { MPanel::SetControlRect(rect); }

BOOL KeyFuncControl::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const int before = hovered_;
    // Tooltips are cleared only when this control owns the current one.
    const bool ownsTip = manager_ && manager_->GetTooltipCtrlID() == static_cast<int>(id_);
    if (!rect_.PtInRect(point)) {
        SetCursorEx(L"arrow");
        if (ownsTip) ClearTooltip();
        hovered_ = -1;
    } else {
        std::lock_guard lock(itemLock_);
        if (hovered_ >= 0 && hovered_ < static_cast<int>(items_.size()) &&
            ClientRect(*items_[hovered_]).PtInRect(point)) {
            SetCursorEx(L"hand");
            const KeyFuncItem& item = *items_[hovered_];
            // Only items above kLastKeyUsage, the icon buttons, get a tooltip, and since those are
            // added with empty names they need SetItemDesc first; an identical tip already shown
            // is not set again.
            if (item.data > kLastKeyUsage && !item.name.IsEmpty() &&
                !(ownsTip && manager_->GetTooltipText() == item.name))
                SetTooltip(item.name, ClientRect(item));
            return TRUE;
        }
        SetCursorEx(L"arrow");
        hovered_ = -1;
        if (ownsTip) ClearTooltip();
        hovered_ = HitTest(point);
    }
    // While the button is held the pressed look stays with the pressed item only
    // as long as the pointer is over it, as a button's does.
    if (pressArmed_) current_ = hovered_ == pressed_ ? pressed_ : beforePress_;
    if (hovered_ != before) UpdateControl(TRUE, FALSE);
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

// The current item before the press is kept so a press that ends elsewhere can restore it.
BOOL KeyFuncControl::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point)) return FALSE;
    beforePress_ = current_;
    pressed_ = hovered_;
    pressArmed_ = true;
    current_ = hovered_;
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

BOOL KeyFuncControl::OnControlLButtonUp(UINT, CPoint point) {
    const bool armed = pressArmed_;
    pressArmed_ = false;
    if (!rect_.PtInRect(point)) {
        // Let go outside: the press picked nothing, the look goes back.
        if (armed) current_ = beforePress_;
        UpdateControl(TRUE, FALSE);
        return FALSE;
    }
    // The item under the release, and only when the press was on that same item
    // (as with a button): a press slid onto a neighbour, or a release over the gap
    // between two buttons, picks nothing.
    int picked;
    {
        std::lock_guard lock(itemLock_);
        hovered_ = HitTest(point);
        picked = armed && hovered_ == pressed_ ? hovered_ : -1;
        current_ = picked;
    }
    // The parent receives -1 when the release picked nothing.
    SendMessageW(kNotifyPress, static_cast<WPARAM>(picked), 0);
    UpdateControl(TRUE, FALSE);
    return TRUE;
}

LRESULT KeyFuncControl::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) { return MPanel::OnMessage(id, code, w, l); }

void KeyFuncControl::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    if (!update_) {
        std::lock_guard lock(itemLock_);
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
            const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, 0);
            const Gdiplus::StringFormat format = MRender::MakeStringFormat(1, 4, false);
            g.SetTextRenderingHint(D::kTextClearTypeGridFit);
            for (size_t i = 0; i < items_.size(); ++i) {
                const KeyFuncItem& item = *items_[i];
                const int index = static_cast<int>(i);
                // Checked or current items use cell 2, the hovered one cell 1, the rest cell 0.
                const int skinCell = (index == checked_ || index == current_) ? 2 : index == hovered_ ? 1 : 0;
                CRect r = item.rect;
                r.OffsetRect(cell.left, cell.top);
                if (image_ && imageCellWidth_ > 0 && imageHeight_ > 0) {
                    if (r.Width() <= kStretchLimit)
                        g.DrawImage(*image_, r.ToDraw(),
                                    D::Rect::FromXYWH(skinCell * imageCellWidth_, 0, imageCellWidth_, imageHeight_));
                    else
                        MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, skinCell, r, kNineGridCorner);
                }
                if (item.icon) {
                    // Icons are centred at 20 by 20 pixels, scaled from their full size.
                    const int x = r.left + (r.Width() - kIconSize) / 2, y = r.top + (r.Height() - kIconSize) / 2;
                    g.DrawImage(*item.icon, D::Rect::FromXYWH(x, y, kIconSize, kIconSize),
                                D::Rect(0, 0, item.icon->Width(), item.icon->Height()));
                } else if (!item.name.IsEmpty()) {
                    // A label wider than its button ("Scroll Lock" on a 36-pixel key)
                    // steps down in size until it fits rather than losing its ends.
                    int size = fontSize_;
                    Gdiplus::Font fitted = font;
                    // Each step builds a font one size smaller, stopping at kSmallestLabel even if
                    // the label is still too wide.
                    while (size > kSmallestLabel &&
                           g.MeasureString(item.name, fitted, D::RectF(), format).width > r.Width() - kLabelMargin)
                        fitted = MRender::MakeFont(manager_, --size, 0);
                    g.DrawString(item.name, fitted, D::RectF(r.ToDraw()), format, textBrush_);
                }
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

TESSELUI_REGISTER_CONTROL(L"KeyFuncControl", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a.a becomes the visible flag.
    return new KeyFuncControl(a.parent, a.id, a.rect, a.a);
});

}  // namespace TesselUI
