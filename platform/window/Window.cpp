// Windows, queues and messages. One mutex guards every window's state and every
// thread's queue; it is never held while a window procedure or Qt runs, so a
// procedure may call back into the layer freely.
#include "platform/window/Window.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/window/WindowInternal.h"

namespace platform {
namespace detail {
namespace {

// One registered class: a copy of its description, the name it is looked up by, and the atom
// RegisterClassExW returns for it.
struct ClassEntry {
    WNDCLASSEXW cls;
    std::wstring name;
    UINT atom = 0;
};

// All of the layer's shared state. Every field is read and written only with mutex held.
struct Layer {
    std::mutex mutex;
    // Entries are shared pointers, so a caller that has looked a window up keeps its data alive
    // after DestroyOnOwner erases it.
    std::map<HWND, std::shared_ptr<WindowData>> windows;
    std::vector<HWND> order;  // creation order, for FindWindow
    // Weak pointers: a queue lives as long as its thread's t_queue or one of its windows holds it,
    // and after that PostThreadMessageW to its id fails.
    std::map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    std::map<std::wstring, ClassEntry> classes;
    // Incremented before use and never reused, so the first window is 0x10001 and a destroyed
    // window's handle stays invalid.
    std::uintptr_t lastHandle = 0x10000;
    // Thread ids start at 1 and are given out by CurrentQueue the first time a thread needs its
    // queue.
    DWORD lastThread = 0;
    UINT lastAtom = 0xC000;
    // Shared by all threads: one capture window, one focus window and one active top-level window
    // in the process.
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
};

// Built once on first use, with the Edit class registered, so CreateWindowExW(L"Edit") works
// without any registration by the program.
Layer* MakeLayer() {
    auto* layer = new Layer;
    // The system's own classes exist from the start, as they do on the desktop.
    ClassEntry edit;
    edit.name = L"Edit";
    edit.cls.style = CS_DBLCLKS;
    edit.cls.lpfnWndProc = &EditWindowProc;
    edit.cls.systemBase = kSystemClassEdit;
    // Edit takes the first atom, 0xC001.
    edit.atom = ++layer->lastAtom;
    layer->classes[edit.name] = edit;
    return layer;
}

Layer& L() {
    // A function-local static is set up once, even when two threads reach it at the same time.
    static Layer* layer = MakeLayer();  // outlives static destructors that still post
    return *layer;
}

// Process-wide pressed state by virtual key; the left and right mouse buttons go at 1 and 2. The
// entries are atomic, so GetKeyState reads them from any thread without the layer's lock.
std::array<std::atomic<bool>, 256> g_keys{};
// Each thread's queue, created by CurrentQueue; code that must not create one reads the variable
// directly.
thread_local std::shared_ptr<ThreadQueue> t_queue;

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Gives the bounding box, not the exact union. For example, {0,0,10,10} and {20,20,30,30} give
// {0,0,30,30}, gap included.
RECT Union(const RECT& a, const RECT& b) {
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}. Rectangles that do not meet give the
// all-zero rectangle.
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (RectEmpty(r)) return RECT{};
    return r;
}

// The client area is the whole window at origin 0,0: the layer draws no frame of its own.
RECT ClientOf(const WindowData& w) { return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top}; }

// A null hwnd matches every message, thread messages included, and lo = hi = 0 matches every
// number; otherwise both bounds are included, so WM_MOUSEFIRST..WM_MOUSELAST covers 0x200 to
// 0x20A.
bool InFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// Runs only on messages actually taken off the queue, so a peek without PM_REMOVE changes no key
// state.
void TrackKeyState(const MSG& m) {
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (m.wParam < 256) g_keys[m.wParam] = true;
        if (m.message == WM_SYSKEYDOWN && (m.lParam & (1 << 29))) g_keys[VK_MENU] = true;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (m.wParam < 256) g_keys[m.wParam] = false;
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: g_keys[1] = true; break;
    case WM_LBUTTONUP: g_keys[1] = false; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: g_keys[2] = true; break;
    case WM_RBUTTONUP: g_keys[2] = false; break;
    case WM_KILLFOCUS:
    case WM_ACTIVATE:
        // Keys released while another window has the focus (Alt of Alt+Tab) never
        // come back up here: forget them all, as the desktop does.
        if (m.message == WM_KILLFOCUS || LOWORD(m.wParam) == 0)
            for (auto& k : g_keys) k = false;
        break;
    default: break;
    }
}

// Serves sent messages and carried-over tasks of the current thread. Called
// without the lock.
bool ServeIncoming(ThreadQueue& q) {
    // Takes one item per pass under the lock and runs it without the lock; a sent message always
    // goes before a task, and the loop ends when both lists are empty. The result says whether
    // anything ran.
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        std::function<void()> task;
        {
            std::lock_guard lock(L().mutex);
            if (!q.sent.empty()) {
                sent = q.sent.front();
                q.sent.pop_front();
            } else if (!q.tasks.empty()) {
                task = std::move(q.tasks.front());
                q.tasks.pop_front();
            } else {
                return any;
            }
        }
        any = true;
        // A task carried by RunOnWindowThread. Setting ran to false lets that call report failure
        // when the window has gone.
        if (sent && sent->task) {
            // The window may have gone between the call and its turn.
            const bool live = IsWindow(sent->hwnd) != FALSE;
            if (live) sent->task();
            std::lock_guard lock(L().mutex);
            sent->ran = live;
            sent->done = true;
            if (sent->sender) WakeLocked(*sent->sender);
        } else if (sent) {
            // A cross-thread SendMessageW: the result is stored for the waiting sender, then the
            // sender's queue is woken.
            LRESULT r = CallProc(sent->hwnd, sent->msg, sent->w, sent->l);
            std::lock_guard lock(L().mutex);
            sent->result = r;
            sent->done = true;
            if (sent->sender) WakeLocked(*sent->sender);
        } else {
            task();
        }
    }
}

// Takes the next message for the current thread without waiting. `remove`
// false leaves posted messages in the queue.
bool TakeMessage(ThreadQueue& q, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove, int* waitMs) {
    ServeIncoming(q);
    if (q.qtThread) HostProcessEvents(-1);
    ServeIncoming(q);
    std::lock_guard lock(L().mutex);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!InFilter(*it, hwnd, lo, hi)) continue;
        *out = *it;
        // Posted messages come out in order, oldest first among those that pass the filter.
        if (remove) q.posted.erase(it);
        return true;
    }
    // Quit is reported whatever the filter, but only when no posted message matches. Without
    // removal the flag stays set, so GetMessageW later sees the same WM_QUIT.
    if (q.quit) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quitCode);
        if (remove) q.quit = false;
        return true;
    }
    const auto now = Steady::now();
    Steady::time_point next = Steady::time_point::max();
    // Paint and timer messages are made up on demand, as the queue empties.
    for (auto& [h, w] : L().windows) {
        if (w->queue.get() != &q || w->destroying) continue;
        // A due hover is queued as a real posted message even when the filter rejects it, so a
        // later take with another filter still finds it. trackHover is cleared so that it fires
        // once.
        if (w->trackHover) {
            if (w->hoverDue <= now) {
                w->trackHover = false;
                MSG m{h, WM_MOUSEHOVER, 0, 0, 0, {}};
                q.posted.push_back(m);
                if (InFilter(m, hwnd, lo, hi)) {
                    *out = m;
                    // The message was pushed last, so pop_back takes back exactly it; a peek
                    // leaves it queued.
                    if (remove) q.posted.pop_back();
                    return true;
                }
            } else {
                next = std::min(next, w->hoverDue);
            }
        }
    }
    // Due timers go before painting: a window repainting on every animation tick
    // (each paint ends with a pause) would otherwise hold its timers back for ever.
    // A timer keeps its pace: the next time is counted from when it was due, not
    // from when it was served, so a late tick does not push every later one.
    for (auto& [h, w] : L().windows) {
        if (w->queue.get() != &q || w->destroying) continue;
        for (auto& [id, t] : w->timers) {
            // Example: interval 100 ms, due at 1000, taken at 1030: next due is 1100. Taken at
            // 1250 instead, 1100 has already passed, so next due is 1350 and the missed ticks are
            // dropped rather than delivered in a burst.
            if (t.due <= now) {
                MSG m{h, WM_TIMER, id, 0, 0, {}};
                if (!InFilter(m, hwnd, lo, hi)) continue;
                // A peek leaves due unchanged, so the same tick is reported again.
                if (remove) {
                    t.due += std::chrono::milliseconds(t.interval);
                    if (t.due <= now) t.due = now + std::chrono::milliseconds(t.interval);
                }
                *out = m;
                return true;
            }
            next = std::min(next, t.due);
        }
    }
    // Paint comes last, and only for a window whose whole parent chain is visible and which is not
    // minimized; hasUpdate is cleared only by ValidateRect, so a procedure that never validates is
    // offered WM_PAINT on every take.
    for (auto& [h, w] : L().windows) {
        if (w->queue.get() != &q || w->destroying) continue;
        if (w->hasUpdate && ShownLocked(*w) && !w->minimized) {
            MSG m{h, WM_PAINT, 0, 0, 0, {}};
            if (InFilter(m, hwnd, lo, hi)) {
                *out = m;
                return true;
            }
        }
    }
    // The +1 keeps the wake from landing just before the due time. For example, 0.4 ms left
    // truncates to 0 and becomes 1; -1 means nothing timed is pending.
    if (waitMs) {
        if (next == Steady::time_point::max()) {
            *waitMs = -1;
        } else {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            *waitMs = static_cast<int>(std::max<long long>(1, ms));
        }
    }
    return false;
}

// A thread without Qt waits on its condition variable until a posted message, a send, a task or
// quit is there, or until waitMs runs out; the predicate is checked under the lock, so a wake that
// comes before the wait is not lost.
void WaitFor(ThreadQueue& q, int waitMs) {
    if (q.qtThread) {
        // Qt waits for its own events and for HostWake, which every poster
        // calls (a wake that comes before the wait ends it at once): with no
        // timer due the thread sleeps until something happens.
        HostProcessEvents(waitMs < 0 ? kHostWaitForever : waitMs);
        return;
    }
    std::unique_lock lock(L().mutex);
    auto ready = [&] { return !q.posted.empty() || !q.sent.empty() || !q.tasks.empty() || q.quit; };
    if (waitMs < 0)
        q.cv.wait(lock, ready);
    else
        q.cv.wait_for(lock, std::chrono::milliseconds(waitMs), ready);
}

void DestroyOnOwner(HWND hwnd);
HWND TopLevelLocked(HWND hwnd);
HWND ChangeFocus(HWND hwnd, bool hostToo);

}  // namespace

// Lets code outside this namespace, such as the drop-file functions, lock the same mutex.
std::mutex& LayerMutex() { return L().mutex; }

// Adds up the rects of the WS_CHILD chain to give screen coordinates. For example, a parent at
// (100,50) with a child whose rect begins at (10,5) puts the child at (110,55). A top-level
// window's rect is already in screen coordinates.
POINT OriginLocked(const WindowData& w) {
    POINT p{w.rect.left, w.rect.top};
    if (w.style & WS_CHILD) {
        if (auto parent = FindLocked(w.parent)) {
            const POINT o = OriginLocked(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

// Visible only when the window and every ancestor through WS_CHILD are visible; a missing parent
// counts as hidden.
bool ShownLocked(const WindowData& w) {
    if (!w.visible) return false;
    if (w.style & WS_CHILD) {
        auto parent = FindLocked(w.parent);
        return parent && ShownLocked(*parent);
    }
    return true;
}

void SetKeyDown(int vk, bool down) {
    if (vk >= 0 && vk < 256) g_keys[vk] = down;
}

// Asks a top-level window for its track limits through WM_GETMINMAXINFO, calling the procedure
// without the lock. The window may be destroyed during the call, so it is looked up again before
// the limits are stored. Children keep whatever limits they had.
void QueryLimits(HWND hwnd) {
    MINMAXINFO info{};
    const RECT work = HostWorkArea(POINT{0, 0});
    info.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
    info.ptMaxTrackSize = POINT{0, 0};
    info.ptMinTrackSize = POINT{0, 0};
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || (win->style & WS_CHILD)) return;
    }
    CallProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return;
    win->limits = SizeLimits{std::max(0, static_cast<int>(info.ptMinTrackSize.x)),
                             std::max(0, static_cast<int>(info.ptMinTrackSize.y)),
                             std::max(0, static_cast<int>(info.ptMaxTrackSize.x)),
                             std::max(0, static_cast<int>(info.ptMaxTrackSize.y))};
}

// Requires the lock to be held. The returned shared pointer stays valid after the lock is
// released.
std::shared_ptr<WindowData> FindLocked(HWND hwnd) {
    auto it = L().windows.find(hwnd);
    if (it == L().windows.end()) return nullptr;
    return it->second;
}

// Gives the thread its queue, created on first use and registered under the next thread id.
// t_queue is per thread, so reading it needs no lock.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (t_queue) return t_queue;
    auto q = std::make_shared<ThreadQueue>();
    q->thread = std::this_thread::get_id();
    {
        std::lock_guard lock(L().mutex);
        q->id = ++L().lastThread;
        L().queues[q->id] = q;
    }
    t_queue = q;
    return q;
}

// Condition-variable waiters (WaitFor, AwaitSent) and a Qt event loop each need their own wake-up.
void WakeLocked(ThreadQueue& queue) {
    queue.cv.notify_all();
    if (queue.qtThread) HostWake();
}

void PostLocked(ThreadQueue& queue, const MSG& msg) {
    queue.posted.push_back(msg);
    WakeLocked(queue);
}

// The procedure is read under the lock and called without it. A window that is gone answers 0, and
// a class with no procedure falls back to DefWindowProcW.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return 0;
        proc = win->proc;
    }
    return proc ? proc(hwnd, msg, w, l) : DefWindowProcW(hwnd, msg, w, l);
}

// On the owner thread the task runs at once, before RunOnOwner returns. From another thread it is
// queued and RunOnOwner returns without waiting. For a dead window it is dropped. A queued task
// runs even if the window dies first, so the tasks given here check the handle themselves or go
// through Host calls.
void RunOnOwner(HWND hwnd, std::function<void()> task) {
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return;
        owner = win->queue;
        if (owner->thread != std::this_thread::get_id()) {
            owner->tasks.push_back(std::move(task));
            WakeLocked(*owner);
            return;
        }
    }
    task();
}

void PixelsChanged(HWND hwnd) {
    RunOnOwner(hwnd, [hwnd] { HostRepaint(hwnd); });
}

namespace {

// Teardown order: mark the window destroying, which also guards against re-entry, destroy the
// windows it parents or owns, hide it, send WM_DESTROY and WM_NCDESTROY, then purge its queued
// work and erase it, and only then free the native host, outside the lock.
void DestroyOnOwner(HWND hwnd) {
    std::vector<HWND> owned;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || win->destroying) return;
        win->destroying = true;
        for (auto& [h, w] : L().windows)
            if (w->parent == hwnd && !w->destroying) owned.push_back(h);
        if (L().capture == hwnd) L().capture = nullptr;
    }
    // Each of these goes through DestroyWindow, so a window owned by another thread is torn down
    // later on that thread.
    for (HWND h : owned) DestroyWindow(h);
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (win) win->visible = false;
    }
    CallProc(hwnd, WM_DESTROY, 0, 0);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);
    void* host = nullptr;
    std::vector<std::shared_ptr<SentMessage>> orphans;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return;
        host = win->host;
        win->host = nullptr;
        auto& q = *win->queue;
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(),
                                      [&](const MSG& m) { return m.hwnd == hwnd; }),
                       q.posted.end());
        for (auto it = q.sent.begin(); it != q.sent.end();) {
            if ((*it)->hwnd == hwnd) {
                orphans.push_back(*it);
                it = q.sent.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& s : orphans) {
            // Senders still waiting on this window are woken with done set and no call made.
            s->done = true;
            if (s->sender) WakeLocked(*s->sender);
        }
        if (L().focus == hwnd) L().focus = nullptr;
        if (L().active == hwnd) L().active = nullptr;
        L().windows.erase(hwnd);
        L().order.erase(std::remove(L().order.begin(), L().order.end(), hwnd), L().order.end());
    }
    // Freed after the window is erased, so nothing can reach a host that is being freed.
    if (host) HostDestroy(host);
}

}  // namespace
}  // namespace detail

using namespace detail;

// A name that is already registered returns the existing atom and leaves that class unchanged; a
// null or empty name fails with 0.
UINT RegisterClassExW(const WNDCLASSEXW* cls) {
    if (!cls || !cls->lpszClassName || !*cls->lpszClassName) return 0;
    std::lock_guard lock(L().mutex);
    auto it = L().classes.find(cls->lpszClassName);
    if (it != L().classes.end()) return it->second.atom;
    ClassEntry e;
    e.cls = *cls;
    e.name = cls->lpszClassName;
    e.cls.lpszClassName = nullptr;
    e.atom = ++L().lastAtom;
    L().classes[e.name] = e;
    return e.atom;
}

// The returned lpszClassName points into the layer's stored entry, not into the caller's string.
BOOL GetClassInfoExW(HINSTANCE, const wchar_t* className, WNDCLASSEXW* out) {
    if (!className) return FALSE;
    std::lock_guard lock(L().mutex);
    auto it = L().classes.find(className);
    if (it == L().classes.end()) return FALSE;
    if (out) {
        *out = it->second.cls;
        out->lpszClassName = it->second.name.c_str();
    }
    return TRUE;
}

// Creation order: record the window, create its native host on a Qt thread, send WM_NCCREATE and
// WM_CREATE, read the size limits, send the initial WM_SIZE and WM_MOVE, apply state to the host,
// then show it if WS_VISIBLE was given. Any procedure along the way may destroy the window, and
// then the result is null.
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!className) return nullptr;
    auto queue = CurrentQueue();
    // Asked before the lock is taken; its answer marks the calling thread's queue as a Qt thread,
    // which changes how that thread is woken and how it waits.
    const bool qt = HostEnsureApplication();
    auto win = std::make_shared<WindowData>();
    HWND hwnd;
    {
        std::lock_guard lock(L().mutex);
        auto it = L().classes.find(className);
        if (it == L().classes.end()) return nullptr;
        // A parent handle that does not name a live window fails creation.
        if (parent && !FindLocked(parent)) return nullptr;
        queue->qtThread = qt;
        hwnd = reinterpret_cast<HWND>(++L().lastHandle);
        win->handle = hwnd;
        win->className = className;
        win->classStyle = it->second.cls.style;
        win->isEdit = it->second.cls.systemBase == kSystemClassEdit;
        win->proc = it->second.cls.lpfnWndProc;
        win->name = windowName ? windowName : L"";
        win->style = style & ~WS_VISIBLE;
        win->exStyle = exStyle;
        // A negative size becomes 0. For example, x = 10 with width -5 gives left = right = 10.
        win->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
        win->parent = parent;
        if (style & WS_CHILD) win->id = reinterpret_cast<std::intptr_t>(menu);
        win->queue = queue;
        win->enabled = (style & WS_DISABLED) == 0;
        L().windows[hwnd] = win;
        L().order.push_back(hwnd);
    }
    if (qt) {
        // The host exists before WM_NCCREATE, so the procedure can already reach its native side.
        void* host = HostCreate(hwnd);
        std::lock_guard lock(L().mutex);
        win->host = host;
    }
    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!CallProc(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyOnOwner(hwnd);
        return nullptr;
    }
    if (CallProc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyOnOwner(hwnd);
        return nullptr;
    }
    // WM_CREATE may have destroyed the window without failing.
    if (!IsWindow(hwnd)) return nullptr;
    QueryLimits(hwnd);
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(std::max(0, width), std::max(0, height)));
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (qt) HostApplyState(hwnd);
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Returns TRUE as soon as the destruction is scheduled; from another thread it happens later on
// the owner thread.
BOOL DestroyWindow(HWND hwnd) {
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || win->destroying) return FALSE;
    }
    const auto caller = std::this_thread::get_id();
    // The posted WM_NULL gives a loop blocked in GetMessageW on the owner thread a message to
    // return, so it can check again.
    RunOnOwner(hwnd, [hwnd, caller] {
        auto owner = CurrentQueue();
        DestroyOnOwner(hwnd);
        // Carried over from another thread: a loop waiting for this window to go
        // (a modal loop) is woken to look again.
        if (owner->thread != caller) {
            std::lock_guard lock(L().mutex);
            PostLocked(*owner, MSG{nullptr, WM_NULL, 0, 0, 0, {}});
        }
    });
    return TRUE;
}

// A window that is being destroyed still counts until DestroyOnOwner erases it.
BOOL IsWindow(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win != nullptr;
}

// The default behaviour for messages a procedure passes on; any message without a case answers 0.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_SETTEXT:
        SetWindowTextW(hwnd, reinterpret_cast<const wchar_t*>(l));
        return TRUE;
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(l), static_cast<int>(w));
    case WM_GETTEXTLENGTH:
        return GetWindowTextLengthW(hwnd);
    case WM_NCLBUTTONDOWN:
        if (w == HTCAPTION) HostStartSystemMove(hwnd);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    return proc ? proc(hwnd, msg, w, l) : DefWindowProcW(hwnd, msg, w, l);
}

// Unknown indexes, and windows that are gone, answer 0.
std::intptr_t GetWindowLongPtrW(HWND hwnd, int index) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = win->style;
        if (win->visible) s |= WS_VISIBLE;
        if (!win->enabled) s |= WS_DISABLED;
        if (win->minimized) s |= WS_MINIMIZE;
        if (win->maximized) s |= WS_MAXIMIZE;
        return static_cast<std::intptr_t>(s);
    }
    case GWL_EXSTYLE: return static_cast<std::intptr_t>(win->exStyle);
    case GWLP_USERDATA: return win->userData;
    case GWLP_ID: return win->id;
    default: return 0;
    }
}

// Returns the previous value; for GWL_STYLE that is the stored style, without the four state bits
// GetWindowLongPtrW adds. A style change is sent to the host on the owner thread.
std::intptr_t SetWindowLongPtrW(HWND hwnd, int index, std::intptr_t value) {
    std::intptr_t old = 0;
    bool restyle = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return 0;
        switch (index) {
        case GWL_STYLE:
            old = static_cast<std::intptr_t>(win->style);
            // For example, passing WS_VISIBLE here does not show the window.
            win->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE);
            restyle = true;
            break;
        case GWL_EXSTYLE:
            old = static_cast<std::intptr_t>(win->exStyle);
            win->exStyle = static_cast<DWORD>(value);
            restyle = true;
            break;
        case GWLP_USERDATA:
            old = win->userData;
            win->userData = value;
            break;
        case GWLP_ID:
            old = win->id;
            win->id = value;
            break;
        default:
            return 0;
        }
    }
    if (restyle) RunOnOwner(hwnd, [hwnd] { HostApplyState(hwnd); });
    return old;
}

// Properties are kept per window under their name; a second set with the same name replaces the
// value.
BOOL SetPropW(HWND hwnd, const wchar_t* name, void* value) {
    if (!name) return FALSE;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    win->props[name] = value;
    return TRUE;
}

void* GetPropW(HWND hwnd, const wchar_t* name) {
    if (!name) return nullptr;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return nullptr;
    auto it = win->props.find(name);
    return it == win->props.end() ? nullptr : it->second;
}

void* RemovePropW(HWND hwnd, const wchar_t* name) {
    if (!name) return nullptr;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return nullptr;
    auto it = win->props.find(name);
    if (it == win->props.end()) return nullptr;
    void* v = it->second;
    win->props.erase(it);
    return v;
}

// Returns the earliest-created match.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
    const std::vector<HWND> found = FindWindowsW(className, windowName);
    return found.empty() ? nullptr : found.front();
}

// Searches top-level windows in creation order, skipping those being destroyed; a null class or
// name matches anything.
std::vector<HWND> FindWindowsW(const wchar_t* className, const wchar_t* windowName) {
    std::vector<HWND> found;
    std::lock_guard lock(L().mutex);
    for (HWND h : L().order) {
        auto win = FindLocked(h);
        if (!win || win->destroying || (win->style & WS_CHILD)) continue;
        if (className && win->className != className) continue;
        if (windowName && win->name != windowName) continue;
        found.push_back(h);
    }
    return found;
}

// Copies at most size - 1 characters and always adds a terminator. For example, "Edit" with size 3
// gives "Ed" and returns 2.
int GetClassNameW(HWND hwnd, wchar_t* buffer, int size) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !buffer || size <= 0) return 0;
    int n = static_cast<int>(std::min<size_t>(win->className.size(), static_cast<size_t>(size - 1)));
    std::wmemcpy(buffer, win->className.c_str(), n);
    buffer[n] = 0;
    return n;
}

// The parent field holds the parent for a child and the owner for a top-level window, and this
// returns either one.
HWND GetParent(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win ? win->parent : nullptr;
}

// Only GW_OWNER is answered, and only for top-level windows.
HWND GetWindow(HWND hwnd, UINT cmd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || cmd != GW_OWNER || (win->style & WS_CHILD)) return nullptr;
    return win->parent;
}

// Returns whether the window was visible before the call. The state changes under the lock, then
// the owner thread gets WM_SHOWWINDOW, the host update and any WM_SIZE, and focus is moved last.
BOOL ShowWindow(HWND hwnd, int cmd) {
    bool wasVisible = false;
    bool sizeChange = false;
    UINT sizeKind = SIZE_RESTORED;
    int cx = 0, cy = 0;
    bool owner = false;
    bool activate = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || win->destroying) return FALSE;
        wasVisible = win->visible;
        owner = win->queue->thread == std::this_thread::get_id();
        const bool wasMin = win->minimized;
        const bool wasMax = win->maximized;
        activate = !(win->style & WS_CHILD) && !(win->exStyle & WS_EX_NOACTIVATE) &&
                   (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_SHOWMAXIMIZED || cmd == SW_RESTORE ||
                    cmd == SW_SHOWDEFAULT);
        // Hiding leaves the flag as it was.
        if (cmd != SW_HIDE) win->activateOnShow = activate;
        switch (cmd) {
        case SW_HIDE:
            win->visible = false;
            // Nothing shows a hidden top-level window's picture, and showing it
            // again repaints it whole: its copy of the pixels goes now.
            if (!(win->style & WS_CHILD)) {
                std::vector<std::uint32_t>().swap(win->pixels);
                win->pixelWidth = win->pixelHeight = 0;
            }
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: win->visible = true; win->minimized = true; break;
        case SW_MAXIMIZE: win->visible = true; win->minimized = false; win->maximized = true; break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: win->visible = true; win->minimized = false; win->maximized = false; break;
        default: win->visible = true; break;
        }
        // Only a move into or out of minimized or maximized sends WM_SIZE; a minimized window
        // reports 0 x 0.
        if (win->minimized != wasMin || win->maximized != wasMax) {
            sizeChange = true;
            sizeKind = win->minimized ? SIZE_MINIMIZED : win->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            cx = win->rect.right - win->rect.left;
            cy = win->rect.bottom - win->rect.top;
        }
        // Showing a hidden window, or restoring a minimized one, invalidates its whole client
        // area.
        if (win->visible && (!wasVisible || wasMin)) {
            win->hasUpdate = true;
            win->update = ClientOf(*win);
            WakeLocked(*win->queue);
        }
    }
    // Runs on the owner thread and checks visibility when it runs, so a show and hide that cancel
    // out before then send no WM_SHOWWINDOW.
    auto notify = [=] {
        bool visibleNow = IsWindowVisible(hwnd);
        if (visibleNow != wasVisible) CallProc(hwnd, WM_SHOWWINDOW, visibleNow ? 1 : 0, 0);
        HostApplyState(hwnd);
        if (sizeChange) CallProc(hwnd, WM_SIZE, sizeKind, MAKELPARAM(sizeKind == SIZE_MINIMIZED ? 0 : cx,
                                                                       sizeKind == SIZE_MINIMIZED ? 0 : cy));
    };
    // Called inline on the owner thread, so WM_SHOWWINDOW and WM_SIZE arrive before ShowWindow
    // returns.
    if (owner) notify();
    else RunOnOwner(hwnd, notify);
    // Showing activates unless the command says not to: a popup that never gains
    // activation could never lose it (menus close on that), a message box would
    // get no keys.
    if (activate && IsWindowVisible(hwnd)) SetFocus(hwnd);
    if (cmd == SW_HIDE) {
        bool hadFocus = false;
        {
            std::lock_guard lock(L().mutex);
            // Counts focus held by the window itself or by any of its children.
            hadFocus = L().focus && (L().focus == hwnd || TopLevelLocked(L().focus) == hwnd);
            if (L().active == hwnd) {
                hadFocus = true;
            }
        }
        // A hidden window keeps neither activation nor focus; the owner gets them back.
        if (hadFocus) {
            // For a top-level window, GetParent gives the owner.
            HWND owner = GetParent(hwnd);
            if (owner && IsWindowVisible(owner)) SetFocus(owner);
            else ChangeFocus(nullptr, false);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

// Checks only the window's own flag, unlike ShownLocked, which also looks at the parent chain.
BOOL IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win && win->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win && win->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win && win->maximized ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call. A call that changes nothing sends
// nothing. From another thread, WM_ENABLE is posted; on the owner thread it is sent at once.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool wasDisabled = false;
    bool owner = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        wasDisabled = !win->enabled;
        if (win->enabled == (enable != 0)) return wasDisabled ? TRUE : FALSE;
        win->enabled = enable != 0;
        owner = win->queue->thread == std::this_thread::get_id();
        if (!owner) PostLocked(*win->queue, MSG{hwnd, WM_ENABLE, static_cast<WPARAM>(enable != 0), 0, 0, {}});
        if (!win->enabled && L().capture == hwnd) L().capture = nullptr;
    }
    if (owner) CallProc(hwnd, WM_ENABLE, enable != 0, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win && win->enabled ? TRUE : FALSE;
}

// Move and size are worked out under the lock; the owner thread is then told through WM_MOVE,
// WM_SIZE and the host update; show and hide flags are applied last.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    // From another thread, the limits last stored are used, since asking again would call the
    // procedure on the wrong thread.
    bool moved = false, sized = false;
    RECT r;
    // The window's size limits, asked afresh when this is its own thread.
    if (!(flags & SWP_NOSIZE) && IsWindowThread(hwnd)) QueryLimits(hwnd);
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        r = win->rect;
        RECT n = r;
        if (!(flags & SWP_NOMOVE)) {
            n.right = x + (r.right - r.left);
            n.bottom = y + (r.bottom - r.top);
            n.left = x;
            n.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            const SizeLimits& lim = win->limits;
            cx = std::max(0, cx);
            cy = std::max(0, cy);
            // The maximum is applied first and the minimum after it, so a minimum larger than the
            // maximum wins. For example, with a minimum of 200x100 and no maximum, a width of 50
            // becomes 200.
            if (lim.maxX > 0) cx = std::min(cx, lim.maxX);
            if (lim.maxY > 0) cy = std::min(cy, lim.maxY);
            cx = std::max(cx, lim.minX);
            cy = std::max(cy, lim.minY);
            n.right = n.left + cx;
            n.bottom = n.top + cy;
        }
        moved = n.left != r.left || n.top != r.top;
        sized = (n.right - n.left) != (r.right - r.left) || (n.bottom - n.top) != (r.bottom - r.top);
        win->rect = n;
        r = n;
        // Z-order only sets or clears the topmost bit; the layer keeps no stacking order of its
        // own.
        if (!(flags & SWP_NOZORDER)) {
            if (after == HWND_TOPMOST) win->exStyle |= WS_EX_TOPMOST;
            if (after == HWND_NOTOPMOST) win->exStyle &= ~WS_EX_TOPMOST;
        }
        // A size change invalidates the whole client area.
        if (sized) {
            win->hasUpdate = true;
            win->update = ClientOf(*win);
            WakeLocked(*win->queue);
        }
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool frame = (flags & SWP_FRAMECHANGED) != 0;
    // SWP_FRAMECHANGED sends both notifications even when nothing moved. A child reports its
    // position relative to its parent.
    RunOnOwner(hwnd, [=] {
        if (moved || frame) CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        if (sized || frame) CallProc(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(w, h));
        HostApplyState(hwnd);
    });
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The repaint argument is ignored; a size change invalidates the window anyway.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Screen coordinates, with OriginLocked adding in the parents' offsets.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !rect) return FALSE;
    const POINT o = OriginLocked(*win);
    *rect = RECT{o.x, o.y, o.x + (win->rect.right - win->rect.left), o.y + (win->rect.bottom - win->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !rect) return FALSE;
    *rect = ClientOf(*win);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !p) return FALSE;
    const POINT o = OriginLocked(*win);
    p->x += o.x;
    p->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !p) return FALSE;
    const POINT o = OriginLocked(*win);
    p->x -= o.x;
    p->y -= o.y;
    return TRUE;
}

RECT GetWorkAreaNear(POINT point) { return HostWorkArea(point); }

// Null text is stored as empty. No WM_SETTEXT is sent; the host is brought up to date on the owner
// thread.
BOOL SetWindowTextW(HWND hwnd, const wchar_t* text) {
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        win->name = text ? text : L"";
    }
    RunOnOwner(hwnd, [hwnd] { HostApplyState(hwnd); });
    return TRUE;
}

// The icon is loaded before the lock is taken, and a load that fails leaves the old icon in place.
BOOL SetWindowIconFile(HWND hwnd, const std::wstring& path) {
    std::shared_ptr<void> icon = HostLoadIcon(path);
    if (!icon) return FALSE;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        win->icon = std::move(icon);
    }
    RunOnOwner(hwnd, [hwnd] { HostApplyState(hwnd); });
    return TRUE;
}

// Returns the number of characters copied, without the terminator, cut to size - 1.
int GetWindowTextW(HWND hwnd, wchar_t* buffer, int size) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || !buffer || size <= 0) return 0;
    int n = static_cast<int>(std::min<size_t>(win->name.size(), static_cast<size_t>(size - 1)));
    std::wmemcpy(buffer, win->name.c_str(), n);
    buffer[n] = 0;
    return n;
}

int GetWindowTextLengthW(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win ? static_cast<int>(win->name.size()) : 0;
}

// Clipped to the client area and merged as a bounding box. For example, in a 100x100 window,
// {90,90,200,200} becomes {90,90,100,100}, and merged with a pending {0,0,10,10} gives
// {0,0,100,100}. An area left empty after clipping changes nothing.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    RECT client = ClientOf(*win);
    RECT r = rect ? Intersect(*rect, client) : client;
    if (RectEmpty(r)) return TRUE;
    win->update = win->hasUpdate ? Union(win->update, r) : r;
    win->hasUpdate = true;
    WakeLocked(*win->queue);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    // The region is one rectangle, so validating a part only clears it when the
    // part covers it all.
    if (!rect) {
        // For example, with {0,0,100,100} pending, validating {0,0,50,100} leaves all of it
        // pending.
        win->hasUpdate = false;
        win->update = RECT{};
    } else if (win->hasUpdate && rect->left <= win->update.left && rect->top <= win->update.top &&
               rect->right >= win->update.right && rect->bottom >= win->update.bottom) {
        win->hasUpdate = false;
        win->update = RECT{};
    }
    return TRUE;
}

// The erase argument is ignored. The result says whether anything is pending.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    if (rect) *rect = win->hasUpdate ? win->update : RECT{};
    return win->hasUpdate ? TRUE : FALSE;
}

// Paints at once only on the owner thread, and checks only the window's own visible flag. From any
// other thread it does nothing and the queue paints later.
BOOL UpdateWindow(HWND hwnd) {
    bool paint = false;
    bool owner = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        paint = win->hasUpdate && win->visible;
        owner = win->queue->thread == std::this_thread::get_id();
    }
    if (paint && owner) CallProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {

// `opaque`: an ordinary window ignores alpha, so its pixels are kept opaque
// and can be shown as they are. The caller holds the layer's lock for the
// pixels; a thread sanitizer need not follow every pixel (it made sanitizer
// builds of the window tests crawl), the lock it still sees.
#if defined(__SANITIZE_THREAD__)
__attribute__((no_sanitize("thread")))
#endif
void CopyPixels(WindowData& win, const std::uint32_t* pixels, int width, int height, int stride, bool bottomUp,
                const RECT& area, bool opaque) {
    // The store is kept at the window's size. After a resize the overlapping top-left part is kept
    // and new pixels start as 0. For example, 100x50 becoming 120x40 keeps columns 0 to 99 of rows
    // 0 to 39.
    const int cw = win.rect.right - win.rect.left;
    const int ch = win.rect.bottom - win.rect.top;
    if (win.pixelWidth != cw || win.pixelHeight != ch) {
        std::vector<std::uint32_t> fresh(static_cast<size_t>(std::max(0, cw)) * std::max(0, ch), 0);
        for (int y = 0; y < std::min(ch, win.pixelHeight); ++y)
            for (int x = 0; x < std::min(cw, win.pixelWidth); ++x)
                fresh[static_cast<size_t>(y) * cw + x] = win.pixels[static_cast<size_t>(y) * win.pixelWidth + x];
        win.pixels.swap(fresh);
        win.pixelWidth = cw;
        win.pixelHeight = ch;
    }
    // Only the part of area that lies inside both the store and the source is copied.
    RECT r = Intersect(area, RECT{0, 0, std::min(cw, width), std::min(ch, height)});
    if (RectEmpty(r)) return;
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = r.top; y < r.bottom; ++y) {
        // In a bottom-up source, row y is read from row height - 1 - y. For example, with height
        // 50, row 0 comes from row 49.
        const int srcRow = bottomUp ? height - 1 - y : y;
        // stride is counted in bytes, so a padded source row is skipped correctly.
        const auto* src = reinterpret_cast<const std::uint32_t*>(base + static_cast<size_t>(srcRow) * stride);
        std::uint32_t* dst = &win.pixels[static_cast<size_t>(y) * cw];
        if (!opaque) {
            std::memcpy(dst + r.left, src + r.left, sizeof(std::uint32_t) * (r.right - r.left));
            continue;
        }
        // Forces the top byte to 0xFF. For example, 0x00336699 is stored as 0xFF336699.
        for (int x = r.left; x < r.right; ++x) dst[x] = src[x] | 0xFF000000u;
    }
}

}  // namespace

// Draws straight to the screen when the window is an ordinary visible top-level window, on its own
// thread, with a top-down source and no kept copy. Otherwise it copies into the window's store and
// repaints just the changed area. strideBytes must hold at least width * 4 bytes.
BOOL PresentPixels(HWND hwnd, const std::uint32_t* pixels, int width, int height, int strideBytes, bool bottomUp,
                   const RECT& area) {
    if (!pixels || width <= 0 || height <= 0 || strideBytes < width * 4) return FALSE;
    bool direct = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        // A normal present ends any per-pixel alpha left by UpdateLayeredWindowPixels.
        win->perPixelAlpha = false;
        direct = !win->keepPixels && !bottomUp && !(win->style & WS_CHILD) && !(win->exStyle & WS_EX_LAYERED) &&
                 win->visible && !win->minimized && win->queue->thread == std::this_thread::get_id();
    }
    // If the direct present fails, the copy path below is used.
    if (direct && HostPresent(hwnd, pixels, width, height, strideBytes, area)) {
        // On the screen now; a copy kept while the window could not show it is stale.
        std::lock_guard lock(L().mutex);
        if (auto win = FindLocked(hwnd); win && !win->pixels.empty()) {
            std::vector<std::uint32_t>().swap(win->pixels);
            win->pixelWidth = win->pixelHeight = 0;
        }
        return TRUE;
    }
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        CopyPixels(*win, pixels, width, height, strideBytes, bottomUp, area, true);
    }
    // Only what changed goes to the screen: a stream of live colours repaints
    // one control, not the whole window, every frame.
    RunOnOwner(hwnd, [hwnd, area] { HostRepaint(hwnd, area); });
    return TRUE;
}

// With keep set, PresentPixels always copies, so GetWindowPixels and SaveWindowImage read that
// copy.
BOOL KeepPresentedPixels(HWND hwnd, BOOL keep) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    win->keepPixels = keep != FALSE;
    return TRUE;
}

std::vector<std::uint32_t> GetShownPixelsForTesting(HWND hwnd, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!IsWindowThread(hwnd)) return {};
    return HostStorePixels(hwnd, width, height);
}

// Keeps the source alpha as given and always replaces the whole width x height area; the window
// must be layered.
BOOL UpdateLayeredWindowPixels(HWND hwnd, const std::uint32_t* pixels, int width, int height, int strideBytes,
                               bool bottomUp, BYTE constantAlpha) {
    if (!pixels || width <= 0 || height <= 0 || strideBytes < width * 4) return FALSE;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || !(win->exStyle & WS_EX_LAYERED)) return FALSE;
        win->perPixelAlpha = true;
        win->alpha = constantAlpha;
        CopyPixels(*win, pixels, width, height, strideBytes, bottomUp, RECT{0, 0, width, height}, false);
    }
    PixelsChanged(hwnd);
    return TRUE;
}

// Turns off per-pixel alpha, so the constant alpha and the colour key apply from now on.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || !(win->exStyle & WS_EX_LAYERED)) return FALSE;
        win->colorKey = key;
        win->alpha = (flags & LWA_ALPHA) ? alpha : 255;
        win->layeredFlags = flags;
        win->perPixelAlpha = false;
    }
    RunOnOwner(hwnd, [hwnd] { HostApplyState(hwnd); HostRepaint(hwnd); });
    return TRUE;
}

// The new list replaces the old region whole.
BOOL SetWindowRgn(HWND hwnd, const std::vector<RECT>& rects, BOOL redraw) {
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        win->region = rects;
    }
    RunOnOwner(hwnd, [hwnd] { HostApplyState(hwnd); });
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return TRUE;
}

// Returns the kept copy when there is one, when keeping is on, or when the caller is not the owner
// thread, which cannot read the backing store; width and height are set from that copy first.
std::vector<std::uint32_t> GetWindowPixels(HWND hwnd, int* width, int* height) {
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (width) *width = win ? win->pixelWidth : 0;
        if (height) *height = win ? win->pixelHeight : 0;
        if (!win) return {};
        if (win->keepPixels || !win->pixels.empty() || win->queue->thread != std::this_thread::get_id())
            return win->pixels;
    }
    // Without a kept copy what the window shows is in its backing store.
    return HostStorePixels(hwnd, width, height);
}

// Prefers the kept copy and falls back to GetWindowPixels; a window with nothing to show fails.
// Alpha is saved only for a layered window that has per-pixel alpha.
BOOL SaveWindowImage(HWND hwnd, const std::string& pngPath) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    bool alpha = false;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return FALSE;
        pixels = win->pixels;
        w = win->pixelWidth;
        h = win->pixelHeight;
        alpha = (win->exStyle & WS_EX_LAYERED) && win->perPixelAlpha;
    }
    if (w <= 0 || h <= 0) pixels = GetWindowPixels(hwnd, &w, &h);
    if (w <= 0 || h <= 0) return FALSE;
    return HostSavePng(pixels, w, h, alpha, pngPath) ? TRUE : FALSE;
}

namespace {

// Waits for a message or task sent to another thread, serving this thread's own
// incoming sends meanwhile.
void AwaitSent(const std::shared_ptr<ThreadQueue>& self, const std::shared_ptr<SentMessage>& sent) {
    // Serves this thread's own incoming sends while it waits, so two threads that send to each
    // other do not deadlock. The 50 ms wake-up makes it check again even without a notify.
    for (;;) {
        ServeIncoming(*self);
        std::unique_lock lock(L().mutex);
        if (sent->done) return;
        self->cv.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return sent->done || !self->sent.empty() || !self->tasks.empty(); });
        if (sent->done) return;
    }
}

}  // namespace

// A null hwnd posts to the calling thread only if that thread already has a queue; none is created
// here. A window being destroyed refuses messages.
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    std::lock_guard lock(L().mutex);
    if (!hwnd) {
        auto q = t_queue;
        if (!q) return FALSE;
        PostLocked(*q, MSG{nullptr, msg, w, l, 0, {}});
        return TRUE;
    }
    auto win = FindLocked(hwnd);
    if (!win || win->destroying) return FALSE;
    PostLocked(*win->queue, MSG{hwnd, msg, w, l, 0, {}});
    return TRUE;
}

// A window on the calling thread is called directly; one on another thread has the message queued
// and is waited for. A window that is gone, or a send dropped by DestroyOnOwner, returns the
// result the message already held.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    auto self = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win) return 0;
        if (win->queue == self) {
            // Same thread: a plain call.
        } else {
            sent->hwnd = hwnd;
            sent->msg = msg;
            sent->w = w;
            sent->l = l;
            sent->sender = self;
            win->queue->sent.push_back(sent);
            WakeLocked(*win->queue);
        }
    }
    if (!sent->sender) return CallProc(hwnd, msg, w, l);
    AwaitSent(self, sent);
    std::lock_guard lock(L().mutex);
    return sent->result;
}


// Same thread: runs the task at once and returns TRUE. Another thread: waits and returns FALSE if
// the window died before the task could run.
BOOL RunOnWindowThread(HWND hwnd, std::function<void()> task) {
    if (!task) return FALSE;
    auto self = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(hwnd);
        if (!win || win->destroying) return FALSE;
        if (win->queue != self) {
            sent->hwnd = hwnd;
            sent->task = std::move(task);
            sent->sender = self;
            win->queue->sent.push_back(sent);
            WakeLocked(*win->queue);
        }
    }
    if (!sent->sender) {
        task();
        return TRUE;
    }
    AwaitSent(self, sent);
    std::lock_guard lock(L().mutex);
    return sent->ran ? TRUE : FALSE;
}

// Always queued, even on the owner thread, and run in order with the thread's other tasks, only if
// the window still exists then.
BOOL PostWindowTask(HWND hwnd, std::function<void()> task) {
    if (!task) return FALSE;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || win->destroying) return FALSE;
    win->queue->tasks.push_back([hwnd, task = std::move(task)] {
        if (IsWindow(hwnd)) task();
    });
    WakeLocked(*win->queue);
    return TRUE;
}

// Counts every task on the window thread's queue, not only this window's.
std::size_t PendingWindowTasks(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win ? win->queue->tasks.size() : 0;
}

BOOL IsWindowThread(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win && win->queue->thread == std::this_thread::get_id() ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM w, LPARAM l) {
    std::lock_guard lock(L().mutex);
    auto it = L().queues.find(threadId);
    if (it == L().queues.end()) return FALSE;
    auto q = it->second.lock();
    if (!q) return FALSE;
    PostLocked(*q, MSG{nullptr, msg, w, l, 0, {}});
    return TRUE;
}

// Only sets a flag; a second call replaces the code. WM_QUIT is reported only after the posted
// messages that pass the filter.
void PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    std::lock_guard lock(L().mutex);
    q->quit = true;
    q->quitCode = exitCode;
    WakeLocked(*q);
}

// Returns -1 for a null msg or a dead window filter, FALSE for WM_QUIT and TRUE for anything else.
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    if (!msg) return -1;
    if (hwnd && !IsWindow(hwnd)) return -1;
    auto q = CurrentQueue();
    for (;;) {
        int waitMs = -1;
        if (TakeMessage(*q, msg, hwnd, lo, hi, true, &waitMs)) {
            TrackKeyState(*msg);
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        WaitFor(*q, waitMs);
    }
}

// Key state is updated only when the message is removed.
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT removeFlags) {
    if (!msg) return FALSE;
    auto q = CurrentQueue();
    if (!TakeMessage(*q, msg, hwnd, lo, hi, (removeFlags & PM_REMOVE) != 0, nullptr)) return FALSE;
    if (removeFlags & PM_REMOVE) TrackKeyState(*msg);
    return TRUE;
}

// Returns at once if anything can be taken now. Otherwise it waits until the earlier of the next
// timer or hover and timeoutMs. For example, a timer due in 500 ms with a timeout of 100 waits 100
// ms; no timer and a timeout of -1 waits until woken.
void WaitMessageFor(int timeoutMs) {
    auto q = CurrentQueue();
    MSG m;
    int waitMs = -1;
    if (TakeMessage(*q, &m, nullptr, 0, 0, false, &waitMs)) return;
    if (timeoutMs >= 0 && (waitMs < 0 || waitMs > timeoutMs)) waitMs = timeoutMs;
    WaitFor(*q, waitMs);
}

BOOL TranslateMessage(const MSG*) {
    // Characters come with the key events from Qt already (WM_CHAR follows the
    // WM_KEYDOWN in the queue), so there is nothing left to translate.
    return FALSE;
}

// Thread messages, with a null hwnd, are not dispatched. A mouse move resets the hover countdown,
// so the hover fires only after the mouse stays still for hoverMs.
LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(msg->hwnd);
        if (!win) return 0;
        if (msg->message == WM_MOUSEMOVE && win->trackHover)
            win->hoverDue = Steady::now() + std::chrono::milliseconds(win->hoverMs);
    }
    LRESULT r = CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    return r;
}

DWORD GetCurrentThreadId() { return CurrentQueue()->id; }

// There is one process, so its id is always 1; the result is the owning thread's id, or 0 for a
// dead window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (processId) *processId = 1;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    return win ? win->queue->id : 0;
}

// Setting an id again restarts it with the new interval. An interval of 0 counts as 1 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void*) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win || win->destroying) return 0;
    WindowTimer t;
    t.interval = std::max(1u, elapseMs);
    t.due = Steady::now() + std::chrono::milliseconds(t.interval);
    win->timers[id] = t;
    WakeLocked(*win->queue);
    return id == 0 ? 1 : id;
}

// Also removes any WM_TIMER for this id already in the posted queue. The result says whether the
// timer existed.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(hwnd);
    if (!win) return FALSE;
    auto& q = win->queue->posted;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id; }),
            q.end());
    return win->timers.erase(id) ? TRUE : FALSE;
}

// A handle that names no window leaves the capture as it was; the previous capture is returned in
// both cases.
HWND SetCapture(HWND hwnd) {
    std::lock_guard lock(L().mutex);
    HWND old = L().capture;
    if (FindLocked(hwnd)) L().capture = hwnd;
    return old;
}

BOOL ReleaseCapture() {
    std::lock_guard lock(L().mutex);
    L().capture = nullptr;
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard lock(L().mutex);
    return L().capture;
}

namespace detail {
namespace {

// Follows the WS_CHILD chain upward and stops at the first window that is not a child or whose
// parent is gone.
HWND TopLevelLocked(HWND hwnd) {
    auto win = FindLocked(hwnd);
    while (win && (win->style & WS_CHILD)) {
        auto parent = FindLocked(win->parent);
        if (!parent) break;
        hwnd = win->parent;
        win = parent;
    }
    return hwnd;
}

// Moves activation to the top-level window of `hwnd` and the keyboard focus to
// `hwnd` (null: nothing active), and tells the windows in the desktop's order:
// the window losing activation, the one gaining it, then the focus change.
// `hostToo` also asks the platform to activate (our own calls); a change the
// platform reported itself does not ask again. Answers the previous focus.
HWND ChangeFocus(HWND hwnd, bool hostToo) {
    // Notifications are posted, not sent, so each window handles them on its own thread in queue
    // order.
    HWND oldFocus, oldActive, newActive = nullptr;
    {
        std::lock_guard lock(L().mutex);
        if (hwnd) {
            auto win = FindLocked(hwnd);
            if (!win || win->destroying) return nullptr;
            newActive = TopLevelLocked(hwnd);
        }
        oldFocus = L().focus;
        oldActive = L().active;
        L().focus = hwnd;
        L().active = newActive;
    }
    if (oldActive != newActive) {
        if (oldActive) {
            PostMessageW(oldActive, WM_NCACTIVATE, 0, 0);
            PostMessageW(oldActive, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(newActive));
        }
        if (newActive) {
            PostMessageW(newActive, WM_NCACTIVATE, 1, 0);
            PostMessageW(newActive, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(oldActive));
        }
    }
    if (oldFocus != hwnd) {
        if (oldFocus) PostMessageW(oldFocus, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        if (hwnd) PostMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldFocus), 0);
    }
    if (hwnd && hostToo) RunOnOwner(hwnd, [hwnd] { HostActivate(hwnd); });
    return oldFocus;
}

}  // namespace

// Drops reports for windows that are gone and for focus the layer already records, so a change the
// layer started is not reported back to it again.
void HostFocusChanged(HWND hwnd, bool in) {
    if (!in) return;  // the window or widget that takes the focus reports it
    {
        std::lock_guard lock(L().mutex);
        if (!FindLocked(hwnd) || L().focus == hwnd) return;
    }
    ChangeFocus(hwnd, false);
}

// Deactivation counts only for the window the layer holds as active.
void HostActivated(HWND hwnd, bool active) {
    HWND focus = nullptr;
    {
        std::lock_guard lock(L().mutex);
        if (!FindLocked(hwnd)) return;
        if (active) {
            // A repeated activation report changes nothing.
            if (L().active == hwnd) return;
            // Keep the focus on a child of this window if it had it.
            focus = L().focus && TopLevelLocked(L().focus) == hwnd ? L().focus : hwnd;
        } else {
            if (L().active != hwnd) return;
        }
    }
    ChangeFocus(active ? focus : nullptr, false);
}

}  // namespace detail

// A null hwnd clears focus only and posts WM_KILLFOCUS with no new window; activation is left as
// it is.
HWND SetFocus(HWND hwnd) {
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    if (!hwnd) {
        // No focus, but the active window stays active.
        HWND old;
        {
            std::lock_guard lock(L().mutex);
            old = L().focus;
            L().focus = nullptr;
        }
        if (old) PostMessageW(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    bool already;
    {
        std::lock_guard lock(L().mutex);
        already = L().focus == hwnd && L().active == TopLevelLocked(hwnd);
    }
    // For example, a window already focused but hidden and shown again is still brought to the
    // front by the platform.
    if (already) {
        // Already there for us; the platform may still need telling.
        RunOnOwner(hwnd, [hwnd] { HostActivate(hwnd); });
        return hwnd;
    }
    return ChangeFocus(hwnd, true);
}

HWND GetFocus() {
    std::lock_guard lock(L().mutex);
    return L().focus;
}

HWND GetActiveWindow() {
    std::lock_guard lock(L().mutex);
    return L().active;
}

// Same as SetFocus on the window, which activates its top-level window.
BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    SetFocus(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// Hover tracking restarts its countdown on each call; leave tracking only sets a flag here.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track) return FALSE;
    std::lock_guard lock(L().mutex);
    auto win = FindLocked(track->hwndTrack);
    if (!win) return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_LEAVE) win->trackLeave = false;
        if (track->dwFlags & TME_HOVER) win->trackHover = false;
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) win->trackLeave = true;
    if (track->dwFlags & TME_HOVER) {
        win->trackHover = true;
        win->hoverMs = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        win->hoverDue = Steady::now() + std::chrono::milliseconds(win->hoverMs);
        WakeLocked(*win->queue);
    }
    return TRUE;
}

// Only the high bit is reported; the toggle bit is always 0.
short GetKeyState(int vk) { return (vk >= 0 && vk < 256 && g_keys[vk]) ? static_cast<short>(0x8000) : 0; }
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }
void SetKeyStateForTesting(int vk, bool down) {
    if (vk >= 0 && vk < 256) g_keys[vk] = down;
}

BOOL GetCursorPos(POINT* p) {
    if (!p) return FALSE;
    *p = HostCursorPos();
    return TRUE;
}

UINT GetDoubleClickTime() { return HostDoubleClickTime(); }
UINT GetCaretBlinkTime() { return 530; }

// The cursor id itself serves as the handle, and SetCursor hands it to the host unchanged.
HCURSOR LoadCursorW(HINSTANCE, std::uintptr_t id) { return reinterpret_cast<HCURSOR>(id); }

// One current cursor for the process, applied to the capture window, or to the active window if
// nothing has captured the mouse.
HCURSOR SetCursor(HCURSOR cursor) {
    static std::atomic<std::uintptr_t> current{IDC_ARROW};
    std::uintptr_t old = current.exchange(reinterpret_cast<std::uintptr_t>(cursor));
    HWND target = GetCapture();
    if (!target) target = GetActiveWindow();
    if (target) {
        auto id = reinterpret_cast<std::uintptr_t>(cursor);
        RunOnOwner(target, [target, id] { HostSetCursor(target, id); });
    }
    return reinterpret_cast<HCURSOR>(old);
}

void SetTipText(HWND owner, const std::wstring& text, bool active) {
    RunOnOwner(owner, [owner, text, active] { HostSetTip(owner, text, active); });
}

// Relayed only on the window's own thread, since the tooltip lives on the host side.
void RelayTipEvent(const MSG& msg) {
    if (!msg.hwnd) return;
    {
        std::lock_guard lock(L().mutex);
        auto win = FindLocked(msg.hwnd);
        if (!win || win->queue->thread != std::this_thread::get_id()) return;
    }
    HostRelayTip(msg);
}

}  // namespace platform

// --- Dropped files ---------------------------------------------------------------------

namespace platform {

// The record behind an HDROP handle: the dropped paths and the drop point.
struct DropFiles {
    std::vector<std::wstring> paths;
    POINT point;
};

BOOL DragAcceptFiles(HWND hwnd, BOOL accept) {
    std::lock_guard lock(detail::LayerMutex());
    auto win = detail::FindLocked(hwnd);
    if (!win) return FALSE;
    win->acceptFiles = accept != FALSE;
    return TRUE;
}

BOOL IsDropTarget(HWND hwnd) {
    std::lock_guard lock(detail::LayerMutex());
    auto win = detail::FindLocked(hwnd);
    return win && win->acceptFiles ? TRUE : FALSE;
}

// An index of 0xFFFFFFFF returns the number of paths. A valid index copies that path and returns
// 1, not its length; an index out of range returns 0.
UINT DragQueryFileW(HDROP drop, UINT index, std::wstring* name) {
    if (!drop) return 0;
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->paths.size());
    if (index >= drop->paths.size()) return 0;
    if (name) *name = drop->paths[index];
    return 1;
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    if (!drop || !point) return FALSE;
    *point = drop->point;
    return TRUE;
}

// A window that does not accept files, or an empty path list, gets nothing.
BOOL DropFilesOnWindow(HWND hwnd, const std::vector<std::wstring>& paths, POINT point) {
    if (paths.empty() || !IsDropTarget(hwnd)) return FALSE;
    // The layer owns the drop: it lives exactly as long as the message is served.
    DropFiles drop{paths, point};
    // SendMessageW returns only after the handler has run, on any thread, so the drop record stays
    // valid for the whole call; a handler must not keep the pointer after it returns.
    SendMessageW(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    return TRUE;
}

}  // namespace platform
