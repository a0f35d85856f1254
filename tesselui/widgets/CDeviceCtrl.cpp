/*
 * Keeps a list of heap-allocated DeviceItem records guarded by itemLock_ and draws the connected
 * and known ones as stacked rows. AddDevice appends records, SetDeviceState and ResetAllState
 * change their states and keep connectCount_ in step, and ClearList frees them all; each takes the
 * lock before touching items_ and asks for a redraw only after releasing it. DrawControl stores
 * each drawn row's rect in its item, OnControlMouseMove hit-tests those rects to set hovered_, and
 * a left press makes the hovered row current and reports its index to the parent.
 */
#include "CDeviceCtrl.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {
namespace D = platform::draw;

namespace {
// Corner size handed to MRender::DrawSkinCell for every row background.
constexpr int kRowCorner = 12;
constexpr Gdiplus::ARGB kKnownText = 0xFF808080;
}  // namespace

CDeviceCtrl::CDeviceCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {}

// The control owns every item; the lock keeps a concurrent call from walking items_ while they are
// freed.
CDeviceCtrl::~CDeviceCtrl() {
    std::lock_guard lock(itemLock_);
    for (DeviceItem* item : items_) delete item;
}

// A record added with shown false starts hidden and is neither drawn nor hit-tested until
// SetDeviceState gives it another state; the lock is held only for the append.
void CDeviceCtrl::AddDevice(const CString& name, int value1, int value2, int type, bool shown) {
    auto* item = new DeviceItem;
    item->name = name;
    item->value1 = value1;
    item->value2 = value2;
    item->type = type;
    item->shown = shown;
    item->state = shown ? kStateKnown : kStateHidden;
    std::lock_guard lock(itemLock_);
    items_.push_back(item);
}

// Counts connected items from scratch; callers already hold itemLock_. While the count is zero
// DrawControl paints nothing and GetCurDeviceType returns 0.
void CDeviceCtrl::Recount() {
    connectCount_ = 0;
    for (const DeviceItem* item : items_)
        if (item->state == kStateConnected) ++connectCount_;
}

// Only the first item of the given type changes, and a nonzero state also makes it current: with
// types {3, 5, 5}, SetDeviceState(5, 2) changes index 1 alone and sets current_ to 1.
void CDeviceCtrl::SetDeviceState(int type, int state) {
    {
        std::lock_guard lock(itemLock_);
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i]->type != type) continue;
            items_[i]->state = state;
            if (state != 0) current_ = static_cast<int>(i);
            break;
        }
        Recount();
    }
    // The redraw is asked for after the lock is released; DrawControl takes itemLock_ itself when
    // it rebuilds.
    RedrawIfVisible();
}

// Every item goes hidden, including those added as known, so nothing is drawn until states are set
// again; current_ is kept, but the zero count makes GetCurDeviceType return 0.
void CDeviceCtrl::ResetAllState() {
    {
        std::lock_guard lock(itemLock_);
        for (DeviceItem* item : items_) item->state = kStateHidden;
        connectCount_ = 0;
    }
    RedrawIfVisible();
}

// hovered_ and current_ go back to -1 so no stored index outlives the freed items.
void CDeviceCtrl::ClearList() {
    {
        std::lock_guard lock(itemLock_);
        for (DeviceItem* item : items_) delete item;
        items_.clear();
        connectCount_ = 0;
        hovered_ = -1;
        current_ = -1;
    }
    RedrawIfVisible();
}

// Returns 0 when no item is current, the index is out of range, or no item is connected.
int CDeviceCtrl::GetCurDeviceType() {
    std::lock_guard lock(itemLock_);
    if (current_ < 0 || current_ >= static_cast<int>(items_.size()) || connectCount_ == 0) return 0;
    return items_[current_]->type;
}

// Each item is copied by value under the lock, so the caller's snapshot is unaffected by later
// state changes or ClearList.
std::vector<DeviceItem> CDeviceCtrl::GetItems() {
    std::lock_guard lock(itemLock_);
    std::vector<DeviceItem> out;
    for (const DeviceItem* item : items_) out.push_back(*item);
    return out;
}

void CDeviceCtrl::DrawControl(HDC& hdc, CRect) {
    if (!hdc || rect_.IsRectEmpty()) return;
    // The cell is rebuilt only when update_ is clear; otherwise the cached image is copied as it
    // stands.
    if (!update_) {
        std::lock_guard lock(itemLock_);
        MRender::RebuildStateCells(*this, hdc, 1, [this](HDC, Gdiplus::Graphics& g, const CRect& cell, int) {
            if (connectCount_ == 0) return;
            g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
            g.SetTextRenderingHint(renderingHint_);
            const Gdiplus::Font font = MRender::MakeFont(manager_, fontSize_, fontStyle_);
            Gdiplus::StringFormat format = MRender::MakeStringFormat(1, 4, false);
            format.flags = D::kStringFormatNoWrap | D::kStringFormatMeasureTrailingSpaces;
            // Rows start at the control's top and each drawn item moves the next one down by
            // kRowPitch.
            CRect row(0, 0, rect_.Width(), kRowHeight);
            // Connected devices stand on top; known but unconnected ones follow, greyed.
            for (int pass = 0; pass < 2; ++pass) {
                const int state = pass == 0 ? kStateConnected : kStateKnown;
                // Connected rows use skin cell 1, known rows cell 0.
                const int skinCell = pass == 0 ? 1 : 0;
                const Gdiplus::ARGB colour = pass == 0 ? textColour_.GetValue() : kKnownText;
                for (DeviceItem* item : items_) {
                    if (item->state != state) continue;
                    // The stored rect is relative to the control and follows drawing order: two
                    // connected items and one known item get tops 0, kRowPitch and 2 * kRowPitch.
                    item->rect = row;
                    CRect dest = row;
                    dest.OffsetRect(cell.left, cell.top);
                    MRender::DrawSkinCell(g, image_, imageCellWidth_, imageHeight_, skinCell, dest, kRowCorner);
                    g.DrawString(item->name, font, D::RectF(dest.ToDraw()), format, D::Brush::Solid(colour));
                    row.OffsetRect(0, kRowPitch);
                }
            }
        });
    }
    MRender::CopyStateCell(*this, hdc, 0);
}

// The previously hovered row is tested first, so moves inside one row cost a single test;
// otherwise the items are scanned for the stored rect under the point. Returns TRUE only while the
// pointer is inside the control.
BOOL CDeviceCtrl::OnControlMouseMove(UINT, CPoint point) {
    if (!enabled_) return FALSE;
    const int before = hovered_;
    if (!rect_.PtInRect(point)) {
        hovered_ = -1;
        SetCursorEx(L"arrow");
    } else {
        std::lock_guard lock(itemLock_);
        if (hovered_ >= 0 && hovered_ < static_cast<int>(items_.size())) {
            CRect r = items_[hovered_]->rect;
            r.OffsetRect(rect_.left, rect_.top);
            if (r.PtInRect(point)) {
                SetCursorEx(L"hand");
                return TRUE;
            }
            hovered_ = -1;
            SetCursorEx(L"arrow");
        }
        for (size_t i = 0; i < items_.size(); ++i) {
            // Hidden items are not drawn, so their stored rects do not mark a row on screen.
            if (items_[i]->state == kStateHidden) continue;
            CRect r = items_[i]->rect;
            r.OffsetRect(rect_.left, rect_.top);
            if (r.PtInRect(point)) {
                hovered_ = static_cast<int>(i);
                break;
            }
        }
    }
    // Repaints only when the hovered row actually changed.
    if (hovered_ != before) UpdateControl(TRUE, FALSE);
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

// The press uses hovered_ as left by the last move rather than a fresh hit test; the chosen index
// goes to the parent in WPARAM.
BOOL CDeviceCtrl::OnControlLButtonDown(UINT, CPoint point) {
    if (!enabled_ || !rect_.PtInRect(point) || hovered_ < 0) return FALSE;
    current_ = hovered_;
    SendMessageW(kNotifyPress, static_cast<WPARAM>(current_), 0);
    return TRUE;
}

// The factory's a.a and a.b arguments become the visible and enabled flags.
TESSELUI_REGISTER_CONTROL(L"CDeviceCtrl", [](const ControlFactory::Args& a) -> MControl* {
    return new CDeviceCtrl(a.parent, a.id, a.rect, a.a, a.b);
});

}  // namespace TesselUI
