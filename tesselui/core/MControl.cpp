// The control tree: drawing order, redraw requests, and mouse, keyboard and timer
// routing down the tree.
#include "MControl.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace {

// Every live control with a serial number, so that work carried over to the
// window's thread can tell that its control is still there (and not a new one
// made at the same address).
struct LiveControls {
    std::mutex mutex;
    // Maps each constructed, not yet destroyed control to the serial it got at construction. A
    // later control at a reused address gets a new serial, so an old (address, serial) pair no
    // longer matches.
    std::unordered_map<const MControl*, std::uint64_t> serials;
    // Incremented before use, so the first serial is 1 and 0 never names a registered control.
    // SerialOf returns 0 for an unknown control, and StillLive can then never succeed for it.
    std::uint64_t next = 0;
};

LiveControls& Live() {
    static auto* live = new LiveControls;  // outlives static destructors
    return *live;
}

std::uint64_t SerialOf(const MControl* c) {
    std::lock_guard lock(Live().mutex);
    auto it = Live().serials.find(c);
    return it == Live().serials.end() ? 0 : it->second;
}

// True only while the very control seen when the serial was taken still exists. Both the address
// and the serial must match, so a control that was deleted and replaced at the same address fails.
bool StillLive(const MControl* c, std::uint64_t serial) {
    std::lock_guard lock(Live().mutex);
    auto it = Live().serials.find(c);
    return it != Live().serials.end() && it->second == serial;
}

}  // namespace

// Registers the new control under the next serial. The control counts as live from here until its
// destructor erases it.
MControl::MControl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : parent_(parent), id_(id), rect_(rect), visible_(visible ? TRUE : FALSE), enabled_(enabled ? TRUE : FALSE) {
    std::lock_guard lock(Live().mutex);
    Live().serials[this] = ++Live().next;
}

// Reports only whether the address is registered now. Unlike StillLive, it cannot tell a
// replacement control at the same address from the original.
bool MControl::IsLiveControl(const MControl* control) {
    std::lock_guard lock(Live().mutex);
    return Live().serials.count(control) != 0;
}

// Runs the work at once when there is no manager or the caller is already on the window's thread.
// Otherwise the wrapper reads work and ran by reference, so it must run before this call returns.
// The result is TRUE only if the hand-over succeeded and the control was still live when the
// wrapper ran.
BOOL MControl::RunOnWindowThread(std::function<void()> work) {
    if (!work) return FALSE;
    if (!manager_ || manager_->IsWindowThread()) {
        work();
        return TRUE;
    }
    // The serial is taken before the hand-over so the wrapper can detect that this control was
    // destroyed before it ran, even if a new control now sits at the same address.
    const std::uint64_t serial = SerialOf(this);
    bool ran = false;
    const BOOL sent = manager_->RunOnWindowThread([this, serial, &work, &ran] {
        if (!StillLive(this, serial)) return;
        work();
        ran = true;
    });
    return sent && ran ? TRUE : FALSE;
}

// Unlike RunOnWindowThread, this moves the work into the wrapper, so the work may run after the
// caller returns. It is dropped if the control was destroyed in the meantime. With no manager the
// work runs at once, but a caller already on the window's thread still goes through the posted
// wrapper.
BOOL MControl::PostToWindowThread(std::function<void()> work) {
    if (!work) return FALSE;
    if (!manager_) {
        work();
        return TRUE;
    }
    const std::uint64_t serial = SerialOf(this);
    return manager_->PostToWindowThread([this, serial, work = std::move(work)] {
        if (StillLive(this, serial)) work();
    });
}

MControl::~MControl() {
    {
        // Unregistering first makes any wrapper still queued for this control skip its work.
        std::lock_guard lock(Live().mutex);
        Live().serials.erase(this);
    }
    // A control its owner deletes must not stay registered for ticks or timers.
    if (manager_ && PaintManager::IsLiveManager(manager_)) {
        manager_->DeleteFSTimer(this);
        manager_->KillTimer(this);
        manager_->ForgetPendingUpdates(this);
    }
    // Children are deleted only after this control's own timers and pending updates have been
    // dropped.
    RemoveAllControl();
    delete memDC_.bitmap;
    delete animateDC_.bitmap;
}

// A hidden control is never hit, whatever its rectangle.
BOOL MControl::PtInRect(CPoint point) {
    if (!visible_) return FALSE;
    return rect_.PtInRect(point) ? TRUE : FALSE;
}

// Children draw in list order, so a later child paints over an earlier one. ButtonDown's hit test
// keeps the last match, which follows the same order.
void MControl::DrawSubControls(HDC& hdc, CRect update) {
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if (c->IsVisible()) c->Draw(hdc, update);
}

// Sets the flag on this control and, recursively, on each child whose rectangle meets this
// control's. A child lying fully outside keeps its old flag.
void MControl::SetUpdate(BOOL current, DWORD colour) {
    update_ = current;
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if (c->GetRect().Intersects(rect_)) c->SetUpdate(current, colour);
}

// Gaining focus changes only this control. Losing focus clears it down every branch that holds it,
// so no descendant stays focused under an unfocused parent.
void MControl::SetControlFocus(BOOL focus) {
    focused_ = focus;
    if (!focus) {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_)
            if (c->IsFocused()) c->SetControlFocus(FALSE);
    }
}

// Changes the cursor only when a cursor has been set and the point lies inside the control.
// Otherwise it returns FALSE and leaves the cursor as it is.
BOOL MControl::OnControlSetCursor(UINT, CPoint point) {
    if (cursor_ && rect_.PtInRect(point)) {
        platform::SetCursor(cursor_);
        return TRUE;
    }
    return FALSE;
}

// With no accelerator set (0) this never matches. The modifiers must match exactly, so holding an
// extra modifier fails.
BOOL MControl::OnControlKeyDown(UINT key, UINT, UINT modifiers) {
    return (accelKey_ != 0 && key == accelKey_ && modifiers == accelModifiers_) ? TRUE : FALSE;
}

// With no rectangle given, the control's whole rectangle is invalidated. Nothing happens before a
// manager is set.
void MControl::InvalidateRect(const RECT* rect, BOOL erase) {
    if (!manager_) return;
    manager_->InvalidateRect(rect ? CRect(*rect) : rect_, erase);
}

// Asks the parent to repaint the union of the old and new rectangles, so both the vacated area and
// the newly covered area repaint. Moving (0,0,10,10) to (5,0,15,10) asks for (0,0,15,10). A hidden
// or parentless control only changes its rectangle.
void MControl::SetRect(CRect rect) {
    const CRect old = rect_;
    SetControlRect(rect);
    if (visible_ && parent_) {
        CRect u;
        u.UnionRect(old, rect_);
        parent_->OnControlUpdate(u, TRUE, this);
    }
}

// Does nothing when the state is unchanged, with any nonzero value counting as on. Otherwise a
// still-live manager is told through RefreshMTimerPark.
void MControl::SetRunTimer(BOOL on) {
    if ((on != 0) == (runTimer_ != 0)) return;
    runTimer_ = on ? TRUE : FALSE;
    if (manager_ && PaintManager::IsLiveManager(manager_)) manager_->RefreshMTimerPark();
}

// Visibility also goes through the manager's RefreshMTimerPark, as in SetRunTimer, since OnTimer
// skips hidden children.
void MControl::SetVisible(BOOL visible) {
    if ((visible != 0) == (visible_ != 0)) return;
    SetControlVisible(visible ? TRUE : FALSE);
    if (manager_ && PaintManager::IsLiveManager(manager_)) manager_->RefreshMTimerPark();
    // Hiding asks too: what lay under the control must be painted again.
    if (parent_) parent_->OnControlUpdate(rect_, TRUE, this);
}

// Same as SetVisible(visible), except that the parent is asked to repaint only when redraw is
// nonzero.
void MControl::SetVisible(BOOL visible, BOOL redraw) {
    if ((visible != 0) == (visible_ != 0)) return;
    SetControlVisible(visible ? TRUE : FALSE);
    if (manager_ && PaintManager::IsLiveManager(manager_)) manager_->RefreshMTimerPark();
    if (redraw && parent_) parent_->OnControlUpdate(rect_, TRUE, this);
}

// Walks up through the parent controls. A hidden one makes the answer FALSE, while reaching an
// MDialog or any parent that is not an MControl makes it TRUE. A control with no parent counts as
// not shown, and this control's own visibility is not checked.
BOOL MControl::IsParentVisible() {
    MObject* p = parent_;
    if (!p) return FALSE;
    while (p) {
        if (p->IsClass(L"MDialog")) return TRUE;
        auto* c = dynamic_cast<MControl*>(p);
        if (!c) return TRUE;  // another kind of owner (a menu window) counts as shown
        if (!c->IsVisible()) return FALSE;
        p = c->GetParantObject();
    }
    return TRUE;
}

// Redraws with rebuild only when visible. A hidden control just takes the new state.
void MControl::SetEnabled(BOOL enabled) {
    if ((enabled != 0) == (enabled_ != 0)) return;
    SetControlEnabled(enabled ? TRUE : FALSE);
    if (visible_) UpdateControl(TRUE, FALSE);
}

// The manager is stored before InitControl runs, so the hook can already use it.
void MControl::SetManager(PaintManager* manager) {
    manager_ = manager;
    InitControl(manager);
}

// Searches depth-first: each direct child is checked, then its subtree, before the next child. All
// of controls_ is searched before any area, and the first match wins, so with duplicate ids the
// earlier control is returned.
MControl* MControl::GetControl(UINT id) {
    {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_) {
            if (c->GetControlID() == id) return c;
            if (MControl* found = c->GetControl(id)) return found;
        }
    }
    std::lock_guard lock(areaLock_);
    for (MControl* c : areas_) {
        if (c->GetControlID() == id) return c;
        if (MControl* found = c->GetControl(id)) return found;
    }
    return nullptr;
}

// Only a direct child in controls_ can be removed. An area or a grandchild gives FALSE and is not
// deleted. Capture, manager focus and timers are cleared before the delete, so none of them keeps
// pointing at the freed control.
BOOL MControl::RemoveControl(MControl* control) {
    if (!control) return FALSE;
    {
        std::lock_guard lock(controlLock_);
        auto it = std::find(controls_.begin(), controls_.end(), control);
        if (it == controls_.end()) return FALSE;
        controls_.erase(it);
        if (capture_ == control) capture_ = nullptr;
    }
    if (manager_) {
        if (manager_->GetFocusControl() == control) manager_->SetFocusControl(nullptr);
        manager_->KillTimer(control);
        manager_->DeleteFSTimer(control);
    }
    delete control;
    return TRUE;
}

// Both lists are emptied under their locks, and the children are deleted afterwards outside the
// locks. Each child's destructor then runs its own cleanup without this control's locks held.
void MControl::RemoveAllControl() {
    std::vector<MControl*> doomed;
    {
        std::lock_guard lock(controlLock_);
        doomed.swap(controls_);
        capture_ = nullptr;
    }
    {
        std::lock_guard lock(areaLock_);
        doomed.insert(doomed.end(), areas_.begin(), areas_.end());
        areas_.clear();
    }
    for (MControl* c : doomed) {
        if (manager_) {
            if (manager_->GetFocusControl() == c) manager_->SetFocusControl(nullptr);
            manager_->KillTimer(c);
            manager_->DeleteFSTimer(c);
        }
        delete c;
    }
}

// Kind 0 adds an area, which Draw paints before the control. Kind 1 adds a child control, and any
// other kind adds nothing. Once added, the child is deleted by this control in RemoveControl or
// RemoveAllControl.
void MControl::AddChild(MControl* child, UINT kind) {
    if (!child) return;
    if (kind == 0) {
        std::lock_guard lock(areaLock_);
        areas_.push_back(child);
    } else if (kind == 1) {
        std::lock_guard lock(controlLock_);
        controls_.push_back(child);
    }
}

void MControl::UpdateControl(BOOL rebuild, BOOL force) {
    // From another thread (the worker) the request is carried over: the flags it
    // sets and the rectangle it reads belong to the window's thread.
    if (manager_ && !manager_->IsWindowThread()) {
        manager_->RequestUpdate(this, PaintManager::PendingKind::Whole, CRect(), rebuild, force);
        return;
    }
    // force lets a hidden control still ask its parent to repaint. Without a parent nothing
    // happens.
    if ((visible_ || force) && parent_) parent_->OnControlUpdate(rect_, rebuild, this);
}

// Same as the whole-control form, but for a rectangle the caller chooses. Off the window's thread,
// the rectangle travels with the request.
void MControl::UpdateControl(CRect rect, BOOL rebuild, BOOL force) {
    if (manager_ && !manager_->IsWindowThread()) {
        manager_->RequestUpdate(this, PaintManager::PendingKind::Rect, rect, rebuild, force);
        return;
    }
    if ((visible_ || force) && parent_) parent_->OnControlUpdate(rect, rebuild, this);
}

void MControl::UpdateChangedArea() {
    if (manager_ && !manager_->IsWindowThread()) {
        manager_->RequestUpdate(this, PaintManager::PendingKind::Changed, CRect(), TRUE, FALSE);
        return;
    }
    // The changed area is computed only on the window's thread. An empty area asks for nothing.
    const CRect area = ChangedArea();
    if (!area.IsRectEmpty()) UpdateControl(area, TRUE, FALSE);
}

void MControl::UpdateAControl(BOOL immediate, BOOL force) {
    // A non-immediate update sets animate_ and an immediate one clears it. The repaint is then
    // requested without rebuild.
    animate_ = immediate ? FALSE : TRUE;
    UpdateControl(FALSE, force);
}

LRESULT MControl::SendMessageW(UINT code, WPARAM w, LPARAM l) {
    // Notifications go to the parent, tagged with this control's id. With no parent the result is
    // 0.
    return parent_ ? parent_->OnBaseMessage(id_, code, w, l) : 0;
}

void MControl::SetTooltip(const CString& text, CRect rect) {
    if (!manager_) return;
    manager_->SetTooltip(text.c_str(), rect);
    // Records this control's id as the tooltip owner, which OnMouseMove compares against to avoid
    // setting the same tooltip again.
    manager_->SetTooltipCtrlID(static_cast<int>(id_));
}

void MControl::ClearTooltip() {
    if (manager_) manager_->ClearTooltip();
}

// Looks the name up in a fixed table. An unknown name leaves the current cursor unchanged, and the
// result is 0 in every case.
int MControl::SetCursorEx(const wchar_t* name) {
    if (!name) return 0;
    static const struct {
        const wchar_t* name;
        std::uintptr_t id;
    } kCursors[] = {
        {L"arrow", platform::IDC_ARROW}, {L"wait", platform::IDC_WAIT},     {L"cross", platform::IDC_CROSS},
        {L"sizewe", platform::IDC_SIZEWE}, {L"sizens", platform::IDC_SIZENS}, {L"hand", platform::IDC_HAND},
        {L"help", platform::IDC_HELP},
    };
    for (const auto& c : kCursors)
        if (std::wstring(name) == c.name) cursor_ = platform::LoadCursorW(nullptr, c.id);
    return 0;
}

BOOL MControl::AddMTimer() { return manager_ ? manager_->AddMTimer(this) : FALSE; }

BOOL MControl::IsFocusControl() { return manager_ && manager_->GetFocusControl() == this; }

void MControl::Draw(HDC& hdc, CRect update) {
    // Skipped when the control is hidden or outside the update area. Areas that meet the control's
    // rectangle draw first, then the control itself, then its children on top.
    if (!visible_ || !rect_.Intersects(update)) return;
    {
        std::lock_guard lock(areaLock_);
        for (MControl* a : areas_)
            if (a->GetRect().Intersects(rect_)) a->Draw(hdc, update);
    }
    DrawControl(hdc, update);
    DrawSubControls(hdc, update);
}

void MControl::UpdateMemDC(HDC&, int cx, int cy) {
    // The buffer is reallocated only when it is missing or of another size, and the new image is
    // selected into the DC. Either way update_ is set afterwards.
    if (!memDC_.bitmap || memDC_.size.cx != cx || memDC_.size.cy != cy) {
        delete memDC_.bitmap;
        memDC_.bitmap = new platform::draw::Image(cx, cy);
        memDC_.oldBitmap = memDC_.dc.SelectImage(memDC_.bitmap);
        memDC_.size = CSize(cx, cy);
    }
    update_ = TRUE;
}

// Recurses over areas and children first, then frees this control's buffer. The image is
// deselected from the DC before the delete, so the DC holds no freed image.
void MControl::ReleaseCaches() {
    {
        std::lock_guard lock(areaLock_);
        for (MControl* a : areas_) a->ReleaseCaches();
    }
    {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_) c->ReleaseCaches();
    }
    if (memDC_.bitmap) {
        memDC_.dc.SelectImage(nullptr);
        delete memDC_.bitmap;
        memDC_.bitmap = nullptr;
        memDC_.oldBitmap = nullptr;
        memDC_.size = CSize(0, 0);
    }
    update_ = FALSE;
}

// Unlike UpdateMemDC, the animation buffer is rebuilt on every call.
void MControl::UpdateAnimateDC(HDC&, int cx, int cy) {
    delete animateDC_.bitmap;
    animateDC_.bitmap = new platform::draw::Image(cx, cy);
    animateDC_.oldBitmap = animateDC_.dc.SelectImage(animateDC_.bitmap);
    animateDC_.size = CSize(cx, cy);
    animate_ = TRUE;
}

// Resolves one position against the span a..b. Kind 0 counts from a, or back from b when fromEnd
// is set. Kind 1 counts from the middle, and kind 2 takes a percentage of the span capped at b.
// With a=100 and b=300: kind 0, value 20, fromEnd gives 280; kind 1, value 10, fromEnd gives 190;
// kind 2, value 25 gives 150, and value 150 gives 400, capped to 300. Unknown kinds give 0.
int MControl::PositionItem2Value(const FS_POSITION_ITEM& item, int a, int b) {
    switch (item.kind) {
    case 0:
        return item.fromEnd ? b - static_cast<int>(item.value) : a + static_cast<int>(item.value);
    case 1: {
        const int mid = (a + b) / 2;
        return item.fromEnd ? mid - static_cast<int>(item.value) : mid + static_cast<int>(item.value);
    }
    case 2:
        return std::min(b, a + static_cast<int>((b - a) * item.value / 100.0f));
    default:
        return 0;
    }
}

// Children with id 1 or 2 get the point from before OnMousePointChange shifted it, and all others
// get the shifted point. MPanel gives its scroll bars these ids, so the bars are hit in panel
// space while content is hit in scrolled space.
CPoint MControl::ChildPoint(MControl* child, CPoint original, CPoint translated) {
    const UINT id = child->GetControlID();
    return (id == 1 || id == 2) ? original : translated;
}

// With a manager, focus goes through it. Without one, only this control's flag is set.
void MControl::TakeWindowFocus() {
    if (manager_) {
        manager_->SetFocusControl(this);
    } else {
        SetControlFocus(TRUE);
    }
}

// pressedInside_ records whether the unshifted point hit this control. The last visible, enabled,
// responding child under the point becomes capture_ and gets the press, so the topmost child wins.
// With no such child, this control takes window focus and handles the press itself.
BOOL MControl::ButtonDown(bool left, UINT flags, CPoint point) {
    if (!visible_ || !response_) return FALSE;
    const CPoint original = point;
    OnMousePointChange(point);
    pressedInside_ = rect_.PtInRect(original) ? TRUE : FALSE;
    MControl* target = nullptr;
    {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_) {
            const CPoint p = ChildPoint(c, original, point);
            if (c->PtInRect(p) && c->IsVisible() && c->IsEnabled() && c->GetRresponse()) target = c;
        }
        capture_ = target;
    }
    if (target) {
        const CPoint p = ChildPoint(target, original, point);
        return left ? target->OnLButtonDown(flags, p) : target->OnRButtonDown(flags, p);
    }
    TakeWindowFocus();
    return left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
}

// The release goes to the child captured on the press, even if the pointer has since left it.
// pressedInside_ is cleared so a drag ends here.
BOOL MControl::ButtonUp(bool left, UINT flags, CPoint point) {
    if (!visible_ || !response_) return FALSE;
    const CPoint original = point;
    OnMousePointChange(point);
    pressedInside_ = FALSE;
    MControl* target = capture_;
    if (target) {
        const CPoint p = ChildPoint(target, original, point);
        return left ? target->OnLButtonUp(flags, p) : target->OnRButtonUp(flags, p);
    }
    return left ? OnControlLButtonUp(flags, point) : OnControlRButtonUp(flags, point);
}

// A captured child that does not use the double-click and has double-click turned off gets it as a
// second press instead. Without a capture, a control with dblClk_ off treats it as a press.
// Otherwise the control notifies its parent when asked and the point is inside, then handles it.
BOOL MControl::ButtonDblClk(bool left, UINT flags, CPoint point) {
    if (!visible_ || !response_) return FALSE;
    const CPoint original = point;
    OnMousePointChange(point);
    pressedInside_ = FALSE;
    MControl* target = capture_;
    if (target) {
        const CPoint p = ChildPoint(target, original, point);
        BOOL used = left ? target->OnLButtonDblClk(flags, p) : target->OnRButtonDblClk(flags, p);
        if (!used && !target->GetDblClk())
            used = left ? target->OnLButtonDown(flags, p) : target->OnRButtonDown(flags, p);
        return used;
    }
    if (!dblClk_) return left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
    if (notifyDblClk_ && rect_.PtInRect(original)) {
        CPoint copy = point;
        // The parent receives a pointer to a local copy that lives only for this call.
        SendMessageW(kNotifyDoubleClick, flags, reinterpret_cast<LPARAM>(&copy));
    }
    return left ? OnControlLButtonDblClk(flags, point) : OnControlRButtonDblClk(flags, point);
}

BOOL MControl::OnLButtonDown(UINT flags, CPoint point) { return ButtonDown(true, flags, point); }
BOOL MControl::OnRButtonDown(UINT flags, CPoint point) { return ButtonDown(false, flags, point); }
BOOL MControl::OnLButtonUp(UINT flags, CPoint point) { return ButtonUp(true, flags, point); }
BOOL MControl::OnRButtonUp(UINT flags, CPoint point) { return ButtonUp(false, flags, point); }
BOOL MControl::OnLButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(true, flags, point); }
BOOL MControl::OnRButtonDblClk(UINT flags, CPoint point) { return ButtonDblClk(false, flags, point); }

BOOL MControl::OnMouseMove(UINT flags, CPoint point) {
    if (!visible_ || !response_) return FALSE;
    const CPoint original = point;
    OnMousePointChange(point);
    MControl* captured = capture_;
    // A captured child keeps getting moves while the point is in it and it accepts them, or while
    // this control was pressed inside. A drag therefore stays with the child after leaving it.
    if (captured) {
        const CPoint p = ChildPoint(captured, original, point);
        if ((captured->PtInRect(p) && captured->OnCheckMouseResponse(flags, p)) || pressedInside_)
            return captured->OnMouseMove(flags, p);
    }
    const bool hadCapture = captured != nullptr;
    // Otherwise the capture is dropped and this control handles the move. The id check means its
    // tooltip is set only once while it stays the tooltip owner.
    capture_ = nullptr;
    const bool inside = rect_.PtInRect(original) && OnCheckMouseResponse(flags, point);
    if (!tooltip_.IsEmpty() && inside && manager_ && manager_->GetTooltipCtrlID() != static_cast<int>(id_)) {
        manager_->SetTooltip(tooltip_.c_str(), rect_);
        manager_->SetTooltipCtrlID(static_cast<int>(id_));
    }
    OnControlSetCursor(flags, point);
    BOOL used = OnControlMouseMove(flags, point);
    if (trackEnterLeave_) mouseOutside_ = rect_.PtInRect(original) ? FALSE : TRUE;
    // Outside a drag every child sees the move, so children the pointer has left can react too.
    // The last child that used the move and contains the point becomes the new capture.
    if (!pressedInside_) {
        std::lock_guard lock(controlLock_);
        MControl* last = nullptr;
        for (MControl* c : controls_) {
            const CPoint p = ChildPoint(c, original, point);
            if (c->OnMouseMove(flags, p)) {
                used = TRUE;
                if (c->PtInRect(p)) last = c;
            }
        }
        capture_ = last;
    }
    // A move that ended or started a capture counts as used even when nothing handled it.
    if (hadCapture || capture_) return TRUE;
    return used;
}

// Also requires the control to be enabled. A captured child under the point scrolls first. Then,
// if the point is inside, this control scrolls itself, and only if it declines does the first
// child under the point that takes the scroll get it.
BOOL MControl::OnScroll(int bar, UINT direction, CPoint point) {
    if (!visible_ || !response_ || !enabled_) return FALSE;
    const CPoint original = point;
    OnMousePointChange(point);
    if (MControl* c = capture_) {
        const CPoint p = ChildPoint(c, original, point);
        if (c->PtInRect(p) && c->OnCheckMouseResponse(0, p)) return c->OnScroll(bar, direction, p);
    }
    if (!rect_.PtInRect(original)) return FALSE;
    if (OnControlScroll(bar, direction, point)) return TRUE;
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_) {
        const CPoint p = ChildPoint(c, original, point);
        if (c->PtInRect(p) && c->OnScroll(bar, direction, p)) return TRUE;
    }
    return FALSE;
}

// Keys go to the first focused child, else to the captured child, else to this control's
// accelerator, else to the first child that takes them. The parent is notified whenever
// notifyKeys_ is set, whether or not the key was used.
BOOL MControl::OnKeyDown(UINT key, UINT repeat, UINT modifiers) {
    if (!visible_ || !response_) return FALSE;
    BOOL used = FALSE;
    MControl* focusedChild = nullptr;
    {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_)
            if (c->IsFocused()) {
                focusedChild = c;
                break;
            }
    }
    if (focusedChild) {
        used = focusedChild->OnKeyDown(key, repeat, modifiers);
    } else {
        if (capture_ && capture_->OnKeyDown(key, repeat, modifiers)) {
            used = TRUE;
        } else {
            used = OnControlKeyDown(key, repeat, modifiers);
            if (!used) {
                std::lock_guard lock(controlLock_);
                for (MControl* c : controls_)
                    if (c->OnKeyDown(key, repeat, modifiers)) {
                        used = TRUE;
                        break;
                    }
            }
        }
    }
    if (notifyKeys_) SendMessageW(kNotifyKey, key, modifiers);
    return used;
}

// Runs the control's own timer first, then recursively each child that runs a timer and is
// visible. A hidden or timer-less child skips its whole subtree. The result is TRUE if anything
// reported a change.
BOOL MControl::OnTimer() {
    BOOL changed = OnControlTimer();
    std::lock_guard lock(controlLock_);
    for (MControl* c : controls_)
        if (c->IsRunTimer() && c->IsVisible() && c->OnTimer()) changed = TRUE;
    return changed;
}

}  // namespace TesselUI
