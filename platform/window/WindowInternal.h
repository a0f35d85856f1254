// Private to the window layer: the state behind each handle and each thread's
// queue, and the seam to the Qt host (QtHost.cpp). Everything here is guarded
// by the one layer mutex (LayerMutex()) unless a field says otherwise.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/WinTypes.h"

namespace platform::detail {

using Steady = std::chrono::steady_clock;

struct SentMessage;

struct ThreadQueue {
    DWORD id = 0;
    std::thread::id thread;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<std::function<void()>> tasks;
    bool quit = false;
    int quitCode = 0;
    std::condition_variable cv;
    bool qtThread = false;  // the thread that owns the Qt application
};

struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM w = 0;
    LPARAM l = 0;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
    std::function<void()> task;  // set for RunOnWindowThread: run instead of the procedure
    bool ran = false;
};

struct WindowTimer {
    UINT interval = 0;
    Steady::time_point due;
};

// Size limits a window answered to WM_GETMINMAXINFO (0 = none).
struct SizeLimits {
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct WindowData {
    HWND handle = nullptr;
    std::wstring className;
    UINT classStyle = 0;
    WNDPROC proc = nullptr;
    std::wstring name;
    std::shared_ptr<void> icon;  // decoded picture for the desktop (HostLoadIcon), applied by HostApplyState
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;  // screen coordinates; the client area is the whole window
    HWND parent = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    std::intptr_t userData = 0;
    std::map<std::wstring, void*> props;
    bool hasUpdate = false;
    RECT update;
    bool destroying = false;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool enabled = true;
    BYTE alpha = 255;
    COLORREF colorKey = 0;
    DWORD layeredFlags = 0;
    bool perPixelAlpha = false;
    std::vector<RECT> region;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB, top row first
    // Whether the layer keeps a copy of what it presents (KeepPresentedPixels).
    bool keepPixels = true;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::map<UINT_PTR, WindowTimer> timers;
    bool trackLeave = false;
    bool trackHover = false;
    bool acceptFiles = false;
    UINT hoverMs = 400;
    Steady::time_point hoverDue;
    void* host = nullptr;  // the Qt widget; touched only on the owner thread
    std::intptr_t id = 0;  // a child's control id
    bool isEdit = false;   // of the "Edit" class or a super-class of it
    SizeLimits limits;
    bool activateOnShow = true;  // the last ShowWindow asked for activation
};

std::mutex& LayerMutex();
// Under LayerMutex.
std::shared_ptr<WindowData> FindLocked(HWND hwnd);
std::shared_ptr<ThreadQueue> CurrentQueue();
void WakeLocked(ThreadQueue& queue);
void PostLocked(ThreadQueue& queue, const MSG& msg);

// Calls the window procedure on the current (owner) thread; 0 for a dead window.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Runs `task` on the window's owner thread: now when that is this thread, else
// the next time the owner pumps messages.
void RunOnOwner(HWND hwnd, std::function<void()> task);
// The picture changed: schedule a repaint of the host window.
void PixelsChanged(HWND hwnd);

// The platform moved the keyboard focus into `hwnd` (a Qt focus event).
void HostFocusChanged(HWND hwnd, bool in);
// The platform activated or deactivated the top-level window `hwnd`.
void HostActivated(HWND hwnd, bool active);
// Screen position of a window's client origin (children are placed in their
// parent's client coordinates). Under LayerMutex.
POINT OriginLocked(const WindowData& w);
// Whether the window and all its parents are shown. Under LayerMutex.
bool ShownLocked(const WindowData& w);
// Asks the window for its size limits (owner thread) and keeps them.
void QueryLimits(HWND hwnd);
// Sets a key's state as the key messages do (input that does not pass the queue:
// keys typed into a text field).
void SetKeyDown(int vk, bool down);
// The system "Edit" class's window procedure (EditControl.cpp).
LRESULT EditWindowProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

// The Qt host. All but HostWake and HostIsQtThread run on the owner thread.
bool HostEnsureApplication();  // answers whether this thread owns the Qt application
bool HostIsQtThread();
void HostWake();
// waitMs < 0: don't wait; kHostWaitForever: until an event or a wake.
constexpr int kHostWaitForever = 0x7FFFFFFF;
void HostProcessEvents(int waitMs);
void* HostCreate(HWND hwnd);  // a child widget for WS_CHILD, a text field for "Edit"
void HostDestroy(void* host);
void HostApplyState(HWND hwnd);  // flags, geometry, title, visibility, mask
void HostRepaint(HWND hwnd);
// Repaints the part of the window's pixels that changed (client coordinates).
void HostRepaint(HWND hwnd, const RECT& area);
// Puts `area` of a top-down frame on the screen now, through the window's own
// paint (owner thread). False, nothing drawn, when the window cannot show it
// that way (not shown, no Qt window).
bool HostPresent(HWND hwnd, const std::uint32_t* pixels, int width, int height, int strideBytes, const RECT& area);
// The pixels of the window's backing store (what it shows), premultiplied ARGB,
// top row first; empty when it has none. Owner thread.
std::vector<std::uint32_t> HostStorePixels(HWND hwnd, int* width, int* height);
void HostStartSystemMove(HWND hwnd);
void HostActivate(HWND hwnd);
void HostSetCursor(HWND hwnd, std::uintptr_t id);
RECT HostWorkArea(POINT p);
POINT HostCursorPos();
UINT HostDoubleClickTime();
void HostSetTip(HWND owner, const std::wstring& text, bool active);
void HostRelayTip(const MSG& msg);
// Decodes an image file for a window's icon (any thread); null when it is no picture.
std::shared_ptr<void> HostLoadIcon(const std::wstring& path);
bool HostSavePng(const std::vector<std::uint32_t>& pixels, int w, int h, bool keepAlpha, const std::string& path);

}  // namespace platform::detail
