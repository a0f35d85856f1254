/*
 * A panel control that creates child controls and areas through a factory, can host a vertical and
 * a horizontal scroll bar, and maps mouse points and repaint rectangles between panel space and
 * scrolled content space. Scroll bars come from a process-wide factory installed with
 * SetScrollBarFactory, and each bar is added as a child with id 1 or 2, the ids that
 * MControl::ChildPoint leaves unshifted. The virtual width and height decide whether the bars
 * show, how large the scroll offsets are, and whether the base class draws the children. A child's
 * redraw request grows to cover later children that overlap it, is shifted back by the scroll
 * offset, and is then invalidated.
 */
#include "MPanel.h"

#include "ControlFactory.h"
#include "PaintManager.h"

namespace TesselUI {
namespace {

// Starts out as an empty factory, so panels built before one is installed get no scroll bars.
MPanel::ScrollBarFactory& BarFactory() {
    static MPanel::ScrollBarFactory factory;
    return factory;
}

}  // namespace

void MPanel::SetScrollBarFactory(ScrollBarFactory factory) { BarFactory() = std::move(factory); }

MPanel::MPanel(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled) {
    if (BarFactory()) {
        vscroll_ = BarFactory()(this, 1, CRect(rect.right - kScrollThickness, rect.top, rect.right, rect.bottom), true);
        hscroll_ = BarFactory()(this, 2, CRect(rect.left, rect.bottom - kScrollThickness, rect.right, rect.bottom), false);
        if (vscroll_) AddChild(vscroll_, 1);
        if (hscroll_) AddChild(hscroll_, 1);
        // Places both bars at once and sets their visibility and range from the current virtual
        // sizes.
        LayoutScrollBars();
    }
}

MPanel::~MPanel() = default;

MControl* MPanel::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int a, int b) {
    return CreateControl(0, this, className, id, rect, title, a, b);
}

MControl* MPanel::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int a, int b) {
    return CreateControl(1, this, className, id, rect, title, a, b);
}

MControl* MPanel::CreateControl(UINT kind, MObject* parent, const wchar_t* className, UINT id, CRect rect,
                                const wchar_t* title, int a, int b) {
    // A failed creation returns nullptr and adds nothing. A created control is given this panel's
    // manager before it joins the list.
    MControl* c = ControlFactory::Create(ControlFactory::Panel, parent, className, id, rect, title, a, b);
    if (!c) return nullptr;
    if (manager_) c->SetManager(manager_);
    AddChild(c, kind);
    return c;
}

// Content scrolls only when scrolling is enabled and at least one virtual size exceeds the panel's
// matching size.
bool MPanel::ContentScrolls() const {
    return enableScroll_ && (virtualHeight_ > rect_.Height() || virtualWidth_ > rect_.Width());
}

void MPanel::DrawSubControls(HDC& hdc, CRect update) {
    if (!ContentScrolls()) {
        MControl::DrawSubControls(hdc, update);
        return;
    }
    // With scrolled content the subclass draws its items; the bars are still ours.
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if ((c == vscroll_ || c == hscroll_) && c->IsVisible()) c->Draw(hdc, update);
}

void MPanel::LayoutScrollBars() {
    if (vscroll_) {
        vscroll_->SetRect(CRect(rect_.right - kScrollThickness, rect_.top, rect_.right, rect_.bottom));
        // A bar shows only when the virtual size is strictly larger than the panel. Its range is
        // the full virtual size.
        vscroll_->SetVisible(rect_.Height() < virtualHeight_ ? TRUE : FALSE);
        vscroll_->SetScrollRange(virtualHeight_);
    }
    if (hscroll_) {
        hscroll_->SetRect(CRect(rect_.left, rect_.bottom - kScrollThickness, rect_.right, rect_.bottom));
        hscroll_->SetVisible(rect_.Width() < virtualWidth_ ? TRUE : FALSE);
        hscroll_->SetScrollRange(virtualWidth_);
    }
}

void MPanel::SetControlRect(CRect rect) {
    rect_ = rect;
    // A new rectangle resets both virtual sizes to 0, so the layout that follows hides both bars.
    virtualHeight_ = 0;
    virtualWidth_ = 0;
    LayoutScrollBars();
}

int MPanel::GetScrollOffsetY() const {
    if (!enableScroll_ || virtualHeight_ <= rect_.Height() || !vscroll_) return 0;
    const int range = vscroll_->GetScrollRange();
    if (range == 0) return 0;
    // Maps the bar position onto the hidden extent, which is the virtual height minus the panel
    // height. With a height of 200, a virtual height of 600, a range of 600 and a position of 300,
    // the offset is 400*300/600 = 200.
    return (rect_.top + virtualHeight_ - rect_.bottom) * vscroll_->GetScrollPos() / range;
}

int MPanel::GetScrollOffsetX() const {
    if (!enableScroll_ || virtualWidth_ <= rect_.Width() || !hscroll_) return 0;
    const int range = hscroll_->GetScrollRange();
    if (range == 0) return 0;
    return (rect_.left + virtualWidth_ - rect_.right) * hscroll_->GetScrollPos() / range;
}

// Adds the current offsets so a panel-space point becomes a content-space point. MControl calls
// this before routing, so content children are hit where they are drawn.
void MPanel::OnMousePointChange(CPoint& point) {
    point.x += GetScrollOffsetX();
    point.y += GetScrollOffsetY();
}

// Direction 1 moves down by one line step (at least 1), and any other value moves up. The position
// stays within 0..range. The method returns TRUE even when the position does not move, so the
// wheel is not passed on to the children.
BOOL MPanel::OnControlScroll(int, UINT direction, CPoint) {
    if (!enableScroll_ || virtualHeight_ < rect_.Height() || !vscroll_) return FALSE;
    const int range = vscroll_->GetScrollRange();
    const int old = vscroll_->GetScrollPos();
    const int step = std::max(vscroll_->GetScrollLineStep(), 1);
    const int next = std::clamp(direction == 1 ? old + step : old - step, 0, range);
    if (next != old) {
        vscroll_->SetScrollPos(next);
        UpdateControl(TRUE, FALSE);
        vscroll_->UpdateControl(TRUE, FALSE);
    }
    return TRUE;
}

// Only direct children whose state differs are changed, and each visible one is redrawn.
void MPanel::SetControlEnabled(BOOL enabled) {
    enabled_ = enabled;
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_) {
        if ((c->IsEnabled() != 0) == (enabled != 0)) continue;
        c->SetControlEnabled(enabled);
        if (c->IsVisible()) c->UpdateControl(TRUE, FALSE);
    }
}

void MPanel::SetControlVisible(BOOL visible) {
    visible_ = visible;
    SetControlWndVisible(visible);
}

// The first child that takes the message stops the walk, and the result is then 1.
LRESULT MPanel::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if (c->OnWindowMessage(msg, w, l)) return 1;
    return 0;
}

LRESULT MPanel::OnBaseMessage(UINT id, UINT code, WPARAM w, LPARAM l) { return OnMessage(id, code, w, l); }

LRESULT MPanel::OnMessage(UINT id, UINT code, WPARAM w, LPARAM l) {
    return parent_ ? parent_->OnBaseMessage(id, code, w, l) : 0;
}

// Children after the requester in the list draw over it. Each visible one that meets the dirty
// rectangle has its flag cleared and widens the rectangle, so later children that overlap the
// widened area are caught as well. With no requester every child is checked. The rectangle is then
// moved from content space to panel space before it is invalidated.
LRESULT MPanel::OnControlUpdate(CRect rect, BOOL update, MControl* control) {
    CRect dirty = rect;
    {
        std::lock_guard lock(controlLock_);
        bool after = control == nullptr;
        for (MControl* c : controls_) {
            if (c == control) {
                if (update) c->SetUpdate(FALSE, 0);
                after = true;
                continue;
            }
            if (after && c->IsVisible() && c->GetRect().Intersects(dirty)) {
                c->SetUpdate(FALSE, 0);
                dirty.UnionRect(dirty, c->GetRect());
            }
        }
    }
    dirty.OffsetRect(-GetScrollOffsetX(), -GetScrollOffsetY());
    // A child's request repaints the child and what lies over it, not the whole
    // panel: a page-sized panel around a view that streams live colours would
    // otherwise be composed again every frame. A request that names no child
    // covers the panel.
    if (!control) dirty.UnionRect(dirty, rect_);
    InvalidateRect(&dirty, FALSE);
    return 0;
}

}  // namespace TesselUI
