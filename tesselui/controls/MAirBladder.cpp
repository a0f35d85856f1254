// MAirBladder: the balloon tip window of a toolkit window.
#include "MAirBladder.h"

#include <map>
#include <mutex>

#include "MRender.h"
#include "PopupPaint.h"
#include "platform/window/Window.h"

namespace TesselUI {

namespace W = platform;
namespace D = platform::draw;

namespace {

// The balloon of each paint manager; the paint manager owns it, this only finds it.
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}
// Maps each paint manager to its balloon without owning it; entries are added by the constructor
// and removed by the destructor.
std::map<PaintManager*, MAirBladder*>& Registry() {
    static std::map<PaintManager*, MAirBladder*> r;
    return r;
}

MAirBladder* Find(PaintManager* manager) {
    // The lock covers only the lookup; the pointer is used after it is released.
    std::lock_guard lock(RegistryLock());
    auto it = Registry().find(manager);
    return it == Registry().end() ? nullptr : it->second;
}

// Every paint manager makes its balloon through this when it first needs one.
const bool kFactoryInstalled = [] {
    PaintManager::SetAirBladderFactory([](PaintManager* manager) -> AirBladderHost* {
        return new MAirBladder(manager);
    });
    return true;
}();

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

MAirBladder::MAirBladder(PaintManager* manager) : manager_(manager) {
    std::lock_guard lock(RegistryLock());
    // A later balloon for the same manager replaces the earlier entry.
    Registry()[manager] = this;
}

MAirBladder::~MAirBladder() {
    {
        std::lock_guard lock(RegistryLock());
        auto it = Registry().find(manager_);
        // The entry is erased only if it still points here, so destroying a replaced balloon
        // leaves its successor registered.
        if (it != Registry().end() && it->second == this) Registry().erase(it);
    }
    if (GetSafeHwnd()) W::DestroyWindow(hwnd_);
}

MAirBladder* MAirBladder::Of(PaintManager* manager) {
    if (!manager) return nullptr;
    if (MAirBladder* found = Find(manager)) return found;
    // The paint manager creates its balloon on its first message; an empty one
    // equals the new balloon's state and changes nothing.
    manager->SetAirBladderMsg(L"", POINT{}, 0);
    // This can still be null if the manager made no balloon.
    return Find(manager);
}

BOOL MAirBladder::Show(PaintManager* manager, const wchar_t* text, POINT point, int type, int mode, int owner) {
    MAirBladder* b = Of(manager);
    // FALSE means no balloon exists or its window could not be made, for example when the
    // manager's paint window is gone.
    if (!b || !b->SetAirBladderMsg(text, point, type, mode)) return FALSE;
    // The paint manager keeps which control showed the balloon.
    manager->ShowAirBladder(TRUE, owner);
    return TRUE;
}

void MAirBladder::Hide(PaintManager* manager, int owner) {
    // Hiding never creates a balloon, unlike Show.
    if (manager && Find(manager)) manager->ShowAirBladder(FALSE, owner);
}

bool MAirBladder::EnsureWindow() {
    if (GetSafeHwnd()) return true;
    HWND owner = manager_ ? manager_->GetPaintWnd() : nullptr;
    // The balloon is created lazily, and only once its owner's paint window is a live window.
    if (!owner || !W::IsWindow(owner)) return false;
    // Images set earlier through the Load methods are kept; defaults fill only the empty slots.
    if (!back_) LoadBKImage(L"img_tip_bk.png");
    if (!arrowL_) LoadArrowLImage(L"img_tip_arrow_left.png");
    if (!arrowR_) LoadArrowRImage(L"img_tip_arrow_right.png");
    if (!arrowT_) LoadArrowTImage(L"img_tip_arrow_top.png");
    // Created hidden; a tip never takes activation nor the mouse.
    const DWORD style = 0x96020080 & ~W::WS_VISIBLE;
    const DWORD ex = W::WS_EX_TOOLWINDOW | W::WS_EX_NOACTIVATE | W::WS_EX_LAYERED | W::WS_EX_TRANSPARENT;
    // The small initial rectangle is replaced by AutoFit before the first show.
    return Create(owner, L"AirBladder Window", style, ex, CRect(0, 0, 10, 10)) != nullptr;
}

// Unlike the loading window, these loaders do not repaint; a new image appears at the next Paint.
BOOL MAirBladder::LoadBKImage(const CString& name) {
    back_ = popup::LoadSkinImage(name);
    return back_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadBKImage(UINT id, const CString& type) {
    back_ = popup::LoadResourceImage(id, type);
    return back_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowLImage(UINT id, const CString& type) {
    arrowL_ = popup::LoadResourceImage(id, type);
    return arrowL_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowRImage(UINT id, const CString& type) {
    arrowR_ = popup::LoadResourceImage(id, type);
    return arrowR_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowTImage(UINT id, const CString& type) {
    arrowT_ = popup::LoadResourceImage(id, type);
    return arrowT_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowLImage(const CString& name) {
    arrowL_ = popup::LoadSkinImage(name);
    return arrowL_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowRImage(const CString& name) {
    arrowR_ = popup::LoadSkinImage(name);
    return arrowR_ ? TRUE : FALSE;
}
BOOL MAirBladder::LoadArrowTImage(const CString& name) {
    arrowT_ = popup::LoadSkinImage(name);
    return arrowT_ ? TRUE : FALSE;
}

BOOL MAirBladder::SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type) {
    return SetAirBladderMsg(text, point, type, mode_);
}

BOOL MAirBladder::SetAirBladderMsg(const wchar_t* text, POINT point, int type, int mode) {
    const CString t(text);
    // An identical request does nothing; for example, text "x" at (5,5) asked twice is neither
    // moved nor redrawn the second time.
    if (t == text_ && SamePoint(point, point_) && type == type_ && mode == mode_) {
        // Unchanged: not moved nor repainted; but a balloon that hid itself
        // comes back when it is asked for again.
        if (!t.IsEmpty() && GetSafeHwnd() && !IsWindowVisible()) ShowAirBladder(TRUE);
        return TRUE;
    }
    text_ = t;
    point_ = point;
    type_ = type;
    mode_ = mode;
    // Empty text hides the balloon but keeps the window, so an empty request creates nothing.
    if (text_.IsEmpty()) {
        ShowAirBladder(FALSE);
        return TRUE;
    }
    if (!EnsureWindow()) return FALSE;
    AutoFit();
    ShowAirBladder(TRUE);
    return TRUE;
}

void MAirBladder::ShowAirBladder(BOOL show) {
    if (!GetSafeHwnd()) return;
    if (!show) {
        KillTimer(kHideTimer);
        ShowWindow(W::SW_HIDE);
        return;
    }
    if (text_.IsEmpty()) return;
    ShowWindow(W::SW_SHOWNA);
    // A non-sticky tip hides itself after 5000 ms; for a sticky tip, any earlier timer is killed
    // so it cannot hide it.
    if (type_ != kAirBladderSticky) SetTimer(kHideTimer, 5000);
    else KillTimer(kHideTimer);
}

void MAirBladder::CloseWindow() {
    if (GetSafeHwnd()) W::DestroyWindow(hwnd_);
}

// Example, right mode: width 100, line height 16 and two lines give e 32; at point (200,300) the
// rectangle is (200,274)-(340,326).
void MAirBladder::AutoFit() {
    const Gdiplus::Font font = popup::LibraryFont(14.0f);
    int lines = 1;
    const CSize size = popup::MeasureLines(font, text_, &lines);
    lines_ = lines;
    const int w = size.cx, th = size.cy;
    // size.cy is taken as one line's height, so e is the height of the whole text.
    const int e = lines * th;
    const int x = point_.x, y = point_.y;
    CRect r;
    switch (mode_) {
    case kAirBladderRight: r = CRect(x, y - e / 2 - 10, x + w + 40, y - e / 2 - 10 + e + 20); break;
    case kAirBladderLeft: r = CRect(x - w - 40, y - 27, x, y + e - 7); break;
    case kAirBladderBelow: r = CRect(x - 25, y, x + w + 15, y + e + 30); break;
    case kAirBladderAbove: r = CRect(x - (w + 30) / 2, y - e - 20, x + (w + 30) / 2, y); break;
    case kAirBladderMode5:
        // Two lines shorter than the text, but never shorter than one line: the
        // literal rectangle is upside down for texts of one or two lines.
        lines_ = std::max(1, lines - 2);
        r = CRect(x, y - 10, x + w + 40, y - 10 + std::max(lines_ * th + 20, e - 35));
        break;
    default: r = CRect(); break;
    }
    // An unknown mode leaves an empty placement: the window is not moved, and Paint draws nothing.
    if (r.IsRectEmpty()) {
        placement_ = r;
        return;
    }
    placement_ = popup::KeepInWorkArea(r, point_);
    // The move does not repaint; Paint presents the new content itself.
    MoveWindow(placement_.left, placement_.top, placement_.Width(), placement_.Height(), FALSE);
    Paint();
}

Gdiplus::ARGB MAirBladder::TextColour() const {
    // Near-black text suits a light tip; on a dark tip background (this skin's)
    // it would vanish, so the text turns light there.
    if (!back_ || back_->IsNull()) return 0xFE141414;
    const D::Argb c = back_->GetPixel(back_->Width() / 2, back_->Height() / 2);
    // Weighted luminance (299/587/114) of the background's centre pixel; for example, 0x20 in
    // every channel gives 32, so the text turns light.
    const int luminance = (299 * int((c >> 16) & 0xFF) + 587 * int((c >> 8) & 0xFF) + 114 * int(c & 0xFF)) / 1000;
    return luminance < 128 ? 0xFEE6E6E6 : 0xFE141414;
}

void MAirBladder::Paint() {
    if (!GetSafeHwnd() || placement_.IsRectEmpty()) return;
    const int w = placement_.Width(), h = placement_.Height();
    Gdiplus::Image image(w, h);
    {
        Gdiplus::Graphics g(image);
        g.SetSmoothingMode(D::SmoothingMode::AntiAlias);
        if (back_) MRender::DrawImageFrame(g, back_.get(), CRect(0, 0, w - 1, h - 1), 0, 0, back_->Width(),
                                           back_->Height(), 6);
        else MRender::DrawRoundRectange(g, 0, 0, w - 1, h - 1, 6, Gdiplus::Color(0xF0F4F4F4));
        const Gdiplus::Font font = popup::LibraryFont(14.0f);
        int lines = 1;
        // The text is measured again here; lines_ from AutoFit is not used for drawing.
        const CSize size = popup::MeasureLines(font, text_, &lines);
        const int th = size.cy;
        // Single lines and balloons above the point are centred; multi-line text in other modes
        // starts at the top left.
        const bool centred = lines == 1 || mode_ == kAirBladderAbove;
        D::StringFormat format(D::kStringFormatNoWrap | D::kStringFormatMeasureTrailingSpaces);
        format.alignment = centred ? D::StringAlignment::Center : D::StringAlignment::Near;
        format.lineAlignment = centred ? D::StringAlignment::Center : D::StringAlignment::Near;
        // Example: height 52, two lines of 16 give top (52-32)/2+1, which is 11.
        const int top = (h - lines * th) / 2 + lines - 1;
        g.SetTextRenderingHint(5);
        g.DrawString(text_, font, D::RectF(8.0f, float(top), float(w - 16), float(lines * th + 2)), format,
                     D::Brush::Solid(TextColour()));
    }
    popup::PresentLayered(hwnd_, image);
    ++paints_;
}

LRESULT MAirBladder::OnWindowMessage(UINT msg, WPARAM w, LPARAM l) {
    if (msg == W::WM_TIMER && w == kHideTimer) {
        // The timer only hides the balloon; its text stays, so asking for the same message again
        // shows it once more.
        ShowAirBladder(FALSE);
        return 0;
    }
    if (msg == W::WM_PAINT) {
        W::ValidateRect(hwnd_, nullptr);
        return 0;
    }
    return MWindow::OnWindowMessage(msg, w, l);
}

}  // namespace TesselUI
