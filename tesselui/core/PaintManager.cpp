// PaintManager: window messages to controls (mouse, keyboard, focus), the
// control lists and redraw requests.
#include "PaintManager.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MControlFont.h"
#include "MDialog.h"
#include "MShadow.h"
#include "Manager.h"
#include "platform/draw/Image.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;
namespace D = platform::draw;

namespace {

PaintManager::AirBladderFactory& BalloonFactory() {
    static PaintManager::AirBladderFactory f;
    return f;
}

struct LiveManagers {
    std::mutex mutex;
    std::set<const PaintManager*> managers;
};

LiveManagers& Managers() {
    static auto* live = new LiveManagers;  // outlives static destructors
    return *live;
}

}  // namespace

// Marks window-thread message handling. Controls retired meanwhile are freed when
// the outermost handling ends (a handler may have been running in one of them).
class PaintManager::DispatchScope {
public:
    explicit DispatchScope(PaintManager& pm) : pm_(pm), state_(pm.dispatch_) { ++state_->depth; }
    ~DispatchScope() {
        if (--state_->depth > 0) return;
        std::vector<MControl*> doomed;
        doomed.swap(state_->retired);
        for (MControl* c : doomed) delete c;
        // The skin caches outlive the controls that draw from them.
        if (state_->alive && state_->clearCaches) {
            state_->clearCaches = false;
            pm_.ClearImgResInfo();
            pm_.ClearTempFont();
        }
    }
    // False once the manager was destroyed inside a handler.
    bool Alive() const { return state_->alive; }

private:
    PaintManager& pm_;
    std::shared_ptr<DispatchState> state_;
};

bool PaintManager::IsLiveManager(const PaintManager* manager) {
    std::lock_guard lock(Managers().mutex);
    return Managers().managers.count(manager) != 0;
}

bool PaintManager::IsWindowThread() const {
    HWND h = hwnd_;
    return !h || W::IsWindowThread(h) || !W::IsWindow(h);
}

BOOL PaintManager::RunOnWindowThread(std::function<void()> work) {
    if (!work) return FALSE;
    HWND h = hwnd_;
    if (!h) {
        work();
        return TRUE;
    }
    return W::RunOnWindowThread(h, std::move(work));
}

BOOL PaintManager::PostToWindowThread(std::function<void()> work) {
    if (!work) return FALSE;
    HWND h = hwnd_;
    if (!h) {
        work();
        return TRUE;
    }
    return W::PostWindowTask(h, std::move(work));
}

void PaintManager::Retire(MControl* control) {
    if (!control) return;
    KillTimer(control);
    DeleteFSTimer(control);
    if (dispatch_->depth > 0) dispatch_->retired.push_back(control);
    else delete control;
}

bool PaintManager::Listed(MControl* control) {
    {
        std::lock_guard lock(controlLock_);
        if (std::find(controls_.begin(), controls_.end(), control) != controls_.end()) return true;
    }
    std::lock_guard lock(areaLock_);
    return std::find(areas_.begin(), areas_.end(), control) != areas_.end();
}

void PaintManager::SetAirBladderFactory(AirBladderFactory factory) { BalloonFactory() = std::move(factory); }

PaintManager::PaintManager() {
    std::lock_guard lock(Managers().mutex);
    Managers().managers.insert(this);
}

PaintManager::~PaintManager() {
    {
        std::lock_guard lock(Managers().mutex);
        Managers().managers.erase(this);
    }
    // An outer handler still running in this window finds the manager gone; the
    // controls it retired go now.
    dispatch_->alive = false;
    dispatch_->depth = 0;
    // The shared timer calls OnMTimer on this object: stop it before anything goes.
    MTimerBase::KillTimer();
    DestroyData();
    // A manager that never got a window skipped DestroyData's clean-up, yet may
    // have loaded skin images and private fonts; after DestroyData both are empty
    // and these clear nothing, so nothing is freed twice.
    ClearImgResInfo();
    ClearTempFont();
    delete airBladder_;
    airBladder_ = nullptr;
    std::vector<MControl*> doomed;
    doomed.swap(dispatch_->retired);
    for (MControl* c : doomed) delete c;
}

void PaintManager::Init(HWND hwnd, MWindow* window) {
    hwnd_ = hwnd;
    window_ = window;
    paintDC_ = &windowDC_;
    // The program's own "Arial" stand-in becomes the private "Arial" when it ships.
    const CString fontFile = Manager::GetProgramDir() + L"font/Arial.ttf";
    AddTempFont(L"Arial", fontFile);
    // Files dropped on the window arrive as WM_DROPFILES; a window the layer
    // cannot make a drop target simply takes no drops.
    W::DragAcceptFiles(hwnd, TRUE);
    AddGDITempFont(106);
    scrollV_ = 102;
    scrollH_ = 101;
    initialized_ = TRUE;
}

void PaintManager::Invalidate() {
    if (hwnd_) W::InvalidateRect(hwnd_, nullptr, FALSE);
}

void PaintManager::InvalidateRect(CRect rect, BOOL erase) {
    if (!hwnd_) return;
    if (layered_) W::InvalidateRect(hwnd_, nullptr, erase);
    else W::InvalidateRect(hwnd_, &rect, erase);
}

CRect PaintManager::GetClientRect() const {
    RECT r{};
    if (hwnd_) W::GetClientRect(hwnd_, &r);
    return r;
}

CRect PaintManager::GetWindowRect() const {
    RECT r{};
    if (hwnd_) W::GetWindowRect(hwnd_, &r);
    return r;
}

CSize PaintManager::GetClientSize() const {
    const CRect r = GetClientRect();
    return CSize(r.Width(), r.Height());
}

void PaintManager::SetCapture() {
    if (!hwnd_) return;
    W::SetCapture(hwnd_);
    captured_ = TRUE;
}

void PaintManager::ReleaseCapture() {
    if (captured_) W::ReleaseCapture();
    captured_ = FALSE;
}

void PaintManager::SetLayeredWindow(BOOL layered) {
    layered_ = layered;
    if (!hwnd_) return;
    const auto ex = static_cast<DWORD>(W::GetWindowLongPtrW(hwnd_, W::GWL_EXSTYLE));
    W::SetWindowLongPtrW(hwnd_, W::GWL_EXSTYLE,
                         static_cast<std::intptr_t>(layered ? (ex | W::WS_EX_LAYERED) : (ex & ~W::WS_EX_LAYERED)));
    Invalidate();
}

LRESULT PaintManager::SendMessageW(UINT msg, WPARAM w, LPARAM l) { return hwnd_ ? W::SendMessageW(hwnd_, msg, w, l) : 0; }
LRESULT PaintManager::PostMessageW(UINT msg, WPARAM w, LPARAM l) { return hwnd_ ? W::SendMessageW(hwnd_, msg, w, l) : 0; }

MDialog* PaintManager::GetMDialog() const { return dynamic_cast<MDialog*>(window_); }

// --- Controls ------------------------------------------------------------------------

MControl* PaintManager::CreateControl(UINT kind, MObject* parent, const wchar_t* className, UINT id, CRect rect,
                                      const wchar_t* title, int a, int b) {
    MControl* c = ControlFactory::Create(ControlFactory::Window, parent, className, id, rect, title, a, b);
    if (!c) return nullptr;
    c->SetManager(this);
    if (kind == 0) {
        std::lock_guard lock(areaLock_);
        areas_.push_back(c);
    } else if (kind == 1) {
        std::lock_guard lock(controlLock_);
        controls_.push_back(c);
    }
    return c;
}

MControl* PaintManager::CreateArea(MObject* parent, const wchar_t* className, UINT id, CRect rect,
                                   const wchar_t* title, int a, int b) {
    return CreateControl(0, parent, className, id, rect, title, a, b);
}

MControl* PaintManager::CreateControl(MObject* parent, const wchar_t* className, UINT id, CRect rect,
                                      const wchar_t* title, int a, int b) {
    return CreateControl(1, parent, className, id, rect, title, a, b);
}

void PaintManager::AddControl(MControl* control, UINT kind) {
    if (!control) return;
    control->SetManager(this);
    if (kind == 0) {
        std::lock_guard lock(areaLock_);
        areas_.push_back(control);
    } else {
        std::lock_guard lock(controlLock_);
        controls_.push_back(control);
    }
}

MControl* PaintManager::GetControl(UINT id) {
    {
        std::lock_guard lock(controlLock_);
        for (MControl* c : controls_) {
            if (c->GetControlID() == id) return c;
            if (MControl* f = c->GetControl(id)) return f;
        }
    }
    std::lock_guard lock(areaLock_);
    for (MControl* c : areas_) {
        if (c->GetControlID() == id) return c;
        if (MControl* f = c->GetControl(id)) return f;
    }
    return nullptr;
}

BOOL PaintManager::RemoveControl(MControl* control) {
    if (!control) return FALSE;
    bool found = false;
    {
        std::lock_guard lock(controlLock_);
        auto it = std::find(controls_.begin(), controls_.end(), control);
        if (it != controls_.end()) {
            controls_.erase(it);
            found = true;
        }
    }
    if (!found) {
        std::lock_guard lock(areaLock_);
        auto it = std::find(areas_.begin(), areas_.end(), control);
        if (it != areas_.end()) {
            areas_.erase(it);
            found = true;
        }
    }
    if (!found) return FALSE;
    if (focus_ == control) SetFocusControl(nullptr);
    if (hover_ == control) hover_ = nullptr;
    if (pressed_ == control) pressed_ = nullptr;
    Retire(control);
    return TRUE;
}

void PaintManager::ClearAreaControls() {
    std::vector<MControl*> doomed;
    {
        std::lock_guard lock(areaLock_);
        doomed.swap(areas_);
    }
    for (MControl* c : doomed) Retire(c);
}

void PaintManager::ClearControls() {
    std::vector<MControl*> doomed;
    {
        std::lock_guard lock(controlLock_);
        doomed.swap(controls_);
        hover_ = nullptr;
        focus_ = nullptr;
        pressed_ = nullptr;
    }
    for (MControl* c : doomed) Retire(c);
}

void PaintManager::ClearAllControls() {
    ClearAreaControls();
    ClearControls();
}

void PaintManager::SetFocusControl(MControl* control) {
    if (control == focus_) return;
    MControl* old = focus_;
    focus_ = control;
    if (old) old->SetControlFocus(FALSE);
    if (control) control->SetControlFocus(TRUE);
}

MControl* PaintManager::GetNextFocusableControl() {
    std::lock_guard lock(controlLock_);
    auto eligible = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
    auto cur = std::find(controls_.begin(), controls_.end(), focus_);
    if (cur != controls_.end()) {
        for (auto it = cur + 1; it != controls_.end(); ++it)
            if (eligible(*it)) return *it;
        // Wrap around; a control before the focus counts only when there was none.
        for (auto it = controls_.begin(); it != cur; ++it)
            if (eligible(*it)) return *it;
        return nullptr;
    }
    for (MControl* c : controls_)
        if (eligible(c)) return c;
    return nullptr;
}

MControl* PaintManager::GetPrevFocusableControl() {
    std::lock_guard lock(controlLock_);
    auto eligible = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
    auto cur = std::find(controls_.rbegin(), controls_.rend(), focus_);
    if (cur != controls_.rend()) {
        for (auto it = cur + 1; it != controls_.rend(); ++it)
            if (eligible(*it)) return *it;
        for (auto it = controls_.rbegin(); it != cur; ++it)
            if (eligible(*it)) return *it;
        return nullptr;
    }
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (eligible(*it)) return *it;
    return nullptr;
}

LRESULT PaintManager::OnControlUpdate(CRect rect, BOOL update, MControl* control) {
    if (!IsWindowThread()) {
        // The flags belong to the window's thread: the request waits there, merged
        // with the others of this control (a control that goes takes it along).
        RequestUpdate(control, PendingKind::Manager, rect, update, FALSE);
        return 0;
    }
    CRect dirty = rect;
    if (update && control) control->SetUpdate(FALSE, backColour_);
    // Every skinned control captured the pixels under it when it built its image,
    // so whatever is drawn after the requester over the same place must rebuild too.
    auto sweep = [&](std::vector<MControl*>& list, bool& after) {
        for (MControl* c : list) {
            if (c == control) {
                after = true;
                continue;
            }
            if (after && c->IsVisible() && c->GetRect().Intersects(dirty)) {
                c->SetUpdate(FALSE, backColour_);
                dirty.UnionRect(dirty, c->GetRect());
            }
        }
    };
    bool after = control == nullptr;
    {
        std::lock_guard lock(areaLock_);
        sweep(areas_, after);
    }
    {
        std::lock_guard lock(controlLock_);
        sweep(controls_, after);
    }
    InvalidateRect(dirty, FALSE);
    return 0;
}

// --- Messages ------------------------------------------------------------------------

// A drop ends the drag with a left-button release at the drop point, then hands
// the first file, decoded as a picture, to the window as STM_SETIMAGE. The
// window keeps the picture it is given and answers the one it held before, which
// is freed here. A file that is no picture sends nothing.
void PaintManager::OnDropFiles(W::HDROP drop) {
    if (!hwnd_ || !drop) return;
    POINT at{};
    W::DragQueryPoint(drop, &at);
    W::SendMessageW(hwnd_, W::WM_LBUTTONUP, 0, W::MAKELPARAM(at.x, at.y));
    std::wstring path;
    if (!hwnd_ || !W::DragQueryFileW(drop, 0, &path)) return;
    std::unique_ptr<D::Image> picture = D::Image::FromFile(path);
    if (!picture) return;
    HBITMAP previous = reinterpret_cast<HBITMAP>(
        W::SendMessageW(hwnd_, W::STM_SETIMAGE, W::IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.release())));
    delete previous;
}

LRESULT PaintManager::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    DispatchScope scope(*this);
    if (msg == kTickMessage) {
        TickAnimations();
        return 1;
    }
    {
        std::vector<MControl*> offered;
        {
            std::lock_guard lock(controlLock_);
            offered = controls_;
        }
        for (MControl* c : offered) {
            if (!Listed(c)) continue;
            if (c->OnWindowMessage(msg, w, l)) return 0;
            if (!scope.Alive()) return 0;
        }
    }
    const CPoint point(l);
    switch (msg) {
    case W::WM_PAINT:
        OnPaint();
        return 1;
    case W::WM_SHOWWINDOW:
        if (!w) ReleaseWhileHidden();
        return 0;
    case W::WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        if (!info) return 1;
        if (minSize_.cx > 0) info->ptMinTrackSize.x = minSize_.cx;
        if (minSize_.cy > 0) info->ptMinTrackSize.y = minSize_.cy;
        if (maxSize_.cx > 0) info->ptMaxTrackSize.x = info->ptMaxSize.x = maxSize_.cx;
        if (maxSize_.cy > 0) info->ptMaxTrackSize.y = info->ptMaxSize.y = maxSize_.cy;
        return 1;
    }
    case W::WM_CREATE:
    case W::WM_DESTROY:
    case W::WM_SIZE:
    case W::WM_CHAR:
    case W::WM_MOUSEHOVER:
        return 1;
    case W::WM_NCDESTROY:
        DestroyData();
        return 1;
    case W::WM_DROPFILES:
        OnDropFiles(reinterpret_cast<W::HDROP>(w));
        return 1;
    case W::WM_NCACTIVATE:
        OnNcActivate(static_cast<BOOL>(w));
        return 0;
    case W::WM_KEYDOWN:
    case W::WM_SYSKEYDOWN:
        OnKeyDown(static_cast<UINT>(w));
        return 1;
    case W::WM_KEYUP:
    case W::WM_SYSKEYUP:
        return 0;
    case W::WM_TIMER:
        OnTimer(static_cast<UINT>(w));
        return 0;
    case W::WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(w), point); return 1;
    case W::WM_MOUSELEAVE: OnMouseLeave(); return 1;
    case W::WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(w), point); return 1;
    case W::WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(w), point); return 1;
    case W::WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(w), point); return 1;
    case W::WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(w), point); return 1;
    case W::WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(w), point); return 1;
    case W::WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(w), point); return 1;
    case W::WM_MOUSEWHEEL: OnMouseWheel(w, l); return 1;
    case W::WM_COMMAND:
    case W::WM_CTLCOLOREDIT:
    case W::WM_CTLCOLORSTATIC: {
        HWND child = reinterpret_cast<HWND>(l);
        if (child && W::IsWindow(child)) return W::SendMessageW(child, msg + 0x2000, w, l);
        return 0;
    }
    default:
        return 0;
    }
}

BOOL PaintManager::PreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    if ((msg->message == W::WM_KEYDOWN || msg->message == W::WM_SYSKEYDOWN) && msg->wParam == W::VK_TAB) {
        const bool ctrl = W::GetKeyState(W::VK_CONTROL) < 0;
        const bool alt = W::GetKeyState(W::VK_MENU) < 0 || msg->message == W::WM_SYSKEYDOWN;
        if (ctrl || alt) return FALSE;
        const bool shift = W::GetKeyState(W::VK_SHIFT) < 0;
        MControl* next = shift ? GetPrevFocusableControl() : GetNextFocusableControl();
        if (!next || next == focus_) return FALSE;
        SetFocusControl(next);
        return TRUE;
    }
    switch (msg->message) {
    case W::WM_MOUSEMOVE:
    case W::WM_LBUTTONDOWN:
    case W::WM_LBUTTONUP:
    case W::WM_RBUTTONDOWN:
    case W::WM_RBUTTONUP:
    case W::WM_MBUTTONDOWN:
    case W::WM_MBUTTONUP:
    case W::WM_MOUSEWHEEL:
        if (msg->hwnd == hwnd_) W::RelayTipEvent(*msg);
        break;
    default:
        break;
    }
    return FALSE;
}

bool PaintManager::HoverTakes(CPoint point) const {
    return hover_ && hover_->IsVisible() && hover_->GetRresponse() && hover_->PtInRect(point) &&
           hover_->OnCheckMouseResponse(0, point);
}

// The handlers below choose their control under the list lock and call it with
// the lock released: a handler may run a nested loop (a modal dialog), and the
// control stays alive for the call because removal only retires it.

static std::vector<MControl*> PaintManager_Snapshot(std::recursive_mutex& lock, const std::vector<MControl*>& list) {
    std::lock_guard guard(lock);
    return list;
}

void PaintManager::OnMouseMove(UINT flags, CPoint point) {
    if (!tracking_ && hwnd_) {
        W::TRACKMOUSEEVENT t;
        t.dwFlags = W::TME_LEAVE | W::TME_HOVER;
        t.hwndTrack = hwnd_;
        t.dwHoverTime = 400;
        tracking_ = W::TrackMouseEvent(&t) ? TRUE : FALSE;
    }
    if (dragPending_ && (flags & W::MK_LBUTTON)) {
        // A drag out of the window needs the system's drag service; within this
        // port the drag stays pending until the button comes up.
        dragLast_ = point;
    }
    if (hover_ && hover_->PtInRect(point) && hover_->OnCheckMouseResponse(flags, point) && tracking_) {
        hover_->OnMouseMove(flags, point);
        return;
    }
    ClearTooltip();
    if (buttonDown_) return;
    const auto state = dispatch_;
    MControl* last = nullptr;
    for (MControl* c : PaintManager_Snapshot(controlLock_, controls_)) {
        if (!Listed(c)) continue;
        c->OnMouseMove(flags, point);
        if (!state->alive) return;
        if (c->PtInRect(point) && c->GetRresponse()) last = c;
    }
    hover_ = last && Listed(last) ? last : nullptr;
}

void PaintManager::OnMouseLeave() {
    ClearTooltip();
    tracking_ = FALSE;
    if (buttonDown_) return;
    MControl* was = hover_;
    hover_ = nullptr;
    if (was) was->OnMouseMove(0, CPoint(-1, -1));
}

void PaintManager::OnLButtonDown(UINT flags, CPoint point) {
    // The hover control may be stale: the window lost its activation (which
    // drops it) while the pointer stood still. A press hit-tests its own point.
    if (!HoverTakes(point)) {
        const auto alive = dispatch_;
        OnMouseMove(0, point);
        if (!alive->alive) return;
    }
    if (focus_ && focus_ != hover_) SetFocusControl(nullptr);
    pressed_ = nullptr;
    if (HoverTakes(point)) {
        MControl* target = hover_;
        pressed_ = target;
        if (target->IsDragDrop() && target->IsEnabled()) {
            dragPending_ = TRUE;
            dragLast_ = point;
            dragBitmap_.reset(target->GetDropBitmap());
        }
        buttonDown_ = TRUE;
        SetFocusControl(target);
        const auto state = dispatch_;
        target->OnLButtonDown(flags, point);
        if (!state->alive) return;
        if (!captured_ && target == hover_ && Listed(target) && target->PtInRect(point) &&
            target->OnCheckMouseResponse(flags, point))
            SetCapture();
        return;
    }
    if (dragMove_ && hwnd_) {
        ReleaseCapture();
        POINT screen{point.x, point.y};
        W::ClientToScreen(hwnd_, &screen);
        W::SendMessageW(hwnd_, W::WM_NCLBUTTONDOWN, W::HTCAPTION, W::MAKELPARAM(screen.x, screen.y));
    }
}

void PaintManager::OnLButtonUp(UINT flags, CPoint point) {
    ReleaseCapture();
    dragPending_ = FALSE;
    // The release belongs to the control that took the press. A press that a
    // control's page change made disappear (a press on the device list switches
    // to the key page) must not end as a click on whatever is under the pointer
    // now; a press on the background ends as nothing.
    MControl* target = pressed_;
    pressed_ = nullptr;
    // The press ends here, before the control acts on it: a control that opens
    // a window (a wait dialog, a menu) takes the activation away, and a loss of
    // activation ends a press still held with a release of its own.
    buttonDown_ = FALSE;
    if (target && !Listed(target)) target = nullptr;
    if (target && target->IsVisible() && target->GetRresponse()) {
        const CRect before = target->GetRect();
        const auto state = dispatch_;
        target->OnLButtonUp(flags, point);
        if (!state->alive) return;
        if (!before.PtInRect(point) && hover_ == target) hover_ = nullptr;
    }
}

void PaintManager::OnLButtonDblClk(UINT flags, CPoint point) {
    MControl* target = hover_;
    if (target && target->IsVisible() && target->GetRresponse()) {
        const auto state = dispatch_;
        target->OnLButtonDblClk(flags, point);
        if (!state->alive) return;
        if (hover_ && !hover_->GetRect().PtInRect(point)) hover_ = nullptr;
    }
}

void PaintManager::OnRButtonDown(UINT flags, CPoint point) {
    if (!HoverTakes(point)) {
        const auto alive = dispatch_;
        OnMouseMove(0, point);
        if (!alive->alive) return;
    }
    if (focus_ && focus_ != hover_) SetFocusControl(nullptr);
    if (!HoverTakes(point)) return;
    buttonDown_ = TRUE;
    MControl* target = hover_;
    SetFocusControl(target);
    const auto state = dispatch_;
    target->OnRButtonDown(flags, point);
    if (!state->alive) return;
    if (!captured_ && Listed(target) && target->PtInRect(point) && target->OnCheckMouseResponse(flags, point))
        SetCapture();
}

void PaintManager::OnRButtonUp(UINT flags, CPoint point) {
    ReleaseCapture();
    buttonDown_ = FALSE;  // ended before the control acts, as for the left button
    MControl* target = hover_;
    if (target && target->IsVisible() && target->GetRresponse()) {
        const CRect before = target->GetRect();
        const auto state = dispatch_;
        target->OnRButtonUp(flags, point);
        if (!state->alive) return;
        if (!before.PtInRect(point) && hover_ == target) hover_ = nullptr;
    }
}

void PaintManager::OnRButtonDblClk(UINT flags, CPoint point) {
    MControl* target = hover_;
    if (target && target->IsVisible() && target->GetRresponse()) {
        const auto state = dispatch_;
        target->OnRButtonDblClk(flags, point);
        if (!state->alive) return;
        if (hover_ && !hover_->GetRect().PtInRect(point)) hover_ = nullptr;
    }
}

void PaintManager::OnMouseWheel(WPARAM w, LPARAM l) {
    POINT p{W::GET_X_LPARAM(l), W::GET_Y_LPARAM(l)};
    if (hwnd_) W::ScreenToClient(hwnd_, &p);
    const CPoint point(p);
    const int delta = W::GET_WHEEL_DELTA_WPARAM(w);
    // Touchpads send fractions of a notch: they add up until a whole one, and a
    // turn of direction starts afresh, as the system's wheel handling does.
    if ((delta > 0 && wheelRemainder_ < 0) || (delta < 0 && wheelRemainder_ > 0)) wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    const int steps = std::abs(wheelRemainder_ / W::WHEEL_DELTA);
    wheelRemainder_ %= W::WHEEL_DELTA;
    const UINT down = delta <= 0 ? 1 : 0;
    const auto state = dispatch_;
    for (int i = 0; i < steps; ++i) {
        if (hover_ && hover_->OnScroll(1, down, point)) {
            if (!state->alive) return;
            continue;
        }
        if (!state->alive) return;
        for (MControl* c : PaintManager_Snapshot(controlLock_, controls_)) {
            if (!Listed(c)) continue;
            const BOOL took = c->OnScroll(1, down, point);
            if (!state->alive) return;
            if (took) break;
        }
    }
}

void PaintManager::OnNcActivate(BOOL active) {
    if (!active) {
        tracking_ = FALSE;
        captured_ = FALSE;
        const bool down = buttonDown_;
        // A press cut short by the loss of activation ends at the control that
        // took it.
        MControl* was = down && pressed_ ? pressed_ : hover_;
        buttonDown_ = FALSE;
        hover_ = nullptr;
        pressed_ = nullptr;
        wheelRemainder_ = 0;
        const auto state = dispatch_;
        if (was && Listed(was)) {
            if (down) was->OnLButtonUp(0, CPoint(-1, -1));
            else was->OnMouseMove(0, CPoint(-1, -1));
        }
        if (!state->alive) return;
    }
    Invalidate();
}

void PaintManager::OnKeyDown(UINT key) {
    UINT modifiers = 0;
    if (W::GetKeyState(W::VK_MENU) < 0) modifiers = 18;
    else if (W::GetKeyState(W::VK_SHIFT) < 0) modifiers = 16;
    if (W::GetKeyState(W::VK_CONTROL) < 0) modifiers |= 17;
    const auto state = dispatch_;
    if (hover_ && hover_->OnKeyDown(key, 1, modifiers)) return;
    if (!state->alive) return;
    for (MControl* c : PaintManager_Snapshot(controlLock_, controls_)) {
        if (!Listed(c)) continue;
        const BOOL took = c->OnKeyDown(key, 1, modifiers);
        if (!state->alive || took) return;
    }
}

// --- Tooltips and balloon --------------------------------------------------------------

void PaintManager::SetTooltip(const wchar_t* text, CRect) {
    if (!text || !*text) {
        ClearTooltip();
        return;
    }
    tooltipText_ = text;
    if (hwnd_) W::SetTipText(hwnd_, tooltipText_, true);
}

void PaintManager::ClearTooltip() {
    const bool had = !tooltipText_.IsEmpty() || tooltipOwner_ != 0;
    tooltipText_.Empty();
    tooltipOwner_ = 0;
    if (had && hwnd_) W::SetTipText(hwnd_, L"", false);
}

BOOL PaintManager::SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type) {
    if (!airBladder_ && BalloonFactory()) airBladder_ = BalloonFactory()(this);
    return airBladder_ ? airBladder_->SetAirBladderMsg(text, point, type) : FALSE;
}

void PaintManager::ShowAirBladder(BOOL show, int owner) {
    // A control hides only the balloon it showed: another control's hint that
    // replaced it stays up.
    if (owner) {
        if (show) airBladderOwner_ = owner;
        else if (owner != airBladderOwner_) return;
    }
    if (airBladder_) airBladder_->ShowAirBladder(show);
}

// --- Life ------------------------------------------------------------------------------

void PaintManager::DestroyData() {
    if (!initialized_) return;
    initialized_ = FALSE;
    MTimerBase::KillTimer();
    mtimerId_ = 0;
    {
        std::lock_guard lock(animationLock_);
        animations_.clear();
    }
    ClearTimers();
    backImage_.reset();
    shadow_.reset();
    ClearAllControls();
    if (dispatch_->depth > 0) {
        dispatch_->clearCaches = true;
    } else {
        ClearImgResInfo();
        ClearTempFont();
    }
    dragBitmap_.reset();
    paintDC_ = nullptr;
    hwnd_ = nullptr;
}

}  // namespace TesselUI
