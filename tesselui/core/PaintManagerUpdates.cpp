// Redraw requests that reach the paint manager from other threads (the worker's
// live colours, status changes during mode detection): merged per control and
// carried out on the window's thread at most once per frame.
#include <algorithm>
#include <chrono>

#include "PaintManager.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;

namespace {

long long SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void PaintManager::RequestUpdate(MControl* control, PendingKind kind, CRect rect, BOOL rebuild, BOOL force) {
    bool post = false;
    {
        std::lock_guard lock(pendingLock_);
        auto same = std::find_if(pending_.begin(), pending_.end(), [&](const PendingUpdate& p) {
            return p.control == control && p.kind == kind;
        });
        if (same == pending_.end()) {
            pending_.push_back(PendingUpdate{control, kind, rect, rebuild, force});
        } else {
            if (kind == PendingKind::Rect || kind == PendingKind::Manager) same->rect.UnionRect(same->rect, rect);
            same->rebuild = same->rebuild || rebuild;
            same->force = same->force || force;
        }
        if (!flushScheduled_) {
            flushScheduled_ = true;
            post = true;
        }
    }
    // Posted outside the lock: the window's thread may be taking it right now.
    // A window that is gone drops the task, and the requests with it.
    const HWND hwnd = hwnd_;
    if (post && !(hwnd && W::PostWindowTask(hwnd, [this] { FlushPendingUpdates(); }))) {
        std::lock_guard lock(pendingLock_);
        pending_.clear();
        flushScheduled_ = false;
    }
}

void PaintManager::ForgetPendingUpdates(MControl* control) {
    std::lock_guard lock(pendingLock_);
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [control](const PendingUpdate& p) { return p.control == control; }),
                   pending_.end());
}

std::size_t PaintManager::PendingUpdateCount() const {
    std::lock_guard lock(pendingLock_);
    return pending_.size();
}

// Window thread: the posted flush and the frame timer end here.
void PaintManager::FlushPendingUpdates() {
    if (flushTimerRunning_) {
        W::KillTimer(hwnd_, kUpdateFrameTimer);
        flushTimerRunning_ = false;
    }
    const long long now = SteadyMs();
    const long long due = lastFlushMs_ + kUpdateFrameMs;
    // Too soon after the last round: the requests wait for the frame (and keep
    // merging meanwhile, since a flush still counts as scheduled).
    if (now < due && hwnd_ && W::SetTimer(hwnd_, kUpdateFrameTimer, static_cast<UINT>(due - now), nullptr)) {
        flushTimerRunning_ = true;
        return;
    }
    std::vector<PendingUpdate> round;
    {
        std::lock_guard lock(pendingLock_);
        round.swap(pending_);
        flushScheduled_ = false;
    }
    lastFlushMs_ = now;
    for (const PendingUpdate& p : round) {
        // A control deleted after its request took the request with it (its
        // destructor runs on this thread too), so every control here is alive.
        switch (p.kind) {
        case PendingKind::Whole: p.control->UpdateControl(p.rebuild, p.force); break;
        case PendingKind::Rect: p.control->UpdateControl(p.rect, p.rebuild, p.force); break;
        case PendingKind::Manager: OnControlUpdate(p.rect, p.rebuild, p.control); break;
        case PendingKind::Changed: p.control->UpdateChangedArea(); break;
        }
    }
}

}  // namespace TesselUI
