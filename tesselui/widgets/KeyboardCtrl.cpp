/*
 * Draws a keyboard picture with one rectangle per key and lets the user pick, colour and inspect
 * keys in several modes. Keys are KEY_INFO items owned by the control in items_ and guarded by
 * itemLock_; their rectangles are relative to the picture and shifted by offsetX_/offsetY_ plus
 * the control's origin. A press picks a key and arms a rubber-band selection, a release notifies
 * the parent with the key's index and value, and hovering shows a tip window. Painting goes
 * through one cached state cell, except in music mode, where DrawLive composes the picture once
 * and paints key outlines straight into the frame; in light mode the timer steps through frames of
 * per-key data.
 */
#include "KeyboardCtrl.h"

#include <algorithm>
#include <cstring>

#include "CKeyboardTips.h"
#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "platform/window/Window.h"


namespace TesselUI {
namespace D = platform::draw;

namespace {

constexpr Gdiplus::ARGB kPlainKeyFill = 0xFF007ACC;
constexpr Gdiplus::ARGB kTextWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kTextShadow = 0xFF505050;
// Keys with a function (checked) keep the magenta outline; the key being edited
// and the key under the pointer get looks of their own so that none of the three
// can be taken for another: the edited key a thick white ring just outside the
// key over a light veil, the hovered key a thin steel-blue ring.
constexpr Gdiplus::ARGB kCheckOutline = 0xFFFF00FF;
constexpr Gdiplus::ARGB kEditedOutline = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kEditedVeil = 0x2CFFFFFF;
constexpr float kEditedWidth = 3.0f;
constexpr int kEditedOutset = 3;
constexpr Gdiplus::ARGB kHoverOutline = 0xFF6F9BE8;
constexpr float kHoverWidth = 1.5f;
constexpr Gdiplus::ARGB kMarkOutline = 0xFFFF0000;
constexpr Gdiplus::ARGB kBandPen = 0xFF4CFF29;
// A band update needs the mouse this far from the last update point, and a band
// narrower or lower than the minimum selects nothing.
constexpr int kBandStep = 20;
constexpr int kBandMinimum = 6;

// Key colours are stored as COLORREF; outlines are always drawn fully opaque.
Gdiplus::ARGB Opaque(COLORREF c) { return ColorRefToArgb(c, 255); }

// Room around a key's outline for the pen's half width and the smoothed edge.
constexpr int kOutlinePad = 3;

// Stride is in bytes, so the row offset is added to a byte pointer before it is read as 32-bit
// pixels.
std::uint32_t* PixelRow(D::Image& image, int y) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(image.Bits()) +
                                            static_cast<std::ptrdiff_t>(y) * image.Stride());
}

// Whether the w x h pixels at (x, y) of `a` equal those at (0, 0) of `b`.
bool SamePixels(D::Image& a, int x, int y, int w, int h, D::Image& b) {
    // A region that falls outside either image compares as different, which makes DrawLive rebuild
    // its cache.
    if (x < 0 || y < 0 || x + w > a.Width() || y + h > a.Height() || w > b.Width() || h > b.Height()) return false;
    for (int row = 0; row < h; ++row)
        if (std::memcmp(PixelRow(a, y + row) + x, PixelRow(b, row), static_cast<std::size_t>(w) * 4) != 0)
            return false;
    return true;
}

// Gives the same rectangle whichever corner the drag started from, e.g. start (120,80) and end
// (60,100) give (60,80,120,100).
CRect Normalised(CPoint a, CPoint b) {
    return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

}  // namespace

// Each item owns its icon, so removing items through ClearItem frees the icons too.
KEY_INFO::~KEY_INFO() { delete icon; }

KeyboardCtrl::KeyboardCtrl(MObject* parent, UINT id, CRect rect, int visible) : MPanel(parent, id, rect, visible, 1) {
    // Speed 0 means five timer ticks per light frame, the slowest rate.
    SetLightSpeed(0);
}

// The animation list lets go of a destroyed control by itself.
KeyboardCtrl::~KeyboardCtrl() { ClearItem(); }

// --- Items ------------------------------------------------------------------------

void KeyboardCtrl::SetKeyboardImage(const CString& name) {
    picture_ = MRender::LoadSharedImageFromFile(MRender::SkinPath(name));
}

// Centres the picture horizontally, e.g. an 800-wide control and a 700-wide picture give offsetX_
// 50; with an empty rect the offsets wait for SetControlRect.
void KeyboardCtrl::SetWidthAndHeight(int w, int h) {
    pictureW_ = w;
    pictureH_ = h;
    if (!rect_.IsRectEmpty()) {
        scale_ = 1.0f;
        offsetX_ = (rect_.Width() - w) / 2;
        offsetY_ = 0;
    }
}

// The icon is loaded before the lock is taken, so file access never holds up the lighting thread;
// each item's index equals its position in items_, which is also the value returned.
int KeyboardCtrl::AddKeyItem(const wchar_t* name, const wchar_t* text, DWORD keyValue, CRect rect,
                             const CString& icon) {
    auto* item = new KEY_INFO;
    item->name = name;
    item->text = text;
    item->keyValue = keyValue;
    item->rect = rect;
    if (!icon.IsEmpty()) {
        item->icon = MRender::LoadImageFromFile(MRender::SkinPath(icon));
        if (item->icon) {
            item->iconWidth = item->icon->Width();
            item->iconHeight = item->icon->Height();
        }
    }
    std::lock_guard lock(itemLock_);
    item->index = static_cast<int>(items_.size());
    items_.push_back(item);
    return static_cast<int>(items_.size()) - 1;
}

// Every KEY_INFO pointer handed out earlier, including those copied by GetKeyItems, is deleted
// here.
void KeyboardCtrl::ClearItem() {
    std::lock_guard lock(itemLock_);
    for (KEY_INFO* item : items_) delete item;
    items_.clear();
    // Indexes into the old list mean nothing any more.
    hovered_ = -1;
    selected_ = -1;
}

// Copies the pointer list only; the items stay owned by the control.
std::vector<KEY_INFO*> KeyboardCtrl::GetKeyItems() {
    std::lock_guard lock(itemLock_);
    return items_;
}

std::vector<KeyboardCtrl::KeyColour> KeyboardCtrl::GetKeyColours() {
    std::lock_guard lock(itemLock_);
    std::vector<KeyColour> out;
    out.reserve(items_.size());
    for (const KEY_INFO* item : items_) out.push_back(KeyColour{item->keyValue, item->colour});
    return out;
}

// Leaving music mode drops the live composition, so coming back rebuilds it from the current
// picture and layout.
void KeyboardCtrl::SetKeyboardCtrlMode(int mode) {
    if (mode != kModeMusic) {
        std::lock_guard lock(itemLock_);
        DropLiveBase();
    }
    mode_ = mode;
    Redraw();
}

// Returns the first item with that key value; callers must hold itemLock_.
KEY_INFO* KeyboardCtrl::FindKey(DWORD key) {
    for (KEY_INFO* item : items_)
        if (item->keyValue == key) return item;
    return nullptr;
}

void KeyboardCtrl::SetKeyCheck(DWORD key, BOOL check) {
    std::lock_guard lock(itemLock_);
    if (KEY_INFO* item = FindKey(key)) item->checked = check;
}

void KeyboardCtrl::SetKeyColor(DWORD key, COLORREF colour) {
    std::lock_guard lock(itemLock_);
    KEY_INFO* item = FindKey(key);
    if (!item || item->colour == colour) return;
    item->colour = colour;
    // Collects, in picture coordinates, the keys whose colour really changed, for ChangedArea to
    // read and clear.
    changedKeys_.UnionRect(changedKeys_, item->rect);
}

// Outside music mode the whole control is repainted; in music mode only the changed keys, moved
// into control coordinates and padded for the outline, e.g. a key at (10,10,50,40) with offsetX_
// 20 and a control left of 100 becomes (127,7,153,43) before clipping to the control.
CRect KeyboardCtrl::ChangedArea() {
    CRect keys;
    {
        std::lock_guard lock(itemLock_);
        keys = changedKeys_;
        changedKeys_.SetRectEmpty();
    }
    if (mode_ != kModeMusic) return rect_;
    if (keys.IsRectEmpty()) return CRect();
    keys.OffsetRect(offsetX_ + rect_.left, offsetY_ + rect_.top);
    keys.InflateRect(kOutlinePad, kOutlinePad);
    CRect area;
    area.IntersectRect(keys, rect_);
    return area;
}

COLORREF KeyboardCtrl::GetKeyColor(DWORD key) {
    std::lock_guard lock(itemLock_);
    const KEY_INFO* item = FindKey(key);
    // An unknown key gives 0, the same as a key coloured 0.
    return item ? item->colour : 0;
}

// The description replaces both the drawn name and the tip text.
void KeyboardCtrl::SetKeyDesc(DWORD key, const CString& desc) {
    std::lock_guard lock(itemLock_);
    if (KEY_INFO* item = FindKey(key)) {
        item->name = desc;
        item->text = desc;
    }
}

void KeyboardCtrl::SetTipKey(DWORD key, const CString& tip1, const CString& tip2) {
    std::lock_guard lock(itemLock_);
    if (KEY_INFO* item = FindKey(key)) {
        item->tip1 = tip1;
        item->tip2 = tip2;
    }
}

void KeyboardCtrl::ResetTipKey() {
    std::lock_guard lock(itemLock_);
    for (KEY_INFO* item : items_) {
        item->tip1.Empty();
        item->tip2.Empty();
    }
}

void KeyboardCtrl::ResetAllItemCheck() { ResetAllItemCheck(FALSE); }

void KeyboardCtrl::ResetAllItemCheck(BOOL value) {
    {
        std::lock_guard lock(itemLock_);
        for (KEY_INFO* item : items_) item->checked = value;
        // Clearing the checks also drops the edited key.
        selected_ = -1;
    }
    Redraw();
}

void KeyboardCtrl::ResetAllItemsColor(COLORREF colour) {
    {
        std::lock_guard lock(itemLock_);
        for (KEY_INFO* item : items_) item->colour = colour;
    }
    Redraw();
}

void KeyboardCtrl::SetAllSelectColor(COLORREF colour) {
    {
        std::lock_guard lock(itemLock_);
        // Only checked keys and the edited key take the colour.
        for (KEY_INFO* item : items_)
            if (item->checked || item->index == selected_) item->colour = colour;
    }
    Redraw();
}

void KeyboardCtrl::SetLightModeColor(BOOL all, COLORREF colour) {
    {
        std::lock_guard lock(itemLock_);
        for (KEY_INFO* item : items_) item->colour = all ? 0xFFFFFF : colour;
    }
    Redraw();
}

int KeyboardCtrl::GetCheckItemCount() {
    std::lock_guard lock(itemLock_);
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const KEY_INFO* i) { return i->checked; }));
}

void KeyboardCtrl::SetMusicBrightness(int brightness) {
    // Colours are reset only when the brightness value changes, but a repaint is asked for every
    // time.
    if (brightness != musicBrightness_) {
        std::lock_guard lock(itemLock_);
        for (KEY_INFO* item : items_) item->colour = 0xFFFF00;
        musicBrightness_ = brightness;
    }
    Redraw();
}

void KeyboardCtrl::SetLightModeData(const BYTE* data, int length) {
    {
        std::lock_guard lock(itemLock_);
        // A null pointer or non-positive length clears the light data, which stops the timer from
        // advancing.
        if (!data || length <= 0) lightData_.clear();
        else lightData_.assign(data, data + length);
        frame_ = 0;
        const int count = static_cast<int>(items_.size());
        // One frame holds one byte per key, e.g. 100 keys and 1050 bytes give 10 frames with the
        // last 50 bytes unused; with no keys there are no frames.
        frameCount_ = count > 0 ? static_cast<int>(lightData_.size()) / count : 0;
    }
    Redraw();
}

void KeyboardCtrl::SetLightSpeed(int speed) {
    // Higher speeds need fewer timer ticks per frame; anything from 4 upward, or negative, steps
    // every tick.
    switch (speed) {
    case 0: ticksPerFrame_ = 5; break;
    case 1: ticksPerFrame_ = 4; break;
    case 2: ticksPerFrame_ = 3; break;
    case 3: ticksPerFrame_ = 2; break;
    default: ticksPerFrame_ = 1; break;
    }
}

CRect KeyboardCtrl::GetKeyClientRect(const KEY_INFO& item) const {
    CRect r = item.rect;
    r.OffsetRect(offsetX_ + rect_.left, offsetY_ + rect_.top);
    return r;
}

// Returns the index of the first key, in list order, whose rectangle holds the point, or -1;
// callers must hold itemLock_.
int KeyboardCtrl::HitTest(CPoint point) {
    for (const KEY_INFO* item : items_)
        if (GetKeyClientRect(*item).PtInRect(point)) return item->index;
    return -1;
}

// --- Overrides ----------------------------------------------------------------------

void KeyboardCtrl::InitControl(PaintManager* manager) {
    manager_ = manager;
    if (vscroll_) vscroll_->SetManager(manager);
    if (hscroll_) hscroll_->SetManager(manager);
    // The timer is added once per control, only when a manager exists.
    if (manager_ && !timerAdded_) timerAdded_ = AddMTimer() != FALSE;
    SetControlRect(rect_);
}

void KeyboardCtrl::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // Re-centres the picture on each resize once its size is known.
    if (!rect.IsRectEmpty() && pictureW_ > 0 && pictureH_ > 0) {
        offsetX_ = (rect.Width() - pictureW_) / 2;
        offsetY_ = 0;
    }
    Redraw();
}

BOOL KeyboardCtrl::OnControlMouseMove(UINT flags, CPoint point) {
    if (!enabled_) return FALSE;
    const bool inside = rect_.PtInRect(point) != 0;
    const bool buttonHeld = (flags & (platform::MK_LBUTTON | platform::MK_RBUTTON)) != 0;
    // During an armed drag with a button held, every move goes to the band, and the control claims
    // the move even outside its rect.
    if (frameSelect_ && bandArmed_ && buttonHeld) {
        if (inside) UpdateBand(point);
        return TRUE;
    }
    const int before = hovered_;
    if (!inside) {
        hovered_ = -1;
        HideTip();
    } else {
        std::unique_lock lock(itemLock_);
        // Still over the same key: the tip is refreshed and no repaint is needed.
        if (hovered_ >= 0 && hovered_ < static_cast<int>(items_.size()) &&
            GetKeyClientRect(*items_[hovered_]).PtInRect(point)) {
            // The tip works on copies: it may create its window, which is no
            // place to hold the lock the lighting thread waits for.
            const KEY_INFO& item = *items_[hovered_];
            const CString text = item.text, tip1 = item.tip1, tip2 = item.tip2;
            const CRect r = GetKeyClientRect(item);
            lock.unlock();
            ShowTip(text, tip1, tip2, r);
            return TRUE;
        }
        hovered_ = -1;
        HideTip();
        // The old tip is hidden before the new key is looked up, so the tip only shows again on
        // the next move over that key.
        hovered_ = HitTest(point);
    }
    // Once the light timer has fired, running_ stays set and hover changes wait for the timer's
    // repaints.
    if (hovered_ != before && !running_) Redraw();
    return inside ? TRUE : FALSE;
}

void KeyboardCtrl::UpdateBand(CPoint point) {
    // Moves of kBandStep or less on both axes are ignored, e.g. from (100,100) a move to (115,118)
    // changes nothing but one to (125,100) updates the band.
    if (std::abs(point.x - bandLast_.x) <= kBandStep && std::abs(point.y - bandLast_.y) <= kBandStep) return;
    bandLast_ = point;
    bandRunning_ = TRUE;
    const CRect band = Normalised(bandStart_, bandLast_);
    // A band under six pixels on either side unchecks every key.
    const bool selects = band.Width() >= kBandMinimum && band.Height() >= kBandMinimum;
    {
        std::lock_guard lock(itemLock_);
        for (KEY_INFO* item : items_) {
            // Keys the band crosses become checked and take the custom colour; every other key is
            // unchecked, so shrinking the band releases keys.
            if (selects && GetKeyClientRect(*item).Intersects(band)) {
                item->checked = TRUE;
                item->colour = customColour_;
            } else {
                item->checked = FALSE;
            }
        }
    }
    Redraw();
}

void KeyboardCtrl::EndBand() {
    if (!bandRunning_) return;
    bandRunning_ = FALSE;
    Redraw();
}

BOOL KeyboardCtrl::Press(CPoint point) {
    if (!enabled_) return FALSE;
    // A click puts the key's tip away, as a tooltip goes on a click: what the click
    // opens (the key menu) must not sit under a stale tip, and the tip comes back,
    // with what the key does by then, when the pointer next moves.
    HideTip();
    // Any band still shown from an earlier drag is taken down before a new one is armed.
    EndBand();
    if (!rect_.PtInRect(point)) {
        // A press outside disarms the band, so later drags do nothing until the next press inside.
        bandArmed_ = FALSE;
        return FALSE;
    }
    bandArmed_ = TRUE;
    bandStart_ = point;
    bandLast_ = point;
    const int before = selected_;
    // The press finds its own key: the hover is stale after a drag (its moves
    // went to the band) or when no move came before the press.
    {
        std::lock_guard lock(itemLock_);
        hovered_ = HitTest(point);
    }
    selected_ = hovered_;
    if (selected_ != before && !running_) Redraw();
    return TRUE;
}

BOOL KeyboardCtrl::Release(bool left, CPoint point) {
    // A band that ran has painted the keys it crossed, the pressed one among them;
    // toggling that key as if clicked would switch it off again.
    const bool afterBand = bandRunning_ != FALSE;
    EndBand();
    bandArmed_ = FALSE;
    // With no valid selected key the parent gets index -1 and key value 0.
    WPARAM w = static_cast<WPARAM>(-1);
    LPARAM l = 0;
    if (rect_.PtInRect(point)) {
        std::unique_lock lock(itemLock_);
        if (selected_ >= 0 && selected_ < static_cast<int>(items_.size())) {
            KEY_INFO& item = *items_[selected_];
            if (mode_ == kModeUserLight && !afterBand) {
                // In user-light mode a click toggles the key between colour 0 and the custom
                // colour.
                item.colour = item.colour == 0 ? customColour_ : 0;
                // The lock is dropped around Redraw and taken again before the item is read.
                lock.unlock();
                Redraw();
                lock.lock();
            }
            currentKey_ = item.keyValue;
            w = static_cast<WPARAM>(selected_);
            l = static_cast<LPARAM>(item.keyValue);
        }
    }
    // Sent even for releases outside the control, with the -1 index then.
    SendMessageW(left ? kNotifyClick : kNotifyRightClick, w, l);
    return TRUE;
}

BOOL KeyboardCtrl::OnControlLButtonDown(UINT, CPoint point) { return Press(point); }
BOOL KeyboardCtrl::OnControlRButtonDown(UINT, CPoint point) { return Press(point); }
BOOL KeyboardCtrl::OnControlLButtonUp(UINT, CPoint point) { return Release(true, point); }
BOOL KeyboardCtrl::OnControlRButtonUp(UINT, CPoint point) { return Release(false, point); }

BOOL KeyboardCtrl::OnControlTimer() {
    // Set on every tick, even when no frame is drawn.
    running_ = TRUE;
    if (!visible_ || mode_ != kModeLight) return FALSE;
    {
        std::lock_guard lock(itemLock_);
        if (lightData_.empty() || frameCount_ <= 0) return FALSE;
        // Frames advance only every ticksPerFrame_ ticks and wrap to 0 after the last one.
        if (++tickCounter_ < ticksPerFrame_) return FALSE;
        tickCounter_ = 0;
        frame_ = (frame_ + 1) % frameCount_;
    }
    Redraw();
    return TRUE;
}

LRESULT KeyboardCtrl::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) { return MPanel::OnMessage(id, code, w, l); }

// --- Key tips -------------------------------------------------------------------------

void KeyboardCtrl::ShowTip(const CString& text, const CString& tip1, const CString& tip2, const CRect& r) {
    if (!tipsEnabled_) return;
    KeyTipState next;
    next.name = text;
    // Keys without tips fall back to a generic second line and the key's text as the third.
    if (!tip1.IsEmpty() || !tip2.IsEmpty()) {
        next.line2 = tip1;
        next.line3 = tip2;
    } else {
        next.line2 = L"Keyboard";
        next.line3 = text;
    }
    // The tip points at the top centre of the key, in screen coordinates when a paint window
    // exists.
    POINT p{(r.left + r.right) / 2, r.top};
    if (manager_ && manager_->GetPaintWnd()) platform::ClientToScreen(manager_->GetPaintWnd(), &p);
    next.point = CPoint(p);
    next.shown = true;
    // The tip window is made lazily; if creation fails, the next hover tries again.
    if (!tipWindow_) {
        auto tips = std::make_unique<CKeyboardTips>();
        tips->LoadBKImage(L"img_tip_bk.png");
        if (tips->Create(manager_ ? manager_->GetPaintWnd() : nullptr)) tipWindow_ = std::move(tips);
    }
    if (auto* tips = static_cast<CKeyboardTips*>(tipWindow_.get())) {
        tips->SetAirBladderMsg(next.name.c_str(), next.line2.c_str(), next.line3.c_str(), p);
        // The window is only shown on the hidden-to-shown change; later calls just move it and
        // change its text.
        if (!tipState_.shown) tips->ShowTips(TRUE);
    }
    tipState_ = next;
}

void KeyboardCtrl::HideTip() {
    // Safe to call repeatedly: only the first call after a show hides the window.
    if (!tipState_.shown) return;
    tipState_.shown = false;
    if (tipWindow_) static_cast<CKeyboardTips*>(tipWindow_.get())->ShowTips(FALSE);
}

// --- Drawing ----------------------------------------------------------------------------

void KeyboardCtrl::PaintKeys(HDC dc, Gdiplus::Graphics& g, const CRect& cell) {
    // Item rectangles are relative to the picture; the cell is the control.
    const int ox = cell.left + offsetX_, oy = cell.top + offsetY_;
    // Without a mode, keys are drawn as filled boxes with shadowed names and icons; the keyboard
    // picture is not used.
    if (mode_ == kModeNone) {
        const int size = std::max(1, static_cast<int>(10 * scale_));
        const Gdiplus::Font font = MRender::MakeFont(manager_, size, fontStyle_);
        const Gdiplus::StringFormat format = MRender::MakeStringFormat(1, 4, false);
        g.SetTextRenderingHint(D::kTextClearTypeGridFit);
        for (const KEY_INFO* item : items_) {
            CRect r = item->rect;
            r.OffsetRect(ox, oy);
            CRect box = r;
            box.DeflateRect(1, 1);
            g.FillRectangle(D::Brush::Solid(kPlainKeyFill), D::RectF(box.ToDraw()));
            CRect textArea = r;
            // When a key has both an icon and a name, the bottom 20 pixels are kept for the icon.
            if (item->icon && !item->name.IsEmpty()) textArea.bottom -= 20;
            if (!item->name.IsEmpty()) {
                CRect shadow = textArea;
                shadow.OffsetRect(1, 1);
                g.DrawString(item->name, font, D::RectF(shadow.ToDraw()), format, D::Brush::Solid(kTextShadow));
                g.DrawString(item->name, font, D::RectF(textArea.ToDraw()), format, D::Brush::Solid(kTextWhite));
            }
            if (item->icon) {
                const int iw = item->iconWidth, ih = item->iconHeight;
                const int x = r.left + (r.Width() - iw) / 2;
                const int y = item->name.IsEmpty() ? r.top + (r.Height() - ih) / 2 : r.bottom - 20;
                g.DrawImage(*item->icon, D::Rect::FromXYWH(x, y, iw, ih), D::Rect(0, 0, iw, ih));
            }
        }
        return;
    }
    // The outline modes need the keyboard picture; without it no key is drawn.
    if (!picture_) return;
    for (const KEY_INFO* item : items_) {
        CRect r = item->rect;
        r.OffsetRect(ox, oy);
        // The veil goes down first, so the key's own outline and the rings are drawn over it.
        if (mode_ == kModeCustom || mode_ == kModeUserLight || mode_ == kModeMusic) PaintEditedVeil(g, *item, r);
        switch (mode_) {
        case kModeCustom:
            if (item->checked)
                MRender::DrawRoundRectange(g, r.left, r.top, r.Width(), r.Height(), 12, kCheckOutline, 2, false, 0);
            if (item->marked) g.DrawRectangle(D::Pen(kMarkOutline, 2), D::RectF(r.ToDraw()));
            PaintPointerLook(g, *item, r);
            break;
        case kModeUserLight:
            PaintOutline(dc, r, Opaque(item->colour));
            PaintPointerLook(g, *item, r);
            break;
        case kModeMusic:
            if (item->colour != 0) PaintOutline(dc, r, Opaque(item->colour));
            PaintPointerLook(g, *item, r);
            break;
        default:
            break;
        }
    }
}

// Blends a rounded outline of the given colour straight into the target's pixels, reusing the
// ring's coverage for each key size.
void KeyboardCtrl::PaintOutline(HDC dc, const CRect& r, Gdiplus::ARGB colour) {
    const int w = r.Width(), h = r.Height();
    // Sizes of 0x8000 or more would not fit the 16-bit halves of the cache key.
    if (!dc || !dc->GetImage() || w <= 0 || h <= 0 || w >= 0x8000 || h >= 0x8000) return;
    // Packs width and height into one key, e.g. a 40 x 30 key gives 0x0028001E.
    const std::uint32_t size = static_cast<std::uint32_t>(w) << 16 | static_cast<std::uint32_t>(h);
    auto it = rings_.find(size);
    if (it == rings_.end()) {
        // The ring in opaque white over nothing: each pixel's alpha is how much
        // of it the smoothed ring covers.
        D::Image ring(w + 2 * kOutlinePad, h + 2 * kOutlinePad);
        {
            D::Graphics rg(ring);
            rg.SetSmoothingMode(D::SmoothingMode::AntiAlias);
            MRender::DrawRoundRectange(rg, kOutlinePad, kOutlinePad, w, h, 12, 0xFFFFFFFF, 2, false, 0);
        }
        std::vector<RingPixel> pixels;
        for (int y = 0; y < ring.Height(); ++y) {
            const std::uint32_t* row = PixelRow(ring, y);
            for (int x = 0; x < ring.Width(); ++x)
                if (const std::uint8_t cover = row[x] >> 24)
                    pixels.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), cover});
        }
        // Only covered pixels are kept, each with its position in the padded ring image and its
        // coverage.
        it = rings_.emplace(size, std::move(pixels)).first;
    }
    // The colour over the view's pixels by the ring's coverage ("over" on
    // premultiplied pixels, two channels at a time), inside the cell the view
    // draws.
    D::Image& image = *dc->GetImage();
    const D::Rect bounds = dc->Bounds();
    std::uint32_t* bits = image.Bits();
    const std::ptrdiff_t stride = image.Stride() / 4;
    const int left = r.left - kOutlinePad, top = r.top - kOutlinePad;
    // A ring entirely outside the pass's bounds paints nothing.
    if (left >= bounds.right || top >= bounds.bottom || left + w + 2 * kOutlinePad <= bounds.left ||
        top + h + 2 * kOutlinePad <= bounds.top)
        return;
    // A ring wholly inside the bounds skips the per-pixel clip test.
    const bool inside = left >= bounds.left && top >= bounds.top && left + w + 2 * kOutlinePad <= bounds.right &&
                        top + h + 2 * kOutlinePad <= bounds.bottom;
    // Red and blue, then alpha and green, sit in alternate bytes, so each pair is blended in one
    // 32-bit value; each lane's sum stays at most 255 x 255 plus the rounding, under 65536, so no
    // lane carries into the next.
    const std::uint32_t srcRb = colour & 0xFF00FF, srcAg = (colour >> 8) & 0xFF00FF;
    for (const RingPixel& p : it->second) {
        const int x = left + p.x, y = top + p.y;
        if (!inside && (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)) continue;
        std::uint32_t& pixel = bits[y * stride + x];
        const std::uint32_t cover = p.cover, rest = 255 - cover;
        std::uint32_t rb = srcRb * cover + (pixel & 0xFF00FF) * rest;
        // Adding the high byte and 128 before the shift divides by 255 with rounding, e.g. 200 x
        // 255 = 51000 becomes (51000 + 199 + 128) >> 8 = 200.
        rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
        std::uint32_t ag = srcAg * cover + ((pixel >> 8) & 0xFF00FF) * rest;
        // Left unshifted, so the alpha and green results land back in their own bytes.
        ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
        pixel = rb | ag;
    }
}

void KeyboardCtrl::PaintPicture(Gdiplus::Graphics& g, int x, int y) {
    if (!picture_) return;
    // A zero width or height falls back to the picture's own size.
    g.DrawImage(*picture_, D::Rect::FromXYWH(x, y, pictureW_ > 0 ? pictureW_ : picture_->Width(),
                                            pictureH_ > 0 ? pictureH_ : picture_->Height()),
                D::Rect(0, 0, picture_->Width(), picture_->Height()));
}

// Returns false when the normal cell path must draw instead; callers hold itemLock_.
bool KeyboardCtrl::DrawLive(HDC target) {
    D::Image* under = target ? target->GetImage() : nullptr;
    const int w = rect_.Width(), h = rect_.Height();
    if (!under || !picture_ || w <= 0 || h <= 0) return false;
    // The cache is only valid for the same picture, rectangle, offsets and picture size it was
    // made with.
    const bool placed = liveBase_ && livePicture_ == picture_.get() && liveRect_ == rect_ &&
                        liveOffsetX_ == offsetX_ && liveOffsetY_ == offsetY_ && livePictureW_ == pictureW_ &&
                        livePictureH_ == pictureH_;
    // What lies under the view is only there where this pass draws: outside
    // its clip the window's frame still holds the view's last picture.
    const D::Rect pass = target->Bounds();
    const bool wholeView = pass.left <= rect_.left && pass.top <= rect_.top && pass.right >= rect_.right &&
                           pass.bottom >= rect_.bottom;
    // A partial pass with no valid cache cannot rebuild one, because what lies outside the clip is
    // not the background.
    if (!wholeView && !placed) return false;
    // A full pass rebuilds when the layout changed or the pixels under the view differ from those
    // saved with the cache.
    if (wholeView && !(placed && SamePixels(*under, rect_.left, rect_.top, w, h, *liveUnder_))) {
        liveUnder_ = std::make_unique<D::Image>(w, h);
        liveBase_ = std::make_unique<D::Image>(w, h);
        // liveUnder_ keeps the bare background for the next comparison; liveBase_ gets the same
        // background with the picture drawn over it.
        D::Dc underDc(liveUnder_.get()), baseDc(liveBase_.get());
        D::BitBlt(underDc, 0, 0, w, h, *target, rect_.left, rect_.top);
        D::BitBlt(baseDc, 0, 0, w, h, *target, rect_.left, rect_.top);
        D::Graphics bg(baseDc);
        PaintPicture(bg, offsetX_, offsetY_);
        livePicture_ = picture_.get();
        liveRect_ = rect_;
        liveOffsetX_ = offsetX_;
        liveOffsetY_ = offsetY_;
        livePictureW_ = pictureW_;
        livePictureH_ = pictureH_;
    }
    // Straight into the window's frame: the next pass draws the view again
    // (the colours change every frame), so no cell of its own is kept.
    const D::Dc baseDc(liveBase_.get());
    D::BitBlt(*target, rect_.left, rect_.top, w, h, baseDc, 0, 0);
    D::Graphics g(*target);
    g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
    PaintKeys(target, g, rect_);
    // The view is fully drawn, so the cell path will not rebuild on the next non-live pass until
    // invalidated.
    update_ = FALSE;
    return true;
}

void KeyboardCtrl::DropLiveBase() {
    liveBase_.reset();
    liveUnder_.reset();
    livePicture_ = nullptr;
}

// Both the ring coverage and the live composition are rebuilt on demand after this.
void KeyboardCtrl::ReleaseCaches() {
    {
        std::lock_guard lock(itemLock_);
        rings_.clear();
        DropLiveBase();
    }
    MControl::ReleaseCaches();
}

void KeyboardCtrl::PaintEditedVeil(Gdiplus::Graphics& g, const KEY_INFO& item, const CRect& r) {
    // Only the edited key gets the veil.
    if (item.index != selected_) return;
    // The corners of the key's own outlines, with no pen of its own.
    MRender::DrawRoundRectange(g, r.left, r.top, r.Width(), r.Height(), 12, Gdiplus::Color(0), 1, true, kEditedVeil);
}

void KeyboardCtrl::PaintPointerLook(Gdiplus::Graphics& g, const KEY_INFO& item, const CRect& r) {
    // The edited ring wins over the hover ring when the pointer is on the edited key.
    if (item.index == selected_) {
        // Outside the key, so an outline of the key's own (its function, its
        // colour) stays visible inside the ring.
        CRect ring = r;
        ring.InflateRect(kEditedOutset, kEditedOutset);
        MRender::DrawRoundRectange(g, ring.left, ring.top, ring.Width(), ring.Height(), 14, kEditedOutline,
                                   kEditedWidth, false, 0);
    } else if (item.index == hovered_) {
        CRect ring = r;
        // The hover ring sits two pixels out with a thinner pen, between the key's own outline and
        // where the edited ring would be.
        ring.InflateRect(2, 2);
        MRender::DrawRoundRectange(g, ring.left, ring.top, ring.Width(), ring.Height(), 13, kHoverOutline, kHoverWidth,
                                   false, 0);
    }
}

void KeyboardCtrl::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    // Live colours redraw the view every frame: the picture is composed once
    // and the view is drawn from it straight into the frame.
    if (mode_ == kModeMusic) {
        std::lock_guard lock(itemLock_);
        // A live draw that fails, such as a partial pass with no cache, falls through to the
        // cached cell.
        if (DrawLive(hdc)) return;
    }
    if (!update_) {
        std::lock_guard lock(itemLock_);
        // update_ is false after an invalidation: the single cell is drawn again with the picture,
        // except in the no-mode layout, and the keys.
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC cellDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
            if (mode_ != kModeNone) PaintPicture(g, cell.left + offsetX_, cell.top + offsetY_);
            PaintKeys(cellDC, g, cell);
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
    // The band rectangle is drawn over the copied cell, so moving it never rebuilds the cell.
    if (mode_ == kModeUserLight && bandRunning_) {
        D::Graphics g(*hdc);
        g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
        const CRect band = Normalised(bandStart_, bandLast_);
        g.DrawRectangle(D::Pen(kBandPen, 2, D::DashStyle::Dot), D::RectF(band.ToDraw()));
    }
}

// The factory's a argument becomes the visible flag.
TESSELUI_REGISTER_CONTROL(L"KeyboardCtrl", [](const ControlFactory::Args& a) -> MControl* {
    return new KeyboardCtrl(a.parent, a.id, a.rect, a.a);
});

}  // namespace TesselUI
