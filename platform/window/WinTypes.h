// The plain value types and message numbers of the window layer.
//
// The toolkit was written against the classic desktop window API, so the layer
// keeps its names, sizes and numbers: a message posted as WM_USER + 66 here has
// the number 1090 everywhere. Nothing in this header knows Qt; it is safe to
// include from any module.
#pragma once

#include <cstdint>

namespace platform {

using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using COLORREF = std::uint32_t;

#ifndef TRUE
// Spelled-out truth value for BOOL results; the layer's functions answer with TRUE and FALSE
// rather than with C++ bool.
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

// A window handle. The pointee is private to the layer; a handle stays unique
// for the life of the process (handles are never reused), so a stale handle is
// simply "not a window".
struct WindowHandle;
using HWND = WindowHandle*;
using HINSTANCE = void*;
using HMENU = void*;
using HCURSOR = void*;

// A point in pixels; mouse messages carry one packed into lParam as two signed 16-bit halves.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};

// A width and a height in pixels, kept in cx and cy.
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

// right and bottom lie just past the rectangle, so its width is right - left; RectEmpty in
// Window.cpp treats any rectangle with right <= left or bottom <= top as empty, for example {0, 0,
// 0, 5}.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// One queued message. time and pt stay zero in every message the layer makes itself, so only hwnd,
// message, wParam and lParam carry meaning.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Passed by address in lParam of WM_NCCREATE and WM_CREATE and valid only for that call;
// CreateWindowExW fills it field by field, so the unusual member order changes nothing there.
struct CREATESTRUCTW {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    const wchar_t* lpszName = nullptr;
    const wchar_t* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// RegisterClassExW keeps a copy with lpszClassName cleared, since the caller's string may not
// outlive the call; GetClassInfoExW points lpszClassName at the layer's own copy of the name
// instead.
struct WNDCLASSEXW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = nullptr;
    HCURSOR hCursor = nullptr;
    const wchar_t* lpszClassName = nullptr;
    // Which system class a class copied from GetClassInfoExW descends from (a
    // super-class of "Edit" gets a text field as its native side); 0 for none.
    int systemBase = 0;
};
// Given as systemBase to the built-in "Edit" class; CreateWindowExW marks a window as an edit when
// its class carries this value, so a class that copies Edit's WNDCLASSEXW inherits it.
inline constexpr int kSystemClassEdit = 1;

// QueryLimits offers the work area size in ptMaxSize and zero track sizes, then reads back only
// the two track sizes; a negative value becomes 0, and a maximum of 0 means no cap at all.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// TME_CANCEL in dwFlags turns tracking off for the kinds named beside it, and HOVER_DEFAULT in
// dwHoverTime stands for 400 ms.
struct TRACKMOUSEEVENT {
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// Low 16 bits. For example, LOWORD(0x00020005) is 5 and HIWORD of the same value is 2.
inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Packs two values, each cut to 16 bits. For example, MAKELPARAM(-1, 2) gives 0x2FFFF, and
// GET_X_LPARAM of that gives -1 again through the short cast.
inline constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>((static_cast<DWORD>(hi & 0xFFFF) << 16) | static_cast<DWORD>(lo & 0xFFFF));
}
// Mouse positions travel as signed 16-bit halves of lParam.
inline constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<short>(l & 0xFFFF); }
// The short cast keeps the sign, so a point above or left of a window comes out negative rather
// than as a value near 65535.
inline constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }
// Signed high word, a multiple of WHEEL_DELTA per notch. For example, a high word of 0xFF88 reads
// as -120.
inline constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<short>(HIWORD(w)); }
// Red goes in the low byte, blue in the third byte. For example, RGB(1, 2, 3) is 0x030201, and
// parts above 255 are cut to their low byte.
inline constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
// A nonzero result from WM_NCCREATE lets creation go on, while -1 from WM_CREATE undoes it; in
// both failing cases CreateWindowExW destroys the window and returns null.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
// DefWindowProcW answers TRUE to this, so a procedure that passes it on lets creation go on.
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
// TrackKeyState records a press in the key table when the message is taken off the queue; wParam
// values of 256 and above are ignored.
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// Sent from the key events themselves, so TranslateMessage has nothing to add.
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_COMMAND = 0x0111;
// Never posted by a timer: TakeMessage makes it up once the timer is due and the queue has nothing
// earlier.
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// The first and last mouse numbers bound a range for the lo and hi filter of GetMessageW and
// PeekMessageW.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
// Made up by TakeMessage once the hover time set by TrackMouseEvent passes, and sent once for each
// call of TrackMouseEvent.
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
// The first number free for the program's own messages.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT STM_SETIMAGE = 0x0172;
// wParam points at the layer's drop record, which exists only while the message is being handled.
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr WPARAM IMAGE_BITMAP = 0;

// WM_SIZE kinds.
inline constexpr UINT SIZE_RESTORED = 0;
// ShowWindow sends WM_SIZE with this kind and a size of 0 x 0 when a window becomes minimized.
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// Mouse key flags carried in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// Bits of wParam in mouse messages; they can be combined with one another.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Passed in wParam of WM_NCLBUTTONDOWN, it makes DefWindowProcW hand the window to the platform
// for a system move.
inline constexpr WPARAM HTCAPTION = 2;
// One wheel notch; two notches read as 240 or -240.
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys the toolkit itself looks at.
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
// The Alt key. TrackKeyState also marks it down for a WM_SYSKEYDOWN whose lParam has bit 29 set.
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F4 = 0x73;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// A window with WS_CHILD has its rect relative to its parent, takes its id from the menu argument
// and is never found by FindWindowW.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
// CreateWindowExW keeps this bit out of the stored style and calls ShowWindow at the end, so a
// window that starts visible is shown only after WM_CREATE, WM_SIZE and WM_MOVE.
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

// SetWindowPos sets or clears this bit when its insert-after handle is HWND_TOPMOST or
// HWND_NOTOPMOST.
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Required by UpdateLayeredWindowPixels and SetLayeredWindowAttributes; PresentPixels never draws
// such a window straight to the screen.
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
// ShowWindow does not activate or focus a window with this bit.
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// GetWindowLongPtrW adds the visible, disabled, minimized and maximized bits to the stored style;
// SetWindowLongPtrW drops those four bits, so they change only through ShowWindow and
// EnableWindow.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
// A free slot for the caller, stored and returned as it is.
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GWLP_ID = -12;  // a child window's control id (the menu argument of CreateWindowExW)

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
// Of these commands, ShowWindow activates only for SW_SHOWNORMAL, SW_SHOW, SW_SHOWMAXIMIZED,
// SW_RESTORE and SW_SHOWDEFAULT, and only for windows that are not children.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
// Commands with no case of their own in ShowWindow, such as this one, SW_SHOWNA and
// SW_SHOWMINNOACTIVE, only mark the window visible.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
// Has the same number as SW_MAXIMIZE, so both maximize, and both also activate.
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWDEFAULT = 10;

// The system "Edit" class: its messages, notifications (WM_COMMAND's high word of
// wParam, sent to the parent with the edit's handle in lParam) and styles.
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
// EM_LIMITTEXT and EM_SETLIMITTEXT are two names for one message.
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
// The high word of wParam in WM_COMMAND; MAKEWPARAM(id, EN_CHANGE) builds such a wParam.
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;
inline constexpr UINT EN_UPDATE = 0x0400;
inline constexpr UINT EN_MAXTEXT = 0x0501;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_NUMBER = 0x2000;
// Bits in wParam of EM_SETMARGINS that say which margin lParam sets.
inline constexpr WPARAM EC_LEFTMARGIN = 0x0001;
inline constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
// Same packing as MAKELPARAM, but unsigned. For example, MAKEWPARAM(5, 0x300) is 0x3000005.
inline constexpr std::uintptr_t MAKEWPARAM(int lo, int hi) {
    return (static_cast<std::uintptr_t>(hi & 0xFFFF) << 16) | static_cast<std::uintptr_t>(lo & 0xFFFF);
}

// SetWindowPos flags and special z-order handles.
inline constexpr UINT SWP_NOSIZE = 0x0001;
// Flags for SetWindowPos; SWP_SHOWWINDOW and SWP_HIDEWINDOW are applied after the move and the
// size change.
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
// HWND_TOPMOST and HWND_NOTOPMOST are markers, not windows. Real handles count up from 0x10001, so
// these two values never name one.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// TrackMouseEvent.
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;
// TrackMouseEvent reads this as 400 ms.
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

// PeekMessage.
inline constexpr UINT PM_NOREMOVE = 0x0000;
// Without this flag, a posted message stays queued and a due timer is not moved on, so the next
// look reports the same message again.
inline constexpr UINT PM_REMOVE = 0x0001;

// Layered windows.
inline constexpr DWORD LWA_COLORKEY = 0x00000001;
// Without this flag, SetLayeredWindowAttributes uses an alpha of 255 whatever value it is given.
inline constexpr DWORD LWA_ALPHA = 0x00000002;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
// Given to the built-in Edit class.
inline constexpr UINT CS_DBLCLKS = 0x0008;

}  // namespace platform
