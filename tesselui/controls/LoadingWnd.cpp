// LoadingWnd: the waiting window with its animation and close button.
#include "LoadingWnd.h"

#include <algorithm>

#include "MRender.h"
#include "PopupPaint.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;
namespace D = platform::draw;

LoadingWnd::LoadingWnd() = default;

// Only a window that still exists is destroyed, so a window that was closed and destroyed earlier
// is not destroyed a second time.
LoadingWnd::~LoadingWnd() {
    if (GetSafeHwnd()) W::DestroyWindow(hwnd_);
}

BOOL LoadingWnd::CreateDlg(HWND owner, CRect rect) {
    // A second call while the window exists changes nothing: owner, images and rectangle stay as
    // they were, and it still reports success.
    if (GetSafeHwnd()) return TRUE;
    owner_ = owner;
    // The animation and logo are loaded before the window exists, so any draw after creation
    // already has them; a failed GIF load keeps the previous animation.
    LoadGifImage(L"loading/loading.gif");
    logo_ = popup::LoadSkinImage(L"logo/logo_loading.png");
    const DWORD ex = W::WS_EX_TOOLWINDOW | W::WS_EX_LAYERED;
    return Create(owner, L"Loading Window", 0x96020000, ex, rect) ? TRUE : FALSE;
}

BOOL LoadingWnd::LoadBKImage(const CString& name) {
    back_ = popup::LoadSkinImage(name);
    // The image is replaced even when the load fails, so a failed load leaves no background and
    // DrawWindow falls back to the plain fill; it repaints only once the window exists.
    if (GetSafeHwnd()) DrawWindow();
    return back_ ? TRUE : FALSE;
}

BOOL LoadingWnd::LoadBKImage(UINT id, const CString& type) {
    back_ = popup::LoadResourceImage(id, type);
    if (GetSafeHwnd()) DrawWindow();
    return back_ ? TRUE : FALSE;
}

BOOL LoadingWnd::LoadAnimateImage(const CString& name, int index) {
    // Only slots 0 to 17 are accepted; an out-of-range index returns FALSE and leaves every slot
    // untouched.
    if (index < 0 || index >= 18) return FALSE;
    frames_[index] = popup::LoadSkinImage(name);
    return frames_[index] ? TRUE : FALSE;
}

BOOL LoadingWnd::LoadGifImage(const CString& name) {
    auto gif = popup::LoadSkinImage(name);
    if (!gif) return FALSE;
    gif_ = std::move(gif);
    // The count is held at one or more so the modulo in the timer handler never divides by zero;
    // the frame restarts at 0 for each new image.
    frameCount_ = std::max(1, gif_->FrameCount());
    frame_ = 0;
    return TRUE;
}

BOOL LoadingWnd::OnInitDialog() {
    SetTimer(kFrameTimer, 18);
    close_ = popup::LoadSkinImage(L"img_sys_close.png");
    RECT client{};
    GetClientRect(&client);
    if (close_) {
        // The close image is a strip of four equal cells, chosen by closeState_; for example, a
        // 96-pixel-wide strip gives 24-pixel cells, placed 39 pixels in from the right edge and 10
        // from the top.
        closeCellW_ = close_->Width() / 4;
        closeCellH_ = close_->Height();
        closeRect_ = CRect(client.right - 39, 10, client.right - 39 + closeCellW_, 10 + closeCellH_);
    }
    SetupRegion(3);
    DrawWindow();
    return TRUE;
}

// The timer stops before WM_CLOSE is posted, so no frame is drawn while the close waits in the
// queue.
void LoadingWnd::CloseWindow() {
    if (!GetSafeHwnd()) return;
    KillTimer(kFrameTimer);
    PostMessageW(W::WM_CLOSE, 0, 0);
}

void LoadingWnd::SetupRegion(int corner) {
    if (!GetSafeHwnd()) return;
    RECT c{};
    GetClientRect(&c);
    if (IsZoomed()) corner = 0;
    // A rounded rectangle made of rows: the first and last `corner` rows step in.
    std::vector<RECT> rects;
    // With corner 3 on a 100×50 client, rows 0 to 2 are inset by 3, 2 and 1 at the top and
    // mirrored at the bottom, and the last rectangle covers rows 3 to 46 at full width; when
    // zoomed, only that full rectangle remains.
    for (int i = 0; i < corner; ++i) {
        const int inset = corner - i;
        rects.push_back(RECT{c.left + inset, c.top + i, c.right - inset, c.top + i + 1});
        rects.push_back(RECT{c.left + inset, c.bottom - i - 1, c.right - inset, c.bottom - i});
    }
    rects.push_back(RECT{c.left, c.top + corner, c.right, c.bottom - corner});
    W::SetWindowRgn(hwnd_, rects, TRUE);
}

void LoadingWnd::DrawWindow() {
    if (!GetSafeHwnd()) return;
    RECT c{};
    GetClientRect(&c);
    const int w = c.right - c.left, h = c.bottom - c.top;
    // A minimised or zero-sized client has nothing to present.
    if (w <= 0 || h <= 0) return;
    Gdiplus::Image image(w, h);
    {
        Gdiplus::Graphics g(image);
        g.SetInterpolationMode(D::InterpolationMode::Bilinear);
        if (back_) MRender::DrawImageFrame(g, back_.get(), CRect(0, 0, w, h), 0, 0, back_->Width(), back_->Height(), 10);
        else g.FillRectangle(D::Brush::Solid(0xF0FFFFFF), D::RectF(0.0f, 0.0f, float(w), float(h)));
        // The 232×58 animation is centred vertically and the logo sits 20 pixels above it: at
        // height 300, animTop is 121 and a 40-pixel logo starts at y 61.
        const int animTop = (h - 58) / 2;
        if (logo_) {
            const int lw = logo_->Width(), lh = logo_->Height();
            g.DrawImage(*logo_, (w - lw) / 2, animTop - 20 - lh);
        }
        // A single-frame image is not drawn at all.
        if (gif_ && frameCount_ > 1) {
            gif_->SelectActiveFrame(frame_);
            g.DrawImage(*gif_, D::RectF(float((w - 232) / 2), float(animTop), 232.0f, 58.0f));
        }
        if (close_ && closeCellW_ > 0) {
            g.DrawImage(*close_, D::Rect::FromXYWH(closeRect_.left, closeRect_.top, closeCellW_, closeCellH_),
                        D::Rect::FromXYWH(closeState_ * closeCellW_, 0, closeCellW_, closeCellH_));
        }
    }
    popup::PresentLayered(hwnd_, image);
}

void LoadingWnd::SetCloseState(int state) {
    // Unchanged states return early, so mouse moves inside the button do not redraw.
    if (state == closeState_) return;
    closeState_ = state;
    DrawWindow();
}

LRESULT LoadingWnd::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    const CPoint p(l);
    switch (msg) {
    case W::WM_TIMER:
        if (w == kFrameTimer) {
            // Every second tick moves the animation on.
            if (++ticks_ % ticksPerFrame_ == 0 && frameCount_ > 1) {
                frame_ = (frame_ + 1) % frameCount_;
                DrawWindow();
            }
            return 0;
        }
        break;
    case W::WM_MOUSEMOVE:
        // Inside the button it shows hover (1), or pressed (2) while the press that began there is
        // held; outside, it shows normal (0).
        SetCloseState(closeRect_.PtInRect(p) ? (closePressed_ ? 2 : 1) : 0);
        return 0;
    case W::WM_LBUTTONDOWN:
        if (closeRect_.PtInRect(p)) {
            closePressed_ = true;
            // Capture makes the button-up reach this window even when released outside it, so
            // closePressed_ is always cleared.
            SetCapture();
            SetCloseState(2);
        }
        return 0;
    case W::WM_LBUTTONUP: {
        // A click needs both the press and the release inside the close rectangle.
        const bool click = closePressed_ && closeRect_.PtInRect(p);
        closePressed_ = false;
        ReleaseCapture();
        SetCloseState(closeRect_.PtInRect(p) ? 1 : 0);
        // The owner decides what closing the wait means.
        if (click && owner_) W::PostMessageW(owner_, kCloseMessage, 0, 0);
        return 0;
    }
    case W::WM_SIZE:
        SetupRegion(3);
        break;
    case W::WM_CLOSE:
    case W::WM_DESTROY:
        KillTimer(kFrameTimer);
        break;
    case W::WM_PAINT:
        // The window's content comes only from the layered presentation, so paint requests are
        // just validated to stop them repeating.
        W::ValidateRect(hwnd_, nullptr);
        return 0;
    default: break;
    }
    return MWindow::OnWindowMessage(msg, w, l);
}

}  // namespace TesselUI
