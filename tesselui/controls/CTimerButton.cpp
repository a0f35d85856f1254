// CTimerButton: the ten-second count-down on the shared animation timer.
#include "CTimerButton.h"

#include <chrono>
#include <mutex>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"

namespace TesselUI {

namespace {

// The full count-down, in milliseconds.
constexpr std::int64_t kCountdownMs = 10000;

// One clock override for every timer button in the process, guarded by this lock.
std::mutex& ClockLock() {
    static std::mutex m;
    return m;
}

CTimerButton::ClockMs& Clock() {
    static CTimerButton::ClockMs clock;
    return clock;
}

// The override is copied under the lock and called after it is released, so the call never runs
// while the lock is held. Without an override, the time comes from steady_clock in milliseconds.
std::int64_t NowMs() {
    CTimerButton::ClockMs clock;
    {
        std::lock_guard lock(ClockLock());
        clock = Clock();
    }
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CTimerButton::CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
    frameSize_ = 4;
}

CTimerButton::~CTimerButton() {
    // The shared timer must not tick a button that is gone.
    if (manager_ && registered_) manager_->DeleteFSTimer(this);
}

void CTimerButton::SetClock(ClockMs clock) {
    std::lock_guard lock(ClockLock());
    // Every timer button follows the new clock; a clock that tests false brings back steady_clock.
    Clock() = std::move(clock);
}

void CTimerButton::InitControl(PaintManager* manager) { MButton::InitControl(manager); }

BOOL CTimerButton::SetRun(BOOL run) {
    { BOOL r = FALSE; if (CarriedOver([&] { r = SetRun(run); })) return r; }
    // A disabled button keeps its current state and reports it.
    if (!enabled_) return running_;
    run = run ? TRUE : FALSE;
    if (run) {
        startMs_ = NowMs();
        // Each start resets the start time, but the button joins the shared timer only once.
        // Stopping leaves it joined; only the destructor takes it off.
        if (!registered_ && manager_) registered_ = AddMTimer() != FALSE;
    }
    running_ = run;
    SetRunTimer(run);
    // -1 never equals a real count, so the next tick rebuilds the cells with the seconds.
    shownSeconds_ = -1;
    update_ = FALSE;
    UpdateControl(TRUE);
    return running_;
}

CString CTimerButton::GetShownTitle() const {
    if (!running_) return title_;
    const std::int64_t elapsed = NowMs() - startMs_;
    // Whole seconds left, rounded up: 3500 ms gone shows 7s, and 9999 ms shows 1s. Past 10 s it
    // shows 0s.
    const int seconds = static_cast<int>(10 - elapsed / 1000);
    return title_ + L"(" + std::to_wstring(seconds < 0 ? 0 : seconds) + L"s)";
}

void CTimerButton::DrawControl(HDC& hdc, CRect update) { MButton::DrawControl(hdc, update); }

BOOL CTimerButton::OnControlTimer() {
    if (!running_) return FALSE;
    const std::int64_t elapsed = NowMs() - startMs_;
    // When the time runs out, the button stops and sends the same click notification as a user
    // click.
    if (elapsed > kCountdownMs) {
        running_ = FALSE;
        SetRunTimer(FALSE);
        update_ = FALSE;
        UpdateControl(TRUE);
        SendMessageW(kNotifyClick, 0, 0);
        return TRUE;
    }
    // The cells hold the text, so they are rebuilt when the seconds change.
    const int seconds = static_cast<int>(10 - elapsed / 1000);
    if (seconds == shownSeconds_) return FALSE;
    shownSeconds_ = seconds;
    update_ = FALSE;
    UpdateControl(TRUE);
    return TRUE;
}

BOOL CTimerButton::OnControlLButtonUp(UINT flags, CPoint point) {
    if (!enabled_) return FALSE;
    // state_ 2 means the press began on this button. Clicking a running button stops the count
    // before the base class handles the release.
    const bool click = rect_.PtInRect(point) && state_ == 2;
    if (click && running_) {
        running_ = FALSE;
        SetRunTimer(FALSE);
        update_ = FALSE;
    }
    return MButton::OnControlLButtonUp(flags, point);
}

void CTimerButton::SetControlFocus(BOOL focus) {
    MControl::SetControlFocus(focus);
    // Redrawn so the focused look follows the focus change.
    UpdateControl(FALSE);
}

TESSELUI_REGISTER_CONTROL(L"CTimerButton", [](const ControlFactory::Args& a) -> MControl* {
    // The factory's a and b arguments become visible and enabled.
    return new CTimerButton(a.parent, a.id, a.rect, a.title, a.a, a.b);
});

}  // namespace TesselUI
